// The four naming modes, each made from the field texts read when START is pressed.
#pragma once

#include <memory>
#include <string>

#include "convert/naming_mode.h"

namespace varnholt {

std::unique_ptr<NamingMode> makeFixedLengthPrefix(std::string sizeText, std::string replacement,
                                                  bool ignoreSmaller);
std::unique_ptr<NamingMode> makeCharacterFillAddition(std::string lengthText, std::string fillChar,
                                                      bool ignoreLarger);
std::unique_ptr<NamingMode> makeCharacterFillSubtraction(std::string fillChar);
std::unique_ptr<NamingMode> makeSequentialNumbering(std::string prefix, std::string startText,
                                                    std::string suffix);

} // namespace varnholt

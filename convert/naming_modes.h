// The naming modes, each made from its field texts (the catalog, convert/mode_catalog.h,
// makes them from the window's fields or the command line's options). One file each in
// convert/modes/.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/naming_mode.h"

namespace varnholt {

std::unique_ptr<NamingMode> makeFixedLengthPrefix(std::string sizeText, std::string replacement,
                                                  bool ignoreSmaller);
std::unique_ptr<NamingMode> makeCharacterFillAddition(std::string lengthText, std::string fillChar,
                                                      bool ignoreLarger);
std::unique_ptr<NamingMode> makeCharacterFillSubtraction(std::string fillChar);
std::unique_ptr<NamingMode> makeSequentialNumbering(std::string prefix, std::string startText,
                                                    std::string suffix);
// Change case: `to` is lower, upper, title or sentence, `part` name, extension or both.
std::unique_ptr<NamingMode> makeChangeCase(std::string to, std::string part);

// Find and replace: what Find matches in each name gives way to Replace with.
struct FindAndReplaceFields {
    std::string find;
    std::string with;
    bool regex = false;      // Find is a regular expression; "$" in with brings in its groups
    bool ignoreCase = false; // letters match in either case
    bool firstOnly = false;  // only the first match in each name
    bool wholeName = false;  // the extension is searched too
};
std::unique_ptr<NamingMode> makeFindAndReplace(const FindAndReplaceFields& fields);

// The template with its fields filled in for each file (convert/name_template.h); a
// counter from start by step, and the modified date for a file with no date taken where
// fallbackModified is set.
std::unique_ptr<NamingMode> makeNameTemplate(std::string_view templateText,
                                             std::string_view startText, std::string_view stepText,
                                             bool fallbackModified);

// The check both fill modes make of the fill character: it may not be empty.
FieldCheck checkFillCharacter(const std::string& fillChar);

} // namespace varnholt

// Names are counted and cut by Unicode code points over their UTF-8 bytes, so a rule never
// leaves a broken character in a new name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// The code points of a UTF-8 text, each as a view of its own bytes. Text that is not
// valid UTF-8 (a cut sequence, an overlong form, a surrogate, a value beyond U+10FFFF)
// throws FileError with the system's text for EILSEQ and the text as its path.
std::vector<std::string_view> splitCodePoints(std::string_view text);

// The 1-based position of the first "." among the code points, 0 when there is none.
int firstDotPosition(const std::vector<std::string_view>& codePoints);

// The code points from index `from` (0-based) to the end, joined again.
std::string joinCodePoints(const std::vector<std::string_view>& codePoints, std::size_t from,
                           std::size_t count = std::string_view::npos);

} // namespace varnholt

// Letters folded to one case, as the file lists compare names without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace varnholt {

// Unicode's simple case folding of one code point: the same everywhere, whatever the
// locale. Anything that does not fold, including a value that is no code point, is kept.
char32_t caseFolded(char32_t c);

// A whole name folded character by character, as a drive that ignores case compares names.
// Bytes that belong to no valid UTF-8 sequence are kept exactly, one by one, so two names
// that differ in such a byte stay two names.
std::string foldedName(std::string_view name);

} // namespace varnholt

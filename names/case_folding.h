// Letters folded to one case, as the file lists compare names without regard to case.
#pragma once

namespace varnholt {

// Unicode's simple case folding of one code point: the same everywhere, whatever the
// locale. Anything that does not fold, including a value that is no code point, is kept.
char32_t caseFolded(char32_t c);

} // namespace varnholt

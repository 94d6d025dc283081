// Texts made from the mode catalog while the program is built, so that a new mode needs no
// edit in them: the help pages' navigation bar and the contents page's list of modes, the
// number of modes and their names in the manual pages, the software-centre metadata and
// the package description. A source file marks where they go:
//   <!-- @HELP_PAGES@ -->        a line: the links of the help pages' navigation bar
//   <!-- @HELP_MODE_LIST@ -->    a line: the contents page's list items of the modes
//   <!-- @METAINFO_MODE_LIST@ --> a line: the metadata's list items of the modes
//   @MODE_COUNT@                 the number of modes in words ("seven")
//   @MODE_NAMES@                 the modes' captions in lower case, with commas
// What the contents page and the metadata say of a mode is its help page's own
// <meta name="description">.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnholt {

struct ModeRow;

// A source that cannot be filled in: a mode whose help page says nothing of it, a marker
// the texts do not know.
class ModeTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "seven"; a count past twenty in digits.
std::string countInWords(std::size_t count);

// The description a help page gives of itself, as written in its HTML; empty without one.
std::string pageDescription(const std::string& html);

// `text` with its markers filled in from `catalog`; `descriptions` holds each help page's
// description by its file name. Throws ModeTextError.
std::string fillModeTexts(const std::string& text, const std::vector<ModeRow>& catalog,
                          const std::map<std::string, std::string>& descriptions);

// Each line of `text` wrapped at `width` columns, at blanks.
std::string wrapLines(const std::string& text, std::size_t width);

} // namespace varnholt

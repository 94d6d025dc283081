/*
 * Folds names so that they can be compared without regard to case: ASCII letters by arithmetic,
 * other characters through a table, and stray bytes not at all.
 */
#include "names/case_folding.h"

#include <algorithm>
#include <iterator>

#include "convert/code_points.h"

namespace varnholt {
namespace {

struct Fold {
    char32_t from;
    char32_t to;
};

constexpr Fold kFolds[] = {
#include "case_folding_table.inc"
};

} // namespace

char32_t caseFolded(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    // The binary search needs kFolds in ascending order of from. It stops at the first entry not
    // below c, so the equality test tells a hit from a gap.
    const auto found =
        std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                         [](const Fold& fold, char32_t key) { return fold.from < key; });
    return found != std::end(kFolds) && found->from == c ? found->to : c;
}

std::string foldedName(std::string_view name)
{
    std::string folded;
    folded.reserve(name.size());
    // Most names are plain ASCII: those fold byte by byte, without being taken apart.
    std::size_t ascii = 0;
    while (ascii < name.size() && static_cast<unsigned char>(name[ascii]) < 0x80) {
        const char c = name[ascii++];
        folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (ascii == name.size())
        return folded;
    std::u32string characters;
    // No UTF-8 sequence is cut in two here, since all bytes of a multi-byte sequence are 0x80 or
    // above.
    decodeCodePoints(name.substr(ascii), characters);
    for (const char32_t c : characters)
        appendCodePoint(isStrayByte(c) ? c : caseFolded(c), folded);
    return folded;
}

} // namespace varnholt

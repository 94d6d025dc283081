#include "names/case_folding.h"

#include <algorithm>
#include <iterator>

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
    const auto found =
        std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                         [](const Fold& fold, char32_t key) { return fold.from < key; });
    return found != std::end(kFolds) && found->from == c ? found->to : c;
}

} // namespace varnholt

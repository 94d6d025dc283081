// Wildcard matching on characters as convert/code_points.h counts them, so a byte that
// belongs to no valid sequence is one character of its own (a name that is not valid
// UTF-8 is matched, never rejected), and case is folded with Unicode's simple folding. A
// wildcard ending in ".*" also matches the name without any extension, as the pattern
// "*.*" always has: "report.*" lists "report" too.
#include "names/name_pattern.h"

#include <algorithm>
#include <string_view>

#include "convert/code_points.h"
#include "names/case_folding.h"

namespace varnholt {
namespace {

// Case folded with Unicode's simple folding; stray bytes stay as they are.
void decodeFolded(std::string_view text, std::u32string& out)
{
    decodeCodePoints(text, out);
    for (char32_t& c : out) {
        if (!isStrayByte(c))
            c = caseFolded(c);
    }
}

// Classic greedy matching with one backtrack point: linear for the usual patterns.
bool wildcardMatch(const std::u32string& wildcard, std::u32string_view name)
{
    std::size_t w = 0;
    std::size_t n = 0;
    std::size_t starW = std::u32string::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && (wildcard[w] == U'?' || wildcard[w] == name[n])) {
            ++w;
            ++n;
        } else if (w < wildcard.size() && wildcard[w] == U'*') {
            starW = w++;
            starN = n;
        } else if (starW != std::u32string::npos) {
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard[w] == U'*')
        ++w;
    return w == wildcard.size();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

NamePattern::NamePattern(const std::string& pattern)
{
    std::u32string decoded;
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos)
            end = pattern.size();
        std::string_view item(pattern.data() + start, end - start);
        while (!item.empty() && isBlank(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && isBlank(item.back()))
            item.remove_suffix(1);
        if (!item.empty()) {
            decodeFolded(item, decoded);
            m_wildcards.push_back(decoded);
            if (decoded.size() >= 2 && decoded.ends_with(U".*")) {
                decoded.resize(decoded.size() - 2);
                m_wildcards.push_back(decoded);
            }
        }
        start = end + 1;
    }
    m_everything = m_wildcards.empty() ||
                   std::any_of(m_wildcards.begin(), m_wildcards.end(), [](const std::u32string& w) {
                       return !w.empty() && w.find_first_not_of(U'*') == std::u32string::npos;
                   });
}

bool NamePattern::matches(std::string_view name) const
{
    if (m_everything)
        return true;
    thread_local std::u32string decoded;
    decodeFolded(name, decoded);
    return std::any_of(m_wildcards.begin(), m_wildcards.end(),
                       [&](const std::u32string& w) { return wildcardMatch(w, decoded); });
}

} // namespace varnholt

// The file lists' pattern: ";"-separated wildcards with "*" and "?", matched without
// regard to case. "*.*" and the empty pattern match every name. Any text is a usable
// pattern: blanks around the items are dropped, every other character stands for itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

class NamePattern {
public:
    explicit NamePattern(const std::string& pattern = {});
    bool matches(std::string_view name) const;
    bool matchesEverything() const { return m_everything; }

private:
    std::vector<std::u32string> m_wildcards; // decoded, case folded
    bool m_everything = false;
};

} // namespace varnholt

// The file lists' pattern: ";"-separated wildcards with "*" and "?", matched without
// regard to case. "*.*" and the empty pattern match every name.
#pragma once

#include <string>
#include <vector>

namespace varnholt {

class NamePattern {
public:
    explicit NamePattern(const std::string& pattern = {});
    bool matches(const std::string& name) const;
    bool matchesEverything() const { return m_everything; }

private:
    std::vector<std::string> m_wildcards;
    bool m_everything = false;
};

} // namespace varnholt

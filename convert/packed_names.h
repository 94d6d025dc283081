// Names added one after another into one buffer, each found by its place: what a plan's
// rows and its name tables keep for a million entries, a name's bytes and the place where
// it ends, where a string apiece would cost an allocation and its bookkeeping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

class PackedNames {
public:
    void reserve(std::size_t names, std::size_t bytes = 0)
    {
        m_ends.reserve(names);
        m_bytes.reserve(bytes);
    }
    // The bytes of all names together.
    std::size_t bytes() const { return m_bytes.size(); }
    void push_back(std::string_view name)
    {
        m_bytes.append(name);
        m_ends.push_back(m_bytes.size());
    }
    // The names of `more` after these.
    void append(const PackedNames& more)
    {
        const std::size_t offset = m_bytes.size();
        m_bytes.append(more.m_bytes);
        for (const std::size_t end : more.m_ends)
            m_ends.push_back(offset + end);
    }

    std::size_t size() const { return m_ends.size(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[index] - begin);
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

} // namespace varnholt

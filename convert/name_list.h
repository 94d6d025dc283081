// Many names held in one buffer. A file list of a large folder holds a million names: a
// string apiece would cost an allocation and some thirty bytes of bookkeeping each, where
// here a name costs its bytes, a NUL and a four-byte place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

class NameList {
public:
    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }

    // Stays valid until the list is next changed.
    std::string_view operator[](std::size_t index) const
    {
        const char* name = m_bytes.data() + m_starts[index];
        return {name, std::strlen(name)};
    }

    // A name never holds a NUL byte, so a NUL ends each one in the buffer.
    void push_back(std::string_view name);
    void insert(std::size_t index, std::string_view name);
    void erase(std::size_t index);
    // Keeps only the names for which keep(name) holds, in their order.
    template <typename Keep> void keepIf(Keep keep)
    {
        std::erase_if(m_starts, [&](std::uint32_t start) {
            return !keep(std::string_view(m_bytes.data() + start));
        });
        m_unused = m_bytes.size() - liveBytes();
    }
    // Rearranges the names so that the name at k becomes what was at order[k]; `order`
    // holds each index once. Only the places move, never the bytes.
    void reorder(const std::vector<std::size_t>& order);
    // Gives back what the buffer holds beyond its names.
    void shrinkToFit();

    std::vector<std::string> toStrings() const;

private:
    std::size_t liveBytes() const;
    // Writes the names anew, back to back, once erased names take up much of the buffer.
    void compactWhenSparse();

    std::string m_bytes;
    std::vector<std::uint32_t> m_starts;
    std::size_t m_unused = 0; // bytes of erased names still in the buffer
};

} // namespace varnholt

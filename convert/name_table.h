// A set of names, each with a number, for plans of a million entries: the names lie end to
// end in one buffer and the table holds small slots into it, so that looking a name up
// costs one hash and a comparison, and a million names cost a few tens of megabytes rather
// than a node and a string each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/packed_names.h"

namespace varnholt {

class NameTable {
public:
    explicit NameTable(std::size_t expected = 0);

    // Adds the name with its number; a name already there keeps its first number.
    void insert(std::string_view name, std::uint32_t number);
    // The number of the name, or nullptr when the table does not hold it.
    const std::uint32_t* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::size_t size() const { return m_numbers.size(); }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // the name's place + 1; 0 for an empty slot
    };

    std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
    void grow();

    std::vector<Slot> m_slots; // a power of two, at most half of them taken
    PackedNames m_names;
    std::vector<std::uint32_t> m_numbers;
};

} // namespace varnholt

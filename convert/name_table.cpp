/*
 * Looks names up in an open-addressed hash table whose slots carry only a 32-bit hash and an index
 * into the parallel lists of names and numbers. Both insert and find go through slotOf, which
 * probes onward from the hash until it meets the name or an empty slot. insert makes room before
 * it probes, so an empty slot is there to end that loop.
 */
#include "convert/name_table.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace varnholt {

namespace {

std::uint32_t hashOf(std::string_view name)
{
    const std::size_t full = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

std::size_t slotsFor(std::size_t names)
{
    return std::bit_ceil(std::max<std::size_t>(16, names * 2));
}

} // namespace

NameTable::NameTable(std::size_t expected) : m_slots(slotsFor(expected))
{
    m_names.reserve(expected);
    m_numbers.reserve(expected);
}

// The slot that holds the name, or the empty one where it would go.
std::size_t NameTable::slotOf(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& seen = m_slots[slot];
        if (seen.entry == 0 || (seen.hash == hash && m_names[seen.entry - 1] == name))
            return slot;
    }
}

void NameTable::insert(std::string_view name, std::uint32_t number)
{
    // With 16 slots, the ninth name gives 18 > 16 and doubles them to 32.
    if ((m_numbers.size() + 1) * 2 > m_slots.size())
        grow();
    const std::uint32_t hash = hashOf(name);
    // Taken only after grow, which replaces the slot vector and would leave an earlier reference
    // dangling.
    Slot& slot = m_slots[slotOf(name, hash)];
    if (slot.entry != 0)
        return;
    m_names.push_back(name);
    m_numbers.push_back(number);
    slot = {hash, static_cast<std::uint32_t>(m_numbers.size())};
}

const std::uint32_t* NameTable::find(std::string_view name) const
{
    const Slot& slot = m_slots[slotOf(name, hashOf(name))];
    // The pointer leads into m_numbers, so a later insert that reallocates it leaves the pointer
    // dangling.
    return slot.entry == 0 ? nullptr : &m_numbers[slot.entry - 1];
}

void NameTable::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    // The stored hashes place the entries without reading a name, and as no two names are equal,
    // the first empty slot will do.
    for (const Slot& seen : old) {
        if (seen.entry == 0)
            continue;
        std::size_t slot = seen.hash & mask;
        while (m_slots[slot].entry != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = seen;
    }
}

} // namespace varnholt

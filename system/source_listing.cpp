/*
 * Collects a directory's regular files and symbolic links into a sorted list, then hands each one
 * out by name at most once. Reading fills a scratch listing in walk order, sorts it and adds the
 * entries again, so the name buffer follows the sorted order too. A lookup first tries the entry
 * after the last one found, then falls back to a binary search over an index built on demand.
 */
#include "system/source_listing.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "names/head_sort.h"
#include "names/sort_head.h"
#include "system/folder_entries.h"

namespace varnholt {

bool SourceListing::read(int directory)
{
    *this = SourceListing();
    // Only entries whose type the directory tells; any other is looked at when moved.
    SourceListing unsorted;
    const bool read = walkFolder(directory, [&unsorted](const FolderEntry& entry) {
        if (entry.type == DT_REG || entry.type == DT_LNK)
            unsorted.add(entry.name, entry.inode, entry.type == DT_LNK);
        return true;
    });
    // A walk that fails halfway leaves its entries in the scratch listing only, so this one stays
    // empty.
    if (!read)
        return false;
    sortByHead(unsorted.m_entries,
               [&](const Listed& a, const Listed& b) { return unsorted.less(a, b); });
    reserve(unsorted.m_entries.size(), unsorted.m_names.size());
    for (const Listed& entry : unsorted.m_entries)
        add(unsorted.nameOf(entry), entry.inode, entry.link);
    return true;
}

void SourceListing::reserve(std::size_t entries, std::size_t nameBytes)
{
    m_entries.reserve(entries);
    m_names.reserve(nameBytes);
}

void SourceListing::add(std::string_view name, std::uint64_t inode, bool link)
{
    // The offset is the buffer's size before the append: after "ab" and "cde" the next name starts
    // at 5.
    m_entries.push_back({sortHead(name), inode, static_cast<std::uint32_t>(m_names.size()),
                         static_cast<std::uint16_t>(name.size()), link, false});
    m_names.append(name);
    m_byName.clear();
}

std::optional<SourceListing::Entry> SourceListing::take(std::string_view name)
{
    Listed* found = find(name);
    if (!found || found->taken)
        return std::nullopt;
    // The entry stays in place, only marked, because offsets and indexes refer to its position.
    found->taken = true;
    return Entry{found->inode, found->link};
}

std::string_view SourceListing::nameOf(const Listed& entry) const
{
    return std::string_view(m_names).substr(entry.offset, entry.length);
}

bool SourceListing::less(const Listed& a, const Listed& b) const
{
    if (a.head != b.head)
        return a.head < b.head;
    return nameOf(a) < nameOf(b);
}

SourceListing::Listed* SourceListing::find(std::string_view name)
{
    // With a, b, c listed, asking for a and then c misses at b; the search finds c and moves the
    // cursor to 3, past the end.
    if (m_next < m_entries.size() && nameOf(m_entries[m_next]) == name)
        return &m_entries[m_next++];
    Listed* found = lookUp(name);
    if (found)
        m_next = static_cast<std::size_t>(found - m_entries.data()) + 1;
    return found;
}

SourceListing::Listed* SourceListing::lookUp(std::string_view name)
{
    // A differing size means the index is stale, since adding a name clears it.
    if (m_byName.size() != m_entries.size()) {
        m_byName.resize(m_entries.size());
        std::iota(m_byName.begin(), m_byName.end(), 0U);
        std::sort(m_byName.begin(), m_byName.end(), [&](std::uint32_t a, std::uint32_t b) {
            return less(m_entries[a], m_entries[b]);
        });
    }
    const std::uint64_t head = sortHead(name);
    // This must order names exactly as less() does, head first and then bytes, or the search would
    // miss names that are present.
    const auto found = std::lower_bound(m_byName.begin(), m_byName.end(), name,
                                        [&](std::uint32_t index, std::string_view key) {
                                            const Listed& entry = m_entries[index];
                                            if (entry.head != head)
                                                return entry.head < head;
                                            return nameOf(entry) < key;
                                        });
    if (found == m_byName.end() || nameOf(m_entries[*found]) != name)
        return nullptr;
    return &m_entries[*found];
}

} // namespace varnholt

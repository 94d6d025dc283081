#include "platform/source_listing.h"

#include <algorithm>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "names/sort_head.h"

namespace varnholt {

bool SourceListing::read(int directory)
{
    m_names.clear();
    m_entries.clear();
    m_next = 0;
    // Its own handle: reading moves a handle's position, and the run's handle is shared.
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Only entries whose type the directory tells; any other is looked at when moved.
    while (const dirent* entry = ::readdir(stream)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK)
            continue;
        const std::string_view name(entry->d_name);
        m_entries.push_back(
            {sortHead(name), entry->d_ino, static_cast<std::uint32_t>(m_names.size()),
             static_cast<std::uint16_t>(name.size()), entry->d_type == DT_LNK, false});
        m_names.append(name);
    }
    ::closedir(stream);
    std::sort(m_entries.begin(), m_entries.end(),
              [this](const Listed& a, const Listed& b) { return less(a, b); });
    // The names again in the entries' order, so that the run, asking in that order, reads
    // the buffer front to back rather than all over it.
    std::string sorted;
    sorted.reserve(m_names.size());
    for (Listed& entry : m_entries) {
        const std::string_view name = nameOf(entry);
        entry.offset = static_cast<std::uint32_t>(sorted.size());
        sorted.append(name);
    }
    m_names = std::move(sorted);
    return true;
}

std::optional<SourceListing::Entry> SourceListing::take(std::string_view name)
{
    Listed* found = find(name);
    if (!found || found->taken)
        return std::nullopt;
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
    if (m_next < m_entries.size() && nameOf(m_entries[m_next]) == name)
        return &m_entries[m_next++];
    const Listed wanted{sortHead(name), 0, 0, 0, false, false};
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), wanted,
                                        [&](const Listed& entry, const Listed& key) {
                                            if (entry.head != key.head)
                                                return entry.head < key.head;
                                            return nameOf(entry) < name;
                                        });
    if (found == m_entries.end() || nameOf(*found) != name)
        return nullptr;
    m_next = static_cast<std::size_t>(found - m_entries.begin()) + 1;
    return &*found;
}

} // namespace varnholt

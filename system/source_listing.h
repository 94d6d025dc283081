// The files and links of a run's source directory as one read of it told them, so that a
// move needs no look at its source before the rename.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

class SourceListing {
public:
    // What the directory told of one name.
    struct Entry {
        std::uint64_t inode;
        bool link; // a symbolic link, else a regular file
    };

    // Reads the directory behind the open handle; false when it cannot be read, and the
    // listing then knows no name. The names are kept in byte order, the order a run
    // mostly asks in.
    bool read(int directory);

    // Room for that many names of that many bytes in all, before they are added.
    void reserve(std::size_t entries, std::size_t nameBytes);

    // One name as the caller read it, in the order the run will ask for them.
    void add(std::string_view name, std::uint64_t inode, bool link);

    // The entry of that name, once: the run may give the name to another file afterwards,
    // which the listing would not know. Nothing for a name the listing does not hold, or
    // holds as another kind of entry.
    std::optional<Entry> take(std::string_view name);

private:
    // Names live in one buffer, laid out in the entries' order, so the listing costs no
    // allocation per name and a run asking in that order reads it front to back. The
    // entry after the last one taken is tried first; only a miss looks the name up.
    struct Listed {
        std::uint64_t head; // sortHead of the name: most comparisons end here
        std::uint64_t inode;
        std::uint32_t offset;
        std::uint16_t length;
        bool link;
        bool taken;
    };
    std::string_view nameOf(const Listed& entry) const;
    bool less(const Listed& a, const Listed& b) const;
    Listed* find(std::string_view name);
    Listed* lookUp(std::string_view name);

    std::string m_names;
    std::vector<Listed> m_entries;
    std::size_t m_next = 0;
    // The entries' indexes in name order, made at the first miss.
    std::vector<std::uint32_t> m_byName;
};

} // namespace varnholt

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
    // listing then knows no name.
    bool read(int directory);

    // The entry of that name, once: the run may give the name to another file afterwards,
    // which the listing would not know. Nothing for a name the listing does not hold, or
    // holds as another kind of entry.
    std::optional<Entry> take(std::string_view name);

private:
    // Names live in one buffer, so the listing costs no allocation per name. Sorted by
    // name: a run mostly asks for the names in that order, so the entry after the last one
    // taken is tried first.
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

    std::string m_names;
    std::vector<Listed> m_entries;
    std::size_t m_next = 0;
};

} // namespace varnholt

// Where each selected entry's old name stands in the selection, found by the name as the
// folder compares it. A plan in place asks this for every new name, and must have it before
// its first row: so it is made in one counting pass over the names' hashes (some tens of
// milliseconds for a million) and holds eight bytes an entry, the names being the request's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/name_keys.h"
#include "convert/run_request.h"

namespace varnholt {

class SelectionIndex {
public:
    SelectionIndex() = default;
    // Of the request's selected names; the request must outlive the index.
    SelectionIndex(const RunRequest& request, const NameKeys& keys);

    // The first selected entry whose name, as the folder compares it, is `key`.
    std::optional<std::size_t> find(std::string_view key) const;
    // The name of entry i as the folder compares it.
    std::string_view keyOf(std::size_t i) const;

private:
    struct Entry {
        std::uint32_t hash;
        std::uint32_t index;
    };

    // The top bits of the hash; none where there is one bucket.
    std::size_t bucketOf(std::uint32_t hash) const
    {
        return static_cast<std::size_t>(std::uint64_t{hash} >> m_shift);
    }

    const RunRequest* m_request = nullptr;
    std::vector<std::string> m_keys; // only where the folder ignores case
    int m_shift = 32;
    std::vector<std::uint32_t> m_bucketStarts; // into m_entries, one more than buckets
    std::vector<Entry> m_entries;              // by bucket, each bucket in selection order
};

} // namespace varnholt

/*
 * Groups a request's selected names into hash buckets by a counting sort and looks names up there.
 * The constructor fixes the keys, counts entries per bucket, sums the counts into start offsets,
 * then places the entries; a lookup scans one bucket. Unless the folder ignores case, names are
 * read back through the request, so its selection must stay unchanged.
 */
#include "convert/selection_index.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace varnholt {

namespace {

std::uint32_t hashOf(std::string_view key)
{
    const std::size_t full = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

} // namespace

SelectionIndex::SelectionIndex(const RunRequest& request, const NameKeys& keys)
    : m_request(&request)
{
    const auto count = static_cast<std::size_t>(request.selectedCount());
    if (keys.ignoresCase()) {
        m_keys.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_keys.push_back(keys.key(request.selectedName(i)));
    }
    // About one entry a bucket.
    const std::size_t buckets = std::bit_ceil(std::max<std::size_t>(count, 1));
    // Five entries give 8 buckets and a shift of 29, leaving the top three bits.
    m_shift = 32 - std::countr_zero(buckets);
    std::vector<std::uint32_t> hashes(count);
    m_bucketStarts.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        hashes[i] = hashOf(keyOf(i));
        // Counted one slot up, so the sums become starts: counts 2, 0, 1, 0 give 0, 2, 2, 3, 3.
        ++m_bucketStarts[bucketOf(hashes[i]) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b)
        m_bucketStarts[b + 1] += m_bucketStarts[b];
    std::vector<std::uint32_t> next(m_bucketStarts.begin(), m_bucketStarts.end() - 1);
    m_entries.resize(count);
    // Ascending order makes find meet the first of equal names first.
    for (std::size_t i = 0; i < count; ++i)
        m_entries[next[bucketOf(hashes[i])]++] = {hashes[i], static_cast<std::uint32_t>(i)};
}

std::string_view SelectionIndex::keyOf(std::size_t i) const
{
    return m_keys.empty() ? m_request->selectedName(i) : std::string_view(m_keys[i]);
}

std::optional<std::size_t> SelectionIndex::find(std::string_view key) const
{
    if (m_entries.empty())
        return std::nullopt;
    const std::uint32_t hash = hashOf(key);
    const std::size_t bucket = bucketOf(hash);
    for (std::uint32_t e = m_bucketStarts[bucket]; e < m_bucketStarts[bucket + 1]; ++e) {
        const Entry& entry = m_entries[e];
        if (entry.hash == hash && keyOf(entry.index) == key)
            return entry.index;
    }
    return std::nullopt;
}

} // namespace varnholt

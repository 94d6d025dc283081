/*
 * Names are appended to one byte buffer, each ended by a NUL, while a separate vector of offsets
 * sets their order. Inserting, erasing and reordering edit the offsets, so buffer order can differ
 * from list order. Erased bytes are counted until compaction rewrites the buffer in list order.
 */
#include "convert/name_list.h"

#include <stdexcept>

namespace varnholt {

void NameList::push_back(std::string_view name)
{
    // Offsets are 32 bits wide; the added 1 is the closing NUL.
    if (m_bytes.size() + name.size() + 1 > UINT32_MAX)
        throw std::length_error("the names take more than 4 GiB");
    m_starts.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    m_bytes.append(name);
    m_bytes.push_back('\0');
}

void NameList::insert(std::size_t index, std::string_view name)
{
    push_back(name);
    // The bytes stay at the buffer's end; only the offset moves to `index`.
    const std::uint32_t start = m_starts.back();
    m_starts.pop_back();
    m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(index), start);
}

void NameList::erase(std::size_t index)
{
    // Counted first, since the name's length is found through the offset removed next.
    m_unused += (*this)[index].size() + 1;
    m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(index));
    compactWhenSparse();
}

void NameList::reorder(const std::vector<std::size_t>& order)
{
    std::vector<std::uint32_t> starts;
    starts.reserve(order.size());
    for (const std::size_t from : order)
        starts.push_back(m_starts[from]);
    m_starts.swap(starts);
}

void NameList::shrinkToFit()
{
    m_bytes.shrink_to_fit();
    m_starts.shrink_to_fit();
}

std::vector<std::string> NameList::toStrings() const
{
    std::vector<std::string> names;
    names.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        names.emplace_back((*this)[i]);
    return names;
}

std::size_t NameList::liveBytes() const
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < size(); ++i)
        bytes += (*this)[i].size() + 1;
    return bytes;
}

void NameList::compactWhenSparse()
{
    // A folder watched for long sees names come and go; its buffer should not grow for ever.
    constexpr std::size_t kSmallestCompacted = 4096;
    // With 10000 bytes buffered, 4500 unused stay; 5000 trigger the rewrite.
    if (m_unused < kSmallestCompacted || m_unused < m_bytes.size() / 2)
        return;
    // Its unused count starts at zero, so the move assignment also resets ours.
    NameList compact;
    compact.m_bytes.reserve(m_bytes.size() - m_unused);
    compact.m_starts.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        compact.push_back((*this)[i]);
    *this = std::move(compact);
}

} // namespace varnholt

// A cheap first step for sorting byte strings: the first eight bytes as one number.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace varnholt {

// The first eight bytes of a byte string as a big-endian number, zeros past its end. Two
// heads that differ order their strings as memcmp does (a string that is a prefix of the
// other has a zero where the other has its next byte, or an equal head); equal heads
// leave the order to the bytes.
inline std::uint64_t sortHead(std::string_view bytes)
{
    // Copied over zeros and read as one number: a large list takes two heads per name.
    std::uint64_t head = 0;
    if (!bytes.empty())
        std::memcpy(&head, bytes.data(), std::min(bytes.size(), sizeof head));
    if constexpr (std::endian::native == std::endian::little)
        head = __builtin_bswap64(head);
    return head;
}

} // namespace varnholt

// A cheap first step for sorting byte strings: the first eight bytes as one number.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnholt {

// The first eight bytes of a byte string as a big-endian number, zeros past its end. Two
// heads that differ order their strings as memcmp does (a string that is a prefix of the
// other has a zero where the other has its next byte, or an equal head); equal heads
// leave the order to the bytes.
inline std::uint64_t sortHead(std::string_view bytes)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        head <<= 8;
        if (i < bytes.size())
            head |= static_cast<unsigned char>(bytes[i]);
    }
    return head;
}

} // namespace varnholt

/*
 * Compares two files block by block, counting any failure to open or read as a difference.
 */
#include "system/step_undo.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "system/unique_fd.h"

namespace varnholt {

namespace fs = std::filesystem;

bool sameBytes(const fs::path& a, const fs::path& b)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; O_NOFOLLOW makes a symbolic link
    // fail.
    const UniqueFd first(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const UniqueFd second(::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!first.valid() || !second.valid())
        return false;
    std::string one(1 << 16, '\0');
    std::string other(1 << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(first.get(), one.data(), one.size());
        if (got < 0)
            return false;
        std::size_t have = 0;
        // A read may return fewer bytes than asked, so the second file is read until it matches
        // the first one's block.
        while (have < static_cast<std::size_t>(got)) {
            const ssize_t more =
                ::read(second.get(), other.data() + have, static_cast<std::size_t>(got) - have);
            if (more <= 0)
                return false;
            have += static_cast<std::size_t>(more);
        }
        if (std::memcmp(one.data(), other.data(), have) != 0)
            return false;
        // The first file has ended; one more byte in the second means it is longer.
        if (got == 0) {
            char extra = 0;
            return ::read(second.get(), &extra, 1) == 0;
        }
    }
}

} // namespace varnholt

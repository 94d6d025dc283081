// The bytes of a copy: copy_file_range in chunks, which lets the file system share or
// copy on its side, else a plain read and write where it cannot serve the pair of files;
// each chunk tells the observer how far a long copy is.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>

#include <unistd.h>

#include "system/posix_errors.h"
#include "system/posix_file_services.h"

namespace varnholt {

namespace fs = std::filesystem;
using namespace posix;

namespace {

// Large enough that a copy costs few calls, small enough that a long copy to a slow stick
// (5 MB/s) still reports progress, and can be cancelled, every half second.
constexpr std::size_t kChunkSize = std::size_t{2} << 20;
constexpr std::size_t kSmallestBuffer = std::size_t{64} << 10;
constexpr std::size_t kLargestBuffer = std::size_t{1} << 20;

// copy_file_range cannot serve this pair of files; a plain read and write can.
bool rangeCopyUnsupported(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

// Errors that come from writing rather than reading.
bool writeError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

} // namespace

void PosixFileServices::reportChunk(std::uint64_t done, std::uint64_t size)
{
    if (m_observer && size > kChunkSize)
        m_observer->bytesCopied(done, size);
}

void PosixFileServices::copyContents(int in, int out, std::uint64_t size, const fs::path& source,
                                     const fs::path& target)
{
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kChunkSize, 0);
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0 && rangeCopyUnsupported(errno))
                return copyByReadAndWrite(in, out, done, size, source, target);
            fail(errno, writeError(errno) ? target : source);
        }
        if (copied == 0)
            return;
        done += static_cast<std::uint64_t>(copied);
        reportChunk(done, size);
    }
}

void PosixFileServices::copyByReadAndWrite(int in, int out, std::uint64_t done, std::uint64_t size,
                                           const fs::path& source, const fs::path& target)
{
    // Small files get a small buffer: most renamed files are small and many.
    const std::size_t bufferSize =
        std::clamp<std::uint64_t>(size + 1, kSmallestBuffer, kLargestBuffer);
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), bufferSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, source);
        }
        if (got == 0)
            return;
        const char* data = buffer.get();
        std::size_t left = static_cast<std::size_t>(got);
        while (left > 0) {
            const ssize_t written = ::write(out, data, left);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, target);
            }
            if (written == 0)
                fail(ENOSPC, target);
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        done += static_cast<std::uint64_t>(got);
        reportChunk(done, size);
    }
}

} // namespace varnholt

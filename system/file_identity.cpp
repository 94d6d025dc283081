// A file's identity taken from its status.
#include "system/file_identity.h"

#include <algorithm>

#include <sys/stat.h>

namespace varnholt {

FileIdentity FileIdentity::of(const struct stat& status, bool inodeStable)
{
    // A negative size is raised to 0, since -1 cast to unsigned would equal kUnknownSize. Time
    // joins both fields: 2 s and 5 ns give 2000000005.
    const FileIdentity identity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0)),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    // Without inode and time, sameFile falls back to device and size, and sameContent is false.
    return inodeStable ? identity : identity.sizeOnly();
}

} // namespace varnholt

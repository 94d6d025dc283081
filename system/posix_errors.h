// What the file services and the file a copy writes make of a system call's errno, and the
// folder a path's name lies in, as both need them.
#pragma once

#include <cerrno>
#include <filesystem>

#include "convert/file_services.h"

namespace varnholt::posix {

[[noreturn]] inline void fail(int error, const std::filesystem::path& path)
{
    throw FileError::fromErrno(error, path);
}

inline bool exists(int error)
{
    return error != ENOENT && error != ENOTDIR;
}

// The file system cannot refuse a taken name in the rename itself.
inline bool noReplaceUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// The file system has no hard links (FAT and the like).
inline bool noHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

inline std::filesystem::path parentOf(const std::filesystem::path& path)
{
    std::filesystem::path directory = path.parent_path();
    return directory.empty() ? std::filesystem::path(".") : directory;
}

} // namespace varnholt::posix

#include "system/fuse_drives.h"

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "system/folder_names.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

bool isFuse(const struct statfs& system)
{
    return system.f_type == FUSE_SUPER_MAGIC;
}

// Whether the folder's listing holds a name the folder takes for `name`.
bool listed(int folderFd, const char* name)
{
    const int copy = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return true;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(copy), ::closedir);
    if (!folder) {
        ::close(copy);
        return true;
    }
    const NameKeys names = FolderNames::shared().namesIn(copy);
    const std::string key = names.key(name);
    while (const dirent* entry = ::readdir(folder.get())) {
        if (names.key(entry->d_name) == key)
            return true;
    }
    return false;
}

} // namespace

bool inodesStableIn(int folderFd)
{
    struct statfs system {};
    return ::fstatfs(folderFd, &system) != 0 || !isFuse(system);
}

bool inodesStableAt(const std::filesystem::path& path)
{
    struct statfs system {};
    return ::statfs(path.c_str(), &system) != 0 || !isFuse(system);
}

bool onlyLooksTaken(int folderFd, const char* name)
{
    struct statfs system {};
    if (::fstatfs(folderFd, &system) != 0 || !isFuse(system))
        return false;
    return !listed(folderFd, name);
}

bool onlyLooksTaken(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return open.valid() && onlyLooksTaken(open.get(), path.filename().c_str());
}

} // namespace varnholt

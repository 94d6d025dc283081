#include "system/fuse_drives.h"

#include <fcntl.h>

#include "system/file_system_types.h"
#include "system/folder_entries.h"
#include "system/folder_names.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

// Whether the folder's listing holds a name the folder takes for `name`; true where it
// cannot be read.
bool listed(int folderFd, const char* name)
{
    const NameKeys names = FolderNames::shared().namesIn(folderFd);
    const std::string key = names.key(name);
    bool found = false;
    const bool read = walkFolder(folderFd, [&](const FolderEntry& entry) {
        found = names.key(entry.name) == key;
        return !found;
    });
    return found || !read;
}

} // namespace

bool onlyLooksTaken(int folderFd, const char* name)
{
    return onFuseDrive(folderFd) && !listed(folderFd, name);
}

bool onlyLooksTaken(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return open.valid() && onlyLooksTaken(open.get(), path.filename().c_str());
}

} // namespace varnholt

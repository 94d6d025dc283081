// One walk over a folder's entries, for every reader of a listing in the file layer: the
// folder is read through a handle of its own (reading moves a handle's place, and the
// caller's handle may be shared), and the walk stops where the caller has seen enough.
#pragma once

#include <cstdint>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace varnholt {

// One entry as the listing gives it: its name, its inode number and its kind where the
// folder tells it (DT_REG, DT_DIR, DT_LNK, ...; DT_UNKNOWN where it does not).
struct FolderEntry {
    std::string_view name;
    std::uint64_t inode = 0;
    unsigned char type = DT_UNKNOWN;
};

// Whether a name is "." or "..", which every listing holds.
inline bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

namespace folder_entries {

// Walks the folder open as `own`, and closes it.
template <typename Visit> bool walkOwn(int own, Visit& visit)
{
    if (own < 0)
        return false;
    DIR* const stream = ::fdopendir(own);
    if (!stream) {
        ::close(own);
        return false;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name(entry->d_name);
        if (isDotOrDotDot(name))
            continue;
        if (!visit(FolderEntry{name, entry->d_ino, entry->d_type}))
            break;
    }
    ::closedir(stream);
    return true;
}

} // namespace folder_entries

// Calls visit(entry) for each entry of the open folder, "." and ".." left out, in the order
// the folder gives them, until visit returns false. False when the folder cannot be read.
// The names are views into the listing: each is good until visit returns.
template <typename Visit> bool walkFolder(int folderFd, Visit&& visit)
{
    return folder_entries::walkOwn(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                                   visit);
}

// The same for a folder given by its path.
template <typename Visit> bool walkFolderAt(const char* path, Visit&& visit)
{
    return folder_entries::walkOwn(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC), visit);
}

} // namespace varnholt

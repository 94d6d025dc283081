// The desktop trash as file managers know it: a trash folder per volume with files/ and
// info/, and for every file in it an info file that says where it came from and when it
// was put there. A replaced file is kept there as a second name of the same file, so the
// replace itself stays one rename and nothing is copied.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace varnholt {

// A file kept in the trash: its data and its info file.
struct TrashEntry {
    std::filesystem::path file; // <trash>/files/<name>
    std::filesystem::path info; // <trash>/info/<name>.trashinfo
};

class Trash {
public:
    // The trash of the user's home lies in `homeTrash`; volumes without it get their own
    // trash folder for `user` at their top.
    Trash(std::filesystem::path homeTrash, uid_t user);

    // The user's trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
    static Trash forUser();

    // Whether files in `directory` can be kept in a trash of their own volume. The trash
    // folders are made when missing; the answer is remembered per volume.
    bool availableFor(const std::filesystem::path& directory);

    // Gives the file at `path` a second name in the trash of its volume, with its info file
    // (the original path and the time now). The file itself stays where it is. Nothing when
    // that volume has no trash; throws FileError when the trash refuses the file.
    std::optional<TrashEntry> keep(const std::filesystem::path& path);

    // Puts a kept file back under `path` and removes its info file; false, with nothing
    // changed, when that name is taken.
    bool restore(const TrashEntry& entry, const std::filesystem::path& path);

    // Takes a kept file out of the trash again, for a replace that did not happen.
    static void discard(const TrashEntry& entry);

private:
    struct Folder {
        std::filesystem::path trash;
        std::filesystem::path top; // the volume's top, for the relative paths of its info
    };
    std::optional<Folder> folderFor(const std::filesystem::path& directory);
    std::optional<Folder> findFolder(dev_t device, const std::filesystem::path& directory);
    std::optional<Folder> volumeFolder(dev_t device, const std::filesystem::path& top);

    std::filesystem::path m_homeTrash;
    uid_t m_user;
    std::map<dev_t, std::optional<Folder>> m_folders;
};

} // namespace varnholt

// The desktop trash as file managers know it: a trash folder per volume with files/ and
// info/, and for every file in it an info file that says where it came from and when it
// was put there. A replaced file is kept there as a second name of the same file, so the
// replace itself stays one rename and nothing is copied.
//
// A trash folder may lie where other users can write (a volume's top, a shared .Trash), so
// it is opened once, one folder at a time and never through a link, checked on the open
// handle, and then used only through that handle: whatever happens to its path meanwhile,
// no kept file goes anywhere but into the folder that was checked.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "convert/file_services.h"
#include "system/trash_entry.h"

namespace varnholt {

class Trash {
public:
    // The trash of the user's home lies in `homeTrash`; other volumes get their own trash
    // folder for `user` at their top.
    Trash(std::filesystem::path homeTrash, uid_t user);

    // The user's trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
    static Trash forUser();

    // Whether files in `directory` can be kept in a trash of their own volume, told from
    // the trash folders that are there and the kind of volume: asking makes no folder. The
    // answer is remembered per volume.
    bool availableFor(const std::filesystem::path& directory);
    // Why files in `directory` cannot be kept, when it is more than the volume having no
    // trash (a trash folder that is not safe to use); empty otherwise.
    std::string unavailableReason(const std::filesystem::path& directory);

    // Gives the file `name` in the open folder `directory` (its path `path`) a second name
    // in the trash of its volume, with its info file (the original path and the time now).
    // The file itself stays where it is. The trash folders are made here when missing.
    // Nothing when that volume has no trash; throws FileError when the trash refuses the
    // file, or when the trash that availableFor() promised cannot be had after all.
    std::optional<TrashEntry> keep(int directory, const char* name,
                                   const std::filesystem::path& path);
    std::optional<TrashEntry> keep(const std::filesystem::path& path);

    // Puts a kept file back under `path` and removes its info file; false, with nothing
    // changed, when that name is taken. Throws FileError when the entry's trash folder is
    // not one that is safe to take files from.
    bool restore(const TrashEntry& entry, const std::filesystem::path& path);

    // Takes a kept file out of the trash again, for a replace that did not happen. Leaves
    // it alone where its trash folder is not safe to use.
    void discard(const TrashEntry& entry);

    // Called whenever a file is about to go into a trash folder that is open and checked,
    // so a test can change the folder's path at that moment.
    void setKeepingHook(std::function<void()> hook) { m_keepingHook = std::move(hook); }

private:
    struct Folder;
    // What one volume offers: a trash folder (opened or yet to be made), or none and why.
    struct Volume {
        std::shared_ptr<Folder> folder;
        std::string reason;
        // How the trash was lost after it was found: each keep() fails so until
        // availableFor() has told that there is none, as a replace must not become final
        // without the caller knowing.
        std::optional<FileError> lost;
    };

    Volume& volumeFor(dev_t device, const std::filesystem::path& directory);
    void examineHome();
    Volume examineTop(int top, const std::filesystem::path& topPath);
    std::shared_ptr<Folder> folderOf(const TrashEntry& entry);

    std::filesystem::path m_homeTrash;
    uid_t m_user;
    bool m_homeExamined = false;
    // A copy of this trash shares the folders it has open.
    std::map<dev_t, Volume> m_volumes;
    std::vector<std::shared_ptr<Folder>> m_reopened; // for entries of earlier runs
    std::function<void()> m_keepingHook;
};

} // namespace varnholt

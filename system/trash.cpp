#include "system/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "system/file_system_types.h"
#include "system/mount_table.h"
#include "system/trash_info.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

fs::path dataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local/share";
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
        return fs::path(user->pw_dir) / ".local/share";
    return {};
}

dev_t deviceOf(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_dev : dev_t(-1);
}

// The top folder of the volume that holds `directory` (a path without links).
fs::path topOf(dev_t device, fs::path directory)
{
    while (directory.has_relative_path()) {
        const fs::path parent = directory.parent_path();
        if (deviceOf(parent) != device)
            break;
        directory = parent;
    }
    return directory;
}

// How a folder on the way to a trash must be for the trash to be used.
enum class Rule {
    SharedTop, // $top/.Trash: sticky, and owned by root or the user
    Private,   // the user's trash folder on a volume: the user's alone
    Own        // the home trash, files/ and info/: the user's, written by no one else
};

bool passes(const struct stat& status, Rule rule, uid_t user)
{
    if (!S_ISDIR(status.st_mode))
        return false;
    switch (rule) {
    case Rule::SharedTop:
        return (status.st_mode & S_ISVTX) != 0 && (status.st_uid == 0 || status.st_uid == user);
    case Rule::Private:
        return status.st_uid == user && (status.st_mode & 0777) == 0700;
    case Rule::Own:
        return status.st_uid == user && (status.st_mode & 022) == 0;
    }
    return false;
}

// A trash keeps a second name of each file, and tells its owner's files apart by owners: a
// volume without them has no trash, and none is made there. statfs() tells the kernel's FAT
// and exFAT; the mount table the drives through FUSE.
bool keepsOwnersAndLinks(int folder)
{
    struct statfs system {};
    if (::fstatfs(folder, &system) != 0)
        return false;
    if (const FileSystemType* type = fileSystemTypeByMagic(static_cast<long>(system.f_type));
        type && !type->canHoldTrash)
        return false;
    struct stat status {};
    if (::fstat(folder, &status) != 0)
        return false;
    const std::optional<MountEntry> mount = mountOfDevice(status.st_dev);
    return !mount || fileSystemType(mount->type).canHoldTrash;
}

// Whether a second name can be given in `files`, tried on a file of its own.
bool hardLinksWork(int files)
{
    const std::string probe = makeTemporaryName();
    const UniqueFd fd(
        ::openat(files, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid())
        return false;
    const std::string second = probe + "-link";
    const bool linked = ::linkat(files, probe.c_str(), files, second.c_str(), 0) == 0;
    ::unlinkat(files, second.c_str(), 0);
    ::unlinkat(files, probe.c_str(), 0);
    return linked;
}

// The nearest folder at or above `path` that exists, opened.
UniqueFd openNearest(fs::path path)
{
    while (true) {
        UniqueFd fd(::open(path.c_str(), kOpenFolder));
        if (fd.valid() || errno != ENOENT || !path.has_relative_path())
            return fd;
        path = path.parent_path();
    }
}

fs::path parentOf(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A folder on the way to a trash that is missing, refused, or was made: a missing one
// may be made, a refused one is a trash not safe to use.
bool isRefusal(int error)
{
    return error != 0 && error != ENOENT && error != EACCES && error != EROFS && error != ENOSPC &&
           error != EDQUOT;
}

} // namespace

// A trash folder as it is opened: the folder it starts from (the home's data folder, or the
// volume's top, opened by its path), then each folder below it, opened without following a
// link and checked on the open handle, down to the trash folder and its files/ and info/.
// Once open, every file goes in and out relative to these handles.
struct Trash::Folder {
    struct Level {
        std::string name;
        Rule rule;
        int parent;    // the level it lies in; -1 for the start
        bool makeable; // made when missing and a file is about to go in
        UniqueFd fd;
        dev_t device = 0;
        ino_t inode = 0;
        bool made = false;
    };

    fs::path path; // the trash folder
    fs::path top;  // the volume's top, for the relative paths of its info; empty at home
    fs::path startPath;
    UniqueFd start;
    std::vector<Level> levels; // down to the trash folder, then files/ and info/

    enum class Kind { Home, Shared, Own };
    // `base` is the home trash itself, or the top of a volume.
    Folder(Kind kind, const fs::path& base, uid_t user)
    {
        const std::string id = std::to_string(user);
        if (kind == Kind::Home) {
            path = base;
            startPath = base.parent_path();
            levels.push_back({base.filename().native(), Rule::Own, -1, true, {}});
        } else {
            top = base;
            startPath = base;
            if (kind == Kind::Shared) {
                path = base / ".Trash" / id;
                levels.push_back({".Trash", Rule::SharedTop, -1, false, {}});
                levels.push_back({id, Rule::Private, 0, true, {}});
            } else {
                path = base / (".Trash-" + id);
                levels.push_back({".Trash-" + id, Rule::Private, -1, true, {}});
            }
        }
        const int trash = static_cast<int>(levels.size()) - 1;
        levels.push_back({"files", Rule::Own, trash, true, {}});
        levels.push_back({"info", Rule::Own, trash, true, {}});
    }

    int files() const { return levels[levels.size() - 2].fd.get(); }
    int info() const { return levels.back().fd.get(); }
    bool open() const { return levels.back().fd.valid() && levels[levels.size() - 2].fd.valid(); }
    int parentOf(const Level& level) const
    {
        return level.parent < 0 ? start.get()
                                : levels[static_cast<std::size_t>(level.parent)].fd.get();
    }
    fs::path pathOf(std::size_t level) const
    {
        const Level& at = levels[level];
        return (at.parent < 0 ? startPath : pathOf(static_cast<std::size_t>(at.parent))) / at.name;
    }

    // Opens the folders not open yet, each in the one above it. With `make`, those that
    // are missing and may be made are made, the user's alone. Returns 0, or the errno of the
    // first folder missing (ENOENT) or refused; `stopped` is that folder, or npos when it
    // is the start.
    int openLevels(bool make, uid_t user, std::size_t& stopped)
    {
        stopped = std::string::npos;
        if (!start.valid()) {
            if (make) {
                std::error_code ignored;
                fs::create_directories(startPath, ignored);
            }
            start = UniqueFd(::open(startPath.c_str(), kOpenFolder));
            if (!start.valid())
                return errno;
        }
        for (std::size_t i = 0; i < levels.size(); ++i) {
            Level& level = levels[i];
            if (level.fd.valid())
                continue;
            stopped = i;
            const int parent = parentOf(level);
            const char* name = level.name.c_str();
            level.fd = UniqueFd(::openat(parent, name, kOpenFolder | O_NOFOLLOW));
            if (!level.fd.valid() && errno == ENOENT && make && level.makeable) {
                if (::mkdirat(parent, name, 0700) == 0)
                    level.made = true;
                else if (errno != EEXIST)
                    return errno;
                level.fd = UniqueFd(::openat(parent, name, kOpenFolder | O_NOFOLLOW));
            }
            if (!level.fd.valid())
                return errno;
            struct stat status {};
            if (level.made && ::fstat(level.fd.get(), &status) == 0 &&
                (status.st_mode & 0777) != 0700)
                ::fchmod(level.fd.get(), 0700); // whatever the umask left
            if (::fstat(level.fd.get(), &status) != 0 || !passes(status, level.rule, user)) {
                level.fd = UniqueFd();
                return EPERM;
            }
            level.device = status.st_dev;
            level.inode = status.st_ino;
        }
        stopped = std::string::npos;
        return 0;
    }

    // Whether each folder's path still leads to the folder that was opened and checked.
    bool unchanged() const
    {
        for (const Level& level : levels) {
            struct stat status {};
            if (::fstatat(parentOf(level), level.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                status.st_dev != level.device || status.st_ino != level.inode)
                return false;
        }
        return true;
    }

    // Removes the folders made for a file that could not go in after all, where empty.
    void removeMade()
    {
        for (std::size_t i = levels.size(); i-- > 0;) {
            Level& level = levels[i];
            level.fd = UniqueFd();
            if (level.made)
                ::unlinkat(parentOf(level), level.name.c_str(), AT_REMOVEDIR);
        }
    }

    enum class State { Usable, Refused, None };
    // What the folder offers, told without making anything: usable when it is there,
    // checked and takes hard links, or when it is missing and the user may make it;
    // `nearest` is the nearest folder above a start that is missing.
    State examine(uid_t user, int nearest)
    {
        std::size_t stopped = 0;
        const int error = openLevels(false, user, stopped);
        if (error == 0)
            return hardLinksWork(files()) ? State::Usable : State::None;
        if (error != ENOENT)
            return isRefusal(error) ? State::Refused : State::None;
        int above = nearest;
        if (stopped != std::string::npos) {
            if (!levels[stopped].makeable)
                return State::None;
            above = parentOf(levels[stopped]);
        }
        return above >= 0 && ::faccessat(above, ".", W_OK | X_OK, AT_EACCESS) == 0 ? State::Usable
                                                                                   : State::None;
    }
};

Trash::Trash(fs::path homeTrash, uid_t user) : m_homeTrash(std::move(homeTrash)), m_user(user) {}

Trash Trash::forUser()
{
    const fs::path home = dataHome();
    return Trash(home.empty() ? fs::path() : home / "Trash", ::geteuid());
}

bool Trash::availableFor(const fs::path& directory)
{
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0)
        return false;
    Volume& volume = volumeFor(status.st_dev, directory);
    if (!volume.folder)
        volume.lost.reset();
    return volume.folder != nullptr;
}

std::string Trash::unavailableReason(const fs::path& directory)
{
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0)
        return {};
    const Volume& volume = volumeFor(status.st_dev, directory);
    return volume.folder ? std::string() : volume.reason;
}

// The home's volume keeps its files in the home trash, or in none: where the home trash is
// not safe to use, no trash is made at the top of that volume instead (for the system disk
// that would be a trash in its root folder).
void Trash::examineHome()
{
    if (m_homeTrash.empty() || !m_homeTrash.has_relative_path())
        return;
    auto home = std::make_shared<Folder>(Folder::Kind::Home, m_homeTrash, m_user);
    const UniqueFd nearest = openNearest(home->startPath);
    struct stat status {};
    if (!nearest.valid() || ::fstat(nearest.get(), &status) != 0)
        return;
    dev_t device = status.st_dev;
    Volume volume;
    if (keepsOwnersAndLinks(nearest.get())) {
        switch (home->examine(m_user, nearest.get())) {
        case Folder::State::Usable:
            if (home->levels.front().fd.valid())
                device = home->levels.front().device;
            volume.folder = std::move(home);
            break;
        case Folder::State::Refused:
            volume.reason = messages::unsafeTrashReason(m_homeTrash.string());
            break;
        case Folder::State::None:
            break;
        }
    }
    m_volumes.emplace(device, std::move(volume));
}

// A volume's own trash: the shared one the administrator made, else one at its top.
Trash::Volume Trash::examineTop(int top, const fs::path& topPath)
{
    if (!keepsOwnersAndLinks(top))
        return {};
    auto shared = std::make_shared<Folder>(Folder::Kind::Shared, topPath, m_user);
    shared->start = UniqueFd(::fcntl(top, F_DUPFD_CLOEXEC, 0));
    if (shared->examine(m_user, -1) == Folder::State::Usable)
        return Volume{std::move(shared), {}, std::nullopt};
    auto own = std::make_shared<Folder>(Folder::Kind::Own, topPath, m_user);
    own->start = UniqueFd(::fcntl(top, F_DUPFD_CLOEXEC, 0));
    switch (own->examine(m_user, -1)) {
    case Folder::State::Usable:
        return Volume{std::move(own), {}, std::nullopt};
    case Folder::State::Refused:
        return Volume{nullptr, messages::unsafeTrashReason(own->path.string()), std::nullopt};
    case Folder::State::None:
        break;
    }
    return {};
}

Trash::Volume& Trash::volumeFor(dev_t device, const fs::path& directory)
{
    if (!m_homeExamined) {
        m_homeExamined = true;
        examineHome();
    }
    const auto known = m_volumes.find(device);
    if (known != m_volumes.end())
        return known->second;
    Volume volume;
    std::error_code error;
    const fs::path real = fs::canonical(directory, error);
    if (!error) {
        const fs::path topPath = topOf(device, real);
        const UniqueFd top(::open(topPath.c_str(), kOpenFolder));
        if (top.valid())
            volume = examineTop(top.get(), topPath);
    }
    return m_volumes.emplace(device, std::move(volume)).first->second;
}

std::optional<TrashEntry> Trash::keep(const fs::path& path)
{
    const UniqueFd directory(::open(parentOf(path).c_str(), kOpenFolder));
    if (!directory.valid())
        throw FileError::fromErrno(errno, path);
    return keep(directory.get(), path.filename().c_str(), path);
}

std::optional<TrashEntry> Trash::keep(int directory, const char* name, const fs::path& path)
{
    struct stat old {};
    if (::fstatat(directory, name, &old, AT_SYMLINK_NOFOLLOW) != 0)
        throw FileError::fromErrno(errno, path);
    Volume& volume = volumeFor(old.st_dev, parentOf(path));
    const std::shared_ptr<Folder> folder = volume.folder;
    if (!folder) {
        if (volume.lost)
            throw *volume.lost;
        return std::nullopt;
    }
    const auto lose = [&volume](std::string reason, FileError failure) {
        volume.folder = nullptr;
        volume.reason = std::move(reason);
        volume.lost = failure;
        throw failure;
    };

    // The trash was promised: when it cannot be had now, the replace must not go on as if
    // it were final.
    std::size_t stopped = 0;
    if (const int error = folder->openLevels(true, m_user, stopped); error != 0) {
        const fs::path where =
            stopped == std::string::npos ? folder->startPath : folder->pathOf(stopped);
        folder->removeMade();
        if (isRefusal(error))
            lose(messages::unsafeTrashReason(folder->path.string()),
                 FileError(messages::kUnsafeTrash, where));
        lose({}, FileError::fromErrno(error, where));
    }
    if (!folder->unchanged())
        lose(messages::unsafeTrashReason(folder->path.string()),
             FileError(messages::kUnsafeTrash, folder->path));
    if (m_keepingHook)
        m_keepingHook();

    std::error_code error;
    const fs::path original = fs::canonical(parentOf(path), error) / path.filename();
    if (error)
        throw FileError(error, path);
    // A volume's own trash names its files relative to the volume's top, so they can be
    // restored wherever the volume is mounted next.
    const std::string recorded =
        folder->top.empty() ? original.native() : original.lexically_relative(folder->top).native();
    const std::string text = trashInfoText(recorded, trashDeletionDateNow());

    const std::string base = trashBaseName(path.filename().native());
    for (int attempt = 1;; ++attempt) {
        const std::string fileName = attempt == 1 ? base : base + "." + std::to_string(attempt);
        const std::string infoName = fileName + ".trashinfo";
        TrashEntry entry{folder->path / "files" / fileName, folder->path / "info" / infoName};
        if (const int error = writeTrashInfo(folder->info(), infoName, text); error != 0) {
            if (error == EEXIST)
                continue;
            throw FileError::fromErrno(error, entry.info);
        }
        if (::linkat(directory, name, folder->files(), fileName.c_str(), 0) == 0)
            return entry;
        const int failure = errno;
        ::unlinkat(folder->info(), infoName.c_str(), 0);
        if (failure == EEXIST)
            continue;
        // A volume that turns out to take no second names keeps no trash: the folders made
        // for this file go again.
        if (!hardLinksWork(folder->files())) {
            folder->removeMade();
            lose({}, FileError::fromErrno(failure, path));
        }
        throw FileError::fromErrno(failure, path);
    }
}

// The folder an entry was kept in: one this trash has open, or one opened now by the same
// checks, from the kinds of trash folder there are.
std::shared_ptr<Trash::Folder> Trash::folderOf(const TrashEntry& entry)
{
    const fs::path files = entry.file.parent_path();
    const fs::path trash = files.parent_path();
    if (files.filename() != "files" || entry.info.parent_path() != trash / "info")
        return nullptr;
    for (const auto& [device, volume] : m_volumes) {
        if (volume.folder && volume.folder->path == trash && volume.folder->open())
            return volume.folder;
    }
    for (const auto& folder : m_reopened) {
        if (folder->path == trash)
            return folder;
    }
    const std::string id = std::to_string(m_user);
    std::shared_ptr<Folder> folder;
    if (!m_homeTrash.empty() && trash == m_homeTrash)
        folder = std::make_shared<Folder>(Folder::Kind::Home, trash, m_user);
    else if (trash.filename() == ".Trash-" + id)
        folder = std::make_shared<Folder>(Folder::Kind::Own, trash.parent_path(), m_user);
    else if (trash.filename() == id && trash.parent_path().filename() == ".Trash")
        folder = std::make_shared<Folder>(Folder::Kind::Shared, trash.parent_path().parent_path(),
                                          m_user);
    std::size_t stopped = 0;
    if (!folder || folder->openLevels(false, m_user, stopped) != 0)
        return nullptr;
    m_reopened.push_back(folder);
    return folder;
}

bool Trash::restore(const TrashEntry& entry, const fs::path& path)
{
    const auto folder = folderOf(entry);
    if (!folder)
        throw FileError(messages::kUnsafeTrash, entry.file.parent_path().parent_path());
    const UniqueFd directory(::open(parentOf(path).c_str(), kOpenFolder));
    if (!directory.valid())
        throw FileError::fromErrno(errno, path);
    const std::string file = entry.file.filename().native();
    const std::string name = path.filename().native();
    int failure = ::renameat2(folder->files(), file.c_str(), directory.get(), name.c_str(),
                              RENAME_NOREPLACE) == 0
                      ? 0
                      : errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // No no-replace rename here: a hard link refuses a taken name as well.
        failure = ::linkat(folder->files(), file.c_str(), directory.get(), name.c_str(), 0) == 0
                      ? 0
                      : errno;
        if (failure == 0)
            ::unlinkat(folder->files(), file.c_str(), 0);
    }
    if (failure == EEXIST)
        return false;
    if (failure != 0)
        throw FileError::fromErrno(failure, path);
    ::unlinkat(folder->info(), entry.info.filename().c_str(), 0);
    return true;
}

void Trash::discard(const TrashEntry& entry)
{
    const auto folder = folderOf(entry);
    if (!folder)
        return;
    ::unlinkat(folder->files(), entry.file.filename().c_str(), 0);
    ::unlinkat(folder->info(), entry.info.filename().c_str(), 0);
}

} // namespace varnholt

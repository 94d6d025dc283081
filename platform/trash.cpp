#include "platform/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "platform/unique_fd.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Room for a counter and ".trashinfo" in a 255-byte name.
constexpr std::size_t kLongestTrashName = 200;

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

bool isOwnDirectory(const fs::path& path, uid_t user)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == user;
}

// A trash folder with its files/ and info/, made private to the user where it is new.
bool makeTrashFolders(const fs::path& trash, uid_t user)
{
    for (const fs::path& folder : {trash, trash / "files", trash / "info"}) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (!isOwnDirectory(folder, user))
            return false;
    }
    return true;
}

// A trash keeps a second name of each file: a file system without hard links has no use
// for one.
bool hardLinksWork(const fs::path& trash)
{
    const fs::path probe = trash / "files" / makeTemporaryName();
    const UniqueFd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid())
        return false;
    const fs::path second = probe.native() + "-link";
    const bool linked = ::link(probe.c_str(), second.c_str()) == 0;
    ::unlink(second.c_str());
    ::unlink(probe.c_str());
    return linked;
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

// URI escaping, as info files want their paths: every byte but the unreserved ones and "/".
std::string escapePath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

std::string now()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The name in the trash: the file's own, cut to leave room for a counter and the info
// file's ending, never inside a character.
std::string trashBaseName(const std::string& name)
{
    if (name.size() <= kLongestTrashName)
        return name;
    std::size_t cut = kLongestTrashName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// The info file's text for a file from `originalPath`, deleted at `deletionDate`
// ("YYYY-MM-DDThh:mm:ss", local time).
std::string infoText(const std::string& originalPath, const std::string& deletionDate)
{
    return "[Trash Info]\nPath=" + escapePath(originalPath) + "\nDeletionDate=" + deletionDate +
           "\n";
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A new info file of its own name, or -1 with errno set.
UniqueFd createInfo(const fs::path& info)
{
    return UniqueFd(::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

} // namespace

Trash::Trash(fs::path homeTrash, uid_t user) : m_homeTrash(std::move(homeTrash)), m_user(user) {}

Trash Trash::forUser()
{
    const fs::path home = dataHome();
    return Trash(home.empty() ? fs::path() : home / "Trash", ::geteuid());
}

bool Trash::availableFor(const fs::path& directory)
{
    return folderFor(directory).has_value();
}

std::optional<Trash::Folder> Trash::folderFor(const fs::path& directory)
{
    const dev_t device = deviceOf(directory);
    if (device == dev_t(-1))
        return std::nullopt;
    const auto known = m_folders.find(device);
    if (known != m_folders.end())
        return known->second;
    auto folder = findFolder(device, directory);
    m_folders.emplace(device, folder);
    return folder;
}

std::optional<Trash::Folder> Trash::findFolder(dev_t device, const fs::path& directory)
{
    if (!m_homeTrash.empty()) {
        std::error_code ignored;
        fs::create_directories(m_homeTrash.parent_path(), ignored);
        if (deviceOf(m_homeTrash.parent_path()) == device &&
            makeTrashFolders(m_homeTrash, m_user) && deviceOf(m_homeTrash) == device &&
            hardLinksWork(m_homeTrash))
            return Folder{m_homeTrash, {}};
    }
    std::error_code error;
    const fs::path real = fs::canonical(directory, error);
    if (error)
        return std::nullopt;
    return volumeFolder(device, topOf(device, real));
}

std::optional<Trash::Folder> Trash::volumeFolder(dev_t device, const fs::path& top)
{
    const std::string user = std::to_string(m_user);
    // A shared trash the administrator made: a real, sticky folder with one per user.
    const fs::path shared = top / ".Trash";
    struct stat status {};
    if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0) {
        const fs::path trash = shared / user;
        if (makeTrashFolders(trash, m_user) && deviceOf(trash) == device && hardLinksWork(trash))
            return Folder{trash, top};
    }
    const fs::path own = top / (".Trash-" + user);
    if (makeTrashFolders(own, m_user) && deviceOf(own) == device && hardLinksWork(own))
        return Folder{own, top};
    return std::nullopt;
}

std::optional<TrashEntry> Trash::keep(const fs::path& path)
{
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const auto folder = folderFor(directory);
    if (!folder)
        return std::nullopt;

    std::error_code error;
    const fs::path original = fs::canonical(directory, error) / path.filename();
    if (error)
        throw FileError(error, path);
    // A volume's own trash names its files relative to the volume's top, so they can be
    // restored wherever the volume is mounted next.
    const std::string recorded =
        folder->top.empty() ? original.native() : original.lexically_relative(folder->top).native();
    const std::string text = infoText(recorded, now());

    const std::string base = trashBaseName(path.filename().native());
    for (int attempt = 1;; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        TrashEntry entry{folder->trash / "files" / name,
                         folder->trash / "info" / (name + ".trashinfo")};
        UniqueFd info = createInfo(entry.info);
        if (!info.valid()) {
            if (errno == EEXIST)
                continue;
            throw FileError::fromErrno(errno, entry.info);
        }
        const bool written = writeAll(info.get(), text) && ::fsync(info.get()) == 0;
        const int closed = written ? info.close() : EIO;
        if (!written || closed != 0) {
            const int failure = written ? closed : errno;
            ::unlink(entry.info.c_str());
            throw FileError::fromErrno(failure, entry.info);
        }
        if (::link(path.c_str(), entry.file.c_str()) == 0)
            return entry;
        const int failure = errno;
        ::unlink(entry.info.c_str());
        if (failure != EEXIST)
            throw FileError::fromErrno(failure, path);
    }
}

bool Trash::restore(const TrashEntry& entry, const fs::path& path)
{
    int failure =
        ::renameat2(AT_FDCWD, entry.file.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0
            ? 0
            : errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // No no-replace rename here: a hard link refuses a taken name as well.
        failure = ::link(entry.file.c_str(), path.c_str()) == 0 ? 0 : errno;
        if (failure == 0)
            ::unlink(entry.file.c_str());
    }
    if (failure == EEXIST)
        return false;
    if (failure != 0)
        throw FileError::fromErrno(failure, path);
    ::unlink(entry.info.c_str());
    return true;
}

void Trash::discard(const TrashEntry& entry)
{
    ::unlink(entry.file.c_str());
    ::unlink(entry.info.c_str());
}

} // namespace varnholt

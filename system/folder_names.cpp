// A folder's way of comparing names is found by asking the drive itself: a name looked up
// with its case flipped is there on a drive that ignores case and missing elsewhere. Never by
// inode numbers: a FUSE drive may give one file a new number for each spelling of its name.
#include "system/folder_names.h"

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "names/case_folding.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

constexpr std::string_view kCaseBlindTypes[] = {"vfat",         "msdos",     "exfat", "ntfs",
                                                "ntfs3",        "cifs",      "smb3",  "smbfs",
                                                "fuse.fusefat", "fuse.exfat"};

// The name with the case of its ASCII letters flipped; the same name when it has none.
std::string flippedCase(std::string_view name)
{
    std::string flipped(name);
    for (char& c : flipped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return flipped;
}

std::optional<bool> entryThere(int folder, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    return std::nullopt;
}

// Many file systems say without a probe: FAT and exFAT always ignore case, most of the
// kernel's own always keep it, and those that can fold names do it per folder, marked by a
// flag. Nothing for others (network shares, NTFS, a FUSE block device), which are probed.
std::optional<bool> caseByKind(int folder, std::string_view type)
{
    constexpr std::string_view kAlwaysIgnoreCase[] = {"vfat", "msdos", "exfat", "fuse.fusefat",
                                                      "fuse.exfat"};
    constexpr std::string_view kAlwaysKeepCase[] = {"btrfs",  "xfs",      "zfs",    "jfs",
                                                    "nilfs2", "reiserfs", "overlay"};
    for (const std::string_view ignoring : kAlwaysIgnoreCase) {
        if (type == ignoring)
            return true;
    }
    constexpr std::string_view kFoldPerFolder[] = {"ext2", "ext3", "ext4", "f2fs", "tmpfs"};
    for (const std::string_view keeping : kAlwaysKeepCase) {
        if (type == keeping)
            return false;
    }
    for (const std::string_view folding : kFoldPerFolder) {
        if (type != folding)
            continue;
        unsigned int flags = 0;
        if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0)
            return std::nullopt;
        return (flags & FS_CASEFOLD_FL) != 0;
    }
    return std::nullopt;
}

// Writes a temporary name and looks it up with its case flipped; nothing when the folder
// takes no new name (a read-only drive, no room).
std::optional<bool> probeByWriting(int folder)
{
    std::string name = makeTemporaryName();
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    UniqueFd probe(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    if (!probe.valid())
        return std::nullopt;
    probe = UniqueFd();
    const std::optional<bool> there = entryThere(folder, flippedCase(name));
    ::unlinkat(folder, name.c_str(), 0);
    return there;
}

// Looks up an existing name with its case flipped, where that spelling is no name of its own
// in the folder; nothing when no name serves or the folder cannot be read.
std::optional<bool> probeByLooking(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing), ::closedir);
    if (!entries) {
        ::close(listing);
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    while (const dirent* entry = ::readdir(entries.get()))
        names.emplace(entry->d_name);
    for (const std::string& name : names) {
        const std::string flipped = flippedCase(name);
        if (flipped == name || names.contains(flipped))
            continue;
        if (const auto there = entryThere(folder, flipped))
            return there;
    }
    return std::nullopt;
}

// The part of a mountinfo field that escapes blanks and the like as \ooo.
std::string unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

struct Mount {
    std::uint64_t device = 0;
    std::uint64_t id = 0;
    std::string type;
    std::string source;
};

// The mount that holds an open folder, as /proc/self/mountinfo tells it.
Mount mountOf(int folder)
{
    Mount mount;
    struct statx status {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0)
        return mount;
    mount.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    const bool byId = (status.stx_mask & STATX_MNT_ID) != 0;
    if (byId)
        mount.id = status.stx_mnt_id;
    const std::string device =
        std::to_string(status.stx_dev_major) + ':' + std::to_string(status.stx_dev_minor);
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id parent major:minor root point options [optional...] - type source options
        const std::size_t firstBlank = line.find(' ');
        const std::size_t secondBlank = line.find(' ', firstBlank + 1);
        const std::size_t thirdBlank = line.find(' ', secondBlank + 1);
        const std::size_t dash = line.find(" - ");
        if (thirdBlank == std::string::npos || dash == std::string::npos)
            continue;
        const bool match =
            byId ? line.compare(0, firstBlank, std::to_string(mount.id)) == 0
                 : line.compare(secondBlank + 1, thirdBlank - secondBlank - 1, device) == 0;
        if (!match)
            continue;
        const std::size_t typeEnd = line.find(' ', dash + 3);
        const std::size_t sourceEnd = line.find(' ', typeEnd + 1);
        if (typeEnd == std::string::npos)
            continue;
        mount.type = line.substr(dash + 3, typeEnd - dash - 3);
        mount.source = unescaped(std::string_view(line).substr(
            typeEnd + 1,
            sourceEnd == std::string::npos ? std::string::npos : sourceEnd - typeEnd - 1));
        break;
    }
    return mount;
}

} // namespace

NameKeys caseBlindNames()
{
    return NameKeys(&foldedName);
}

bool typeIgnoresCase(std::string_view type, std::string_view source)
{
    for (const std::string_view blind : kCaseBlindTypes) {
        if (type == blind)
            return true;
    }
    if (type != "fuseblk")
        return false;
    // A FUSE block device is most often an exFAT or NTFS drive: so it counts where the
    // device cannot be read; where it can, its boot sector names what it holds.
    const UniqueFd device(::open(std::string(source).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    char boot[11] = {};
    if (!device.valid() || ::pread(device.get(), boot, sizeof boot, 0) != sizeof boot)
        return true;
    const std::string_view name(boot + 3, 8);
    return name == "EXFAT   " || name == "NTFS    ";
}

NameKeys FolderNames::namesIn(const std::filesystem::path& folder, bool mayWrite)
{
    const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    // A folder that cannot be opened takes no name either: each entry fails on its own.
    if (!open.valid())
        return {};
    return namesIn(open.get(), mayWrite);
}

NameKeys FolderNames::namesIn(int folderFd, bool mayWrite)
{
    const Mount mount = mountOf(folderFd);
    // Asked of the folder itself, each time: no name is written, none left by a killed run.
    if (const auto known = caseByKind(folderFd, mount.type))
        return *known ? caseBlindNames() : NameKeys();
    const Volume volume{mount.device, mount.id, mount.type, mount.source};
    {
        const std::lock_guard lock(m_mutex);
        const auto known = m_answers.find(volume);
        if (known != m_answers.end() && (known->second.sure || !mayWrite))
            return known->second.ignoresCase ? caseBlindNames() : NameKeys();
    }
    std::optional<bool> found;
    if (mayWrite)
        found = probeByWriting(folderFd);
    // On a FUSE drive a look at a name in another case leaves the kernel a second entry for
    // that file, which would make its name look taken for a while after a run renames it:
    // there the type decides.
    if (!found && mount.type.rfind("fuse", 0) != 0)
        found = probeByLooking(folderFd);
    const Answer answer{found ? *found : typeIgnoresCase(mount.type, mount.source),
                        found.has_value()};
    const std::lock_guard lock(m_mutex);
    ++m_lookups;
    Answer& kept = m_answers[volume];
    if (answer.sure || !kept.sure)
        kept = answer;
    return kept.ignoresCase ? caseBlindNames() : NameKeys();
}

int FolderNames::lookups() const
{
    const std::lock_guard lock(m_mutex);
    return m_lookups;
}

FolderNames& FolderNames::shared()
{
    static FolderNames names;
    return names;
}

NameKeys namesInFolder(const std::filesystem::path& folder, bool mayWrite)
{
    return FolderNames::shared().namesIn(folder, mayWrite);
}

} // namespace varnholt

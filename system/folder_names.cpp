// A folder's way of comparing names is told by its file system's type where the type tells,
// by the folder's casefold flag on the file systems that fold per folder, and otherwise by
// looking at names that are there, once per volume. Nothing is ever written to find out: a
// run then gets the answer its plan got, and a dry run shows what the run does. Never by
// inode numbers: a FUSE drive may give one file a new number for each spelling of its name.
#include "system/folder_names.h"

#include <cerrno>
#include <fstream>
#include <memory>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "names/case_folding.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

// How a type is judged: its rule, and what may overrule it.
struct TypeRule {
    std::string_view type;
    CaseRule rule;
    bool nocaseFolds = false; // the "nocase" mount option makes the client fold names
    bool sourceTells = false; // the FUSE program is unnamed: the source's first sector tells
};

// Types not in the table are judged by their names (CaseRule::Unknown), as are network shares
// (the server decides), NTFS in the kernel under the "ntfs" name (older kernels' driver folds
// names, newer ones keep them), HFS+, JFS (which a volume may be made to fold) and every FUSE
// program not named here (sshfs, rclone, lowntfs-3g with its ignore_case option).
constexpr TypeRule kTypes[] = {
    // FAT and exFAT fold names, in the kernel and through FUSE.
    {"vfat", CaseRule::Ignores},
    {"msdos", CaseRule::Ignores},
    {"exfat", CaseRule::Ignores},
    {"fuse.fusefat", CaseRule::Ignores},
    {"fuse.exfat", CaseRule::Ignores},
    {"fuse.exfat-fuse", CaseRule::Ignores},
    {"fuseblk.exfat", CaseRule::Ignores},
    {"fuseblk.exfat-fuse", CaseRule::Ignores},
    // NTFS keeps case as Linux mounts it: ntfs-3g gives it POSIX names ("x.txt" and "X.txt"
    // are two files), ntfs3 does so unless mounted with "nocase".
    {"fuse.ntfs-3g", CaseRule::Keeps},
    {"fuse.ntfs", CaseRule::Keeps},
    {"fuseblk.ntfs-3g", CaseRule::Keeps},
    {"fuseblk.ntfs", CaseRule::Keeps},
    {"ntfs3", CaseRule::Keeps, true},
    // Shares fold where the client is told to; elsewhere the server decides.
    {"cifs", CaseRule::Unknown, true},
    {"smb3", CaseRule::Unknown, true},
    {"smbfs", CaseRule::Unknown, true},
    // Linux file systems that can fold names do it per folder, marked by a flag.
    {"ext2", CaseRule::FolderFlag},
    {"ext3", CaseRule::FolderFlag},
    {"ext4", CaseRule::FolderFlag},
    {"f2fs", CaseRule::FolderFlag},
    {"tmpfs", CaseRule::FolderFlag},
    {"bcachefs", CaseRule::FolderFlag},
    // The others of the kernel always keep case.
    {"btrfs", CaseRule::Keeps},
    {"xfs", CaseRule::Keeps},
    {"zfs", CaseRule::Keeps},
    {"nilfs2", CaseRule::Keeps},
    {"reiserfs", CaseRule::Keeps},
    {"overlay", CaseRule::Keeps},
    // A FUSE drive mounted without a subtype: exfat-fuse and ntfs-3g on a device ("fuseblk")
    // or on an image file ("fuse").
    {"fuse", CaseRule::Unknown, false, true},
    {"fuseblk", CaseRule::Unknown, false, true},
};

bool hasOption(std::string_view options, std::string_view wanted)
{
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// What the first sector of a drive's source holds: exFAT or FAT fold names, NTFS keeps them.
// Only a regular file or a block device is read, never a device that an open could disturb.
CaseRule ruleOfBootSector(std::string_view source)
{
    const std::string path(source);
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 ||
        (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)))
        return CaseRule::Unknown;
    const UniqueFd device(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    char boot[90] = {};
    if (!device.valid() || ::pread(device.get(), boot, sizeof boot, 0) != sizeof boot)
        return CaseRule::Unknown;
    const std::string_view sector(boot, sizeof boot);
    const std::string_view oem = sector.substr(3, 8);
    if (oem == "NTFS    ")
        return CaseRule::Keeps;
    if (oem == "EXFAT   ")
        return CaseRule::Ignores;
    // FAT12 and FAT16 name themselves at 54, FAT32 at 82.
    if (sector.substr(54, 3) == "FAT" || sector.substr(82, 5) == "FAT32")
        return CaseRule::Ignores;
    return CaseRule::Unknown;
}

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

std::string asciiLowered(std::string_view name)
{
    std::string lowered(name);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

// Whether the folder carries the casefold flag; nothing where its flags cannot be read.
std::optional<bool> casefoldFlag(int folder)
{
    unsigned int flags = 0;
    if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0)
        return std::nullopt;
    return (flags & FS_CASEFOLD_FL) != 0;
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

// Names whose other spelling could not be looked at before a folder is given up.
constexpr int kLooksPerFolder = 16;
// Names whose other spelling is missing before the drive is taken to keep case: one could be
// a miss the kernel remembers from before the file was made (a network share's client keeps
// those for a second).
constexpr int kMissesToKeepCase = 2;

// What one folder's names tell. A name with letters is looked up with their case flipped:
// there, the drive ignores case, unless the listing holds that spelling too; missing, it keeps
// case (the look ends there, before the rest of a large folder is read). Two names of the
// listing that differ only in case tell that the drive keeps it, as no drive that ignores case
// holds both. Where the looks disagree, the drive counts as ignoring case: a run there asks
// rather than overwrites.
std::optional<bool> namesTell(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing), ::closedir);
    if (!entries) {
        ::close(listing);
        return std::nullopt;
    }
    std::unordered_map<std::string, std::string> byLowered;
    bool foundOtherSpelling = false;
    int misses = 0;
    int looks = 0;
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const auto [kept, inserted] = byLowered.emplace(asciiLowered(name), name);
        if (!inserted && kept->second != name)
            return false;
        const std::string flipped = flippedCase(name);
        if (foundOtherSpelling || flipped == name || looks == kLooksPerFolder)
            continue;
        ++looks;
        if (const auto there = entryThere(folder, flipped)) {
            if (*there)
                foundOtherSpelling = true;
            else if (++misses == kMissesToKeepCase)
                return false;
        }
    }
    if (foundOtherSpelling)
        return true;
    if (misses > 0)
        return false;
    return std::nullopt;
}

// Where an open folder lies: its mount and its own identity.
struct Place {
    std::uint64_t mount = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool byMountId = false;
};

std::optional<Place> placeOf(int folder)
{
    struct statx status {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_INO, &status) != 0)
        return std::nullopt;
    Place place;
    place.byMountId = (status.stx_mask & STATX_MNT_ID) != 0;
    place.mount = place.byMountId ? status.stx_mnt_id : 0;
    place.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    place.inode = status.stx_ino;
    return place;
}

bool sameMount(const Place& one, const Place& other)
{
    return one.device == other.device && (!one.byMountId || one.mount == other.mount);
}

// Folders above a folder that are looked at, at most: a deeper folder is rare, and its
// nearer folders have had their chance.
constexpr int kFoldersAbove = 32;

} // namespace

std::optional<bool> ignoresCaseByLooking(int folderFd)
{
    // The folders above come first, up to the top of the mount: their listings are small, and
    // they hold the folder's own name. A look at a name in another case leaves the kernel an
    // entry under that spelling, which on some drives (FUSE, network shares) outlives a
    // rename of the file for a second: looked at there, it is no name the run gives or meets.
    const std::optional<Place> start = placeOf(folderFd);
    if (start) {
        UniqueFd above(::openat(folderFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::uint64_t below = start->inode;
        for (int step = 0; step < kFoldersAbove && above.valid(); ++step) {
            const std::optional<Place> place = placeOf(above.get());
            // The top of the mount: ".." leads to another mount, or to itself at "/".
            if (!place || !sameMount(*place, *start) || place->inode == below)
                break;
            if (const auto told = namesTell(above.get()))
                return told;
            below = place->inode;
            above = UniqueFd(::openat(above.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
    }
    return namesTell(folderFd);
}

namespace {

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
    std::string options;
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
        if (typeEnd == std::string::npos)
            continue;
        const std::size_t sourceEnd = line.find(' ', typeEnd + 1);
        mount.type = line.substr(dash + 3, typeEnd - dash - 3);
        mount.source = unescaped(std::string_view(line).substr(
            typeEnd + 1,
            sourceEnd == std::string::npos ? std::string::npos : sourceEnd - typeEnd - 1));
        if (sourceEnd != std::string::npos)
            mount.options = line.substr(sourceEnd + 1);
        break;
    }
    return mount;
}

NameKeys keysFor(bool ignoresCase)
{
    return ignoresCase ? caseBlindNames() : NameKeys();
}

} // namespace

NameKeys caseBlindNames()
{
    return NameKeys(&foldedName);
}

CaseRule caseRuleOf(std::string_view type, std::string_view source, std::string_view options)
{
    for (const TypeRule& known : kTypes) {
        if (known.type != type)
            continue;
        if (known.nocaseFolds && hasOption(options, "nocase"))
            return CaseRule::Ignores;
        if (known.sourceTells)
            return ruleOfBootSector(source);
        return known.rule;
    }
    return CaseRule::Unknown;
}

NameKeys FolderNames::namesIn(const std::filesystem::path& folder)
{
    const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    // A folder that cannot be opened takes no name either: each entry fails on its own.
    if (!open.valid())
        return {};
    return namesIn(open.get());
}

NameKeys FolderNames::namesIn(int folderFd)
{
    const Mount mount = mountOf(folderFd);
    switch (caseRuleOf(mount.type, mount.source, mount.options)) {
    case CaseRule::Ignores:
        return caseBlindNames();
    case CaseRule::Keeps:
        return {};
    case CaseRule::FolderFlag:
        // Asked of the folder itself, each time: one folder of a volume may fold, the next not.
        if (const auto folds = casefoldFlag(folderFd))
            return keysFor(*folds);
        break;
    case CaseRule::Unknown:
        break;
    }
    const Volume volume{mount.device, mount.id, mount.type, mount.source};
    {
        const std::lock_guard lock(m_mutex);
        const auto known = m_ignoresCase.find(volume);
        if (known != m_ignoresCase.end())
            return keysFor(known->second);
    }
    const std::optional<bool> told = ignoresCaseByLooking(folderFd);
    const std::lock_guard lock(m_mutex);
    ++m_lookups;
    // Where no name tells (an empty volume, names of digits alone), the folder counts as one
    // that ignores case: then names that the drive might take for one are asked about rather
    // than overwritten, and no name that a case-blind drive would merge is taken for free.
    // That guess is not kept: once the volume holds a name to look at, it tells.
    if (!told)
        return caseBlindNames();
    m_ignoresCase.emplace(volume, *told);
    return keysFor(m_ignoresCase.at(volume));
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

NameKeys namesInFolder(const std::filesystem::path& folder)
{
    return FolderNames::shared().namesIn(folder);
}

} // namespace varnholt

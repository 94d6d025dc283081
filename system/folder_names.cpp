// A folder's way of comparing names is told by its file system's type where the type tells,
// by the folder's casefold flag on the file systems that fold per folder, and otherwise by
// looking at names that are there, once per volume. Nothing is ever written to find out: a
// run then gets the answer its plan got, and a dry run shows what the run does. Never by
// inode numbers: a FUSE drive may give one file a new number for each spelling of its name.
#include "system/folder_names.h"

#include <cerrno>
#include <unordered_map>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "names/case_folding.h"
#include "system/folder_entries.h"
#include "system/mount_table.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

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
    std::unordered_map<std::string, std::string> byLowered;
    bool foundOtherSpelling = false;
    bool keepsCase = false;
    int misses = 0;
    int looks = 0;
    const bool read = walkFolder(folder, [&](const FolderEntry& entry) {
        const std::string_view name = entry.name;
        const auto [kept, inserted] = byLowered.emplace(asciiLowered(name), name);
        if (!inserted && kept->second != name) {
            keepsCase = true;
            return false;
        }
        const std::string flipped = flippedCase(name);
        if (foundOtherSpelling || flipped == name || looks == kLooksPerFolder)
            return true;
        ++looks;
        if (const auto there = entryThere(folder, flipped)) {
            if (*there) {
                foundOtherSpelling = true;
            } else if (++misses == kMissesToKeepCase) {
                keepsCase = true;
                return false;
            }
        }
        return true;
    });
    if (!read)
        return std::nullopt;
    if (keepsCase)
        return false;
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

NameKeys keysFor(bool ignoresCase)
{
    return ignoresCase ? caseBlindNames() : NameKeys();
}

} // namespace

NameKeys caseBlindNames()
{
    return NameKeys(&foldedName);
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
    const MountEntry mount = mountOf(folderFd);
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

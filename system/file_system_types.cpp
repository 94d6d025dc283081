// The table of file system types, and the few facts that take more than a row: a FUSE
// drive whose program has no name in its type is told by its source's boot sector.
#include "system/file_system_types.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "system/mount_table.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

constexpr long kMsdosMagic = MSDOS_SUPER_MAGIC;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kFuseMagic = FUSE_SUPER_MAGIC;

// Types not in the table compare names as their names tell (CaseRule::Unknown), as do network
// shares (the server decides), NTFS in the kernel under the "ntfs" name (older kernels' driver
// folds names, newer ones keep them), HFS+, JFS (which a volume may be made to fold) and every
// FUSE program not named here (sshfs, rclone, lowntfs-3g with its ignore_case option).
constexpr FileSystemType kTypes[] = {
    // FAT and exFAT fold names, in the kernel and through FUSE, and know neither owners nor
    // hard links.
    {.name = "vfat", .magic = kMsdosMagic, .caseRule = CaseRule::Ignores, .canHoldTrash = false},
    {.name = "msdos", .magic = kMsdosMagic, .caseRule = CaseRule::Ignores, .canHoldTrash = false},
    {.name = "exfat", .magic = kExfatMagic, .caseRule = CaseRule::Ignores, .canHoldTrash = false},
    {.name = "fuse.fusefat",
     .caseRule = CaseRule::Ignores,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuse.fatfuse",
     .caseRule = CaseRule::Ignores,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuse.exfat",
     .caseRule = CaseRule::Ignores,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuse.exfat-fuse",
     .caseRule = CaseRule::Ignores,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuseblk.exfat",
     .caseRule = CaseRule::Ignores,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuseblk.exfat-fuse",
     .caseRule = CaseRule::Ignores,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
    // NTFS keeps case as Linux mounts it: ntfs-3g gives it POSIX names ("x.txt" and "X.txt"
    // are two files), ntfs3 does so unless mounted with "nocase".
    {.name = "fuse.ntfs-3g", .caseRule = CaseRule::Keeps, .keepsInodeNumbers = false, .fuse = true},
    {.name = "fuse.ntfs", .caseRule = CaseRule::Keeps, .keepsInodeNumbers = false, .fuse = true},
    {.name = "fuseblk.ntfs-3g",
     .caseRule = CaseRule::Keeps,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuseblk.ntfs", .caseRule = CaseRule::Keeps, .keepsInodeNumbers = false, .fuse = true},
    {.name = "ntfs3", .caseRule = CaseRule::Keeps, .nocaseFolds = true},
    // Shares fold where the client is told to; elsewhere the server decides.
    {.name = "cifs", .nocaseFolds = true},
    {.name = "smb3", .nocaseFolds = true},
    {.name = "smbfs", .nocaseFolds = true},
    // Linux file systems that can fold names do it per folder, marked by a flag.
    {.name = "ext2", .caseRule = CaseRule::FolderFlag},
    {.name = "ext3", .caseRule = CaseRule::FolderFlag},
    {.name = "ext4", .caseRule = CaseRule::FolderFlag},
    {.name = "f2fs", .caseRule = CaseRule::FolderFlag},
    {.name = "tmpfs", .caseRule = CaseRule::FolderFlag},
    {.name = "bcachefs", .caseRule = CaseRule::FolderFlag},
    // The others of the kernel always keep case.
    {.name = "btrfs", .caseRule = CaseRule::Keeps},
    {.name = "xfs", .caseRule = CaseRule::Keeps},
    {.name = "zfs", .caseRule = CaseRule::Keeps},
    {.name = "nilfs2", .caseRule = CaseRule::Keeps},
    {.name = "reiserfs", .caseRule = CaseRule::Keeps},
    {.name = "overlay", .caseRule = CaseRule::Keeps},
    // A FUSE drive mounted without a subtype: exfat-fuse and ntfs-3g on an image file
    // ("fuse") or on a device ("fuseblk"). On a device it counts as one without a trash,
    // whichever it is: NTFS there asks before it replaces a file, as exFAT must. statfs()
    // gives every FUSE drive the one number, which tells only what all of them share.
    {.name = "fuse",
     .magic = kFuseMagic,
     .bootSectorTells = true,
     .keepsInodeNumbers = false,
     .fuse = true},
    {.name = "fuseblk",
     .bootSectorTells = true,
     .canHoldTrash = false,
     .keepsInodeNumbers = false,
     .fuse = true},
};

// What is assumed of types the table does not hold.
constexpr FileSystemType kOther{};
constexpr FileSystemType kOtherFuse{.name = {}, .keepsInodeNumbers = false, .fuse = true};

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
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

} // namespace

const FileSystemType& fileSystemType(std::string_view name)
{
    for (const FileSystemType& known : kTypes) {
        if (known.name == name)
            return known;
    }
    if (startsWith(name, "fuse.") || startsWith(name, "fuseblk."))
        return kOtherFuse;
    return kOther;
}

const FileSystemType* fileSystemTypeByMagic(long magic)
{
    for (const FileSystemType& known : kTypes) {
        if (known.magic != 0 && known.magic == magic)
            return &known;
    }
    return nullptr;
}

CaseRule caseRuleOf(std::string_view type, std::string_view source, std::string_view options)
{
    const FileSystemType& known = fileSystemType(type);
    if (known.nocaseFolds && hasMountOption(options, "nocase"))
        return CaseRule::Ignores;
    if (known.bootSectorTells)
        return ruleOfBootSector(source);
    return known.caseRule;
}

namespace {

bool keepsInodesOn(const struct statfs& system)
{
    const FileSystemType* type = fileSystemTypeByMagic(static_cast<long>(system.f_type));
    return !type || type->keepsInodeNumbers;
}

} // namespace

bool keepsInodeNumbers(int folderFd)
{
    struct statfs system {};
    return ::fstatfs(folderFd, &system) != 0 || keepsInodesOn(system);
}

bool keepsInodeNumbersAt(const std::filesystem::path& path)
{
    struct statfs system {};
    return ::statfs(path.c_str(), &system) != 0 || keepsInodesOn(system);
}

bool onFuseDrive(int folderFd)
{
    struct statfs system {};
    if (::fstatfs(folderFd, &system) != 0)
        return false;
    const FileSystemType* type = fileSystemTypeByMagic(static_cast<long>(system.f_type));
    return type && type->fuse;
}

} // namespace varnholt

// The one table of what the program knows of file system types: how a type compares names,
// whether a volume of it can hold a desktop trash, and whether it keeps a file's inode
// number. The mount table names a mount's type ("vfat", "fuse.exfat-fuse"); statfs() tells
// a few of them by number alone, which the table carries where that number tells enough.
#pragma once

#include <filesystem>
#include <string_view>

namespace varnholt {

// What a file system's type tells of how it compares names.
enum class CaseRule {
    Ignores,    // always folds case: FAT, exFAT, a share mounted with "nocase"
    Keeps,      // names that differ in case are two names: most Linux file systems, NTFS
    FolderFlag, // folds in the folders that carry the casefold flag (ext4, f2fs, tmpfs)
    Unknown     // the type does not tell (network shares, most FUSE drives): names are looked at
};

struct FileSystemType {
    std::string_view name; // as /proc/self/mountinfo gives it
    long magic = 0;        // what statfs() gives, where that number alone tells these facts
    CaseRule caseRule = CaseRule::Unknown;
    bool nocaseFolds = false;     // the "nocase" mount option makes the client fold names
    bool bootSectorTells = false; // the FUSE program is unnamed: the source's first sector tells
    // A trash keeps a second name of each file and tells its owner's files apart by owners:
    // a volume without hard links or owners (FAT, exFAT) holds none.
    bool canHoldTrash = true;
    // A FUSE drive numbers a file anew under each name it is looked up by, and its folders
    // at every mount: there a file is known by its size and time instead.
    bool keepsInodeNumbers = true;
    // A drive through FUSE: a name looked up in another case may outlive a rename of its
    // file in the kernel for a second, where the drive ignores case.
    bool fuse = false;
};

// The row of a type as the mount table names it. A type the table does not hold gets a row
// of what is assumed of it: names looked at, a trash where one can be made, and inode
// numbers kept, except on FUSE drives ("fuse.sshfs", "fuseblk.anything").
const FileSystemType& fileSystemType(std::string_view name);

// The row of the type statfs() gives as `magic`, where that number alone tells the facts
// above (FAT, exFAT, every FUSE drive); nothing otherwise.
const FileSystemType* fileSystemTypeByMagic(long magic);

// How a type compares names, given its mount's source and super options: a FUSE drive
// without a subtype ("fuse", "fuseblk": exfat-fuse, ntfs-3g) is told by what its source
// holds, where the source can be read (an exFAT or FAT boot sector, or an NTFS one).
CaseRule caseRuleOf(std::string_view type, std::string_view source, std::string_view options);

// Whether the drive of an open folder, or of a path, keeps a file's inode number: false on
// a FUSE drive. True where the drive cannot be asked.
bool keepsInodeNumbers(int folderFd);
bool keepsInodeNumbersAt(const std::filesystem::path& path);

// Whether an open folder lies on a drive through FUSE; false where the drive cannot be asked.
bool onFuseDrive(int folderFd);

} // namespace varnholt

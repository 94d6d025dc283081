// What sets a FUSE drive (FAT and exFAT through fusefat or exfat-fuse, NTFS through ntfs-3g)
// apart from the kernel's own file systems, for the journal, the undo and the moves:
// - it numbers a file anew under each name it is looked up by, so its inode numbers do not
//   stay with a file: there a file is known by its size and time instead (that fact is a
//   column of the table of types, keepsInodeNumbers() in system/file_system_types.h);
// - where it ignores case, a look at a name in another case leaves the kernel a second
//   entry for the file that outlives a rename of it for a second or so: a name may then
//   look taken that the drive no longer holds (after a run's own look, or the look by which
//   system/folder_names.cpp judges a drive whose type does not tell). Its listing tells the
//   truth.
#pragma once

#include <filesystem>

namespace varnholt {

// Whether `name` in the open folder only looks taken: the folder is on a FUSE drive and
// its listing holds no name that the drive takes for this one.
bool onlyLooksTaken(int folderFd, const char* name);
bool onlyLooksTaken(const std::filesystem::path& path);

} // namespace varnholt

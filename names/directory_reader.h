// Reading a directory for the file lists: names and types only, no stat per file when
// the system tells the type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "convert/name_list.h"

namespace varnholt {

// The plain files of the directory and the symbolic links that lead to files, hidden
// ones included, as raw bytes, in no particular order. Throws FileError when the
// directory cannot be read.
std::vector<std::string> readFileNames(const std::filesystem::path& directory);
// The same names in one buffer, as a long file list keeps them.
NameList readFileNameList(const std::filesystem::path& directory);

// What the directory told of a file of the list, so that whoever moves it needs no look
// at it first.
struct FileEntry {
    enum class Kind {
        Plain,  // a regular file
        Link,   // a symbolic link that leads to a regular file
        Unknown // the file system did not tell; a look found a file
    };
    std::uint64_t inode = 0; // of the entry itself (the link, for a link)
    Kind kind = Kind::Plain;
};

// The same files as readFileNames, and what the directory told of each.
struct FileEntries {
    std::vector<std::string> names;
    std::vector<FileEntry> entries; // entries[i] is of names[i]
};
FileEntries readFileEntries(const std::filesystem::path& directory);

// Whether the path is one a file list shows: a plain file, or a link that leads to one.
bool isListedFile(const std::filesystem::path& path);

// The sub-folders of the directory (links to folders included), hidden ones included, raw
// bytes, unordered. Throws FileError when the directory cannot be read.
std::vector<std::string> readFolderNames(const std::filesystem::path& directory);

// One read of a directory for both of its lists, the files and the sub-folders, where a
// large folder would otherwise be read once for each.
struct FolderListing {
    std::filesystem::path directory;
    // As readFileNames, in natural order; shared by the lists that show them.
    std::shared_ptr<const NameList> files;
    // As readFolderNames.
    std::vector<std::string> folders;
};
// Throws FileError when the directory cannot be read.
FolderListing readFolderListing(const std::filesystem::path& directory);

} // namespace varnholt

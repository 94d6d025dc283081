// Reading a directory for the file lists: names and types only, no stat per file when
// the system tells the type.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnholt {

// The plain files of the directory and the symbolic links that lead to files, hidden
// ones included, as raw bytes, in no particular order. Throws FileError when the
// directory cannot be read.
std::vector<std::string> readFileNames(const std::filesystem::path& directory);

// The sub-folders of the directory (links to folders included), hidden ones included, raw
// bytes, unordered. Throws FileError when the directory cannot be read.
std::vector<std::string> readFolderNames(const std::filesystem::path& directory);

} // namespace varnholt

// Whether a folder holds a name, for plans of many files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace varnholt {

class FileServices;

// Whether the folder holds an entry of a given name, of any kind (hidden files, folders and
// links that lead nowhere included). The folder is read once, when this is called: a lookup
// per selected file would cost one system call each. Where the folder cannot be read, each
// name is looked up through the file services.
std::function<bool(const std::string&)> entryLookup(const std::filesystem::path& directory,
                                                    FileServices& files);

} // namespace varnholt

// Whether a folder holds a name, for plans of many files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "convert/name_keys.h"

namespace varnholt {

class FileServices;

// Whether the folder holds an entry of a given name, of any kind (hidden files, folders and
// links that lead nowhere included). The folder is read once, when this is called: a lookup
// per selected file would cost one system call each. Names are compared by the folder's
// keys: a folder that ignores case holds "IMG_1.jpg" when asked for "img_1.jpg". Where the
// folder cannot be read, each name is looked up through the file services (and the drive
// compares as it does). Names, as keys, that `known` holds are left out of what is kept:
// the caller answers for those itself.
std::function<bool(const std::string&)>
entryLookup(const std::filesystem::path& directory, FileServices& files, const NameKeys& keys = {},
            const std::function<bool(std::string_view)>& known = {});

} // namespace varnholt

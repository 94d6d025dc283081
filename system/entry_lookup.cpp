#include "system/entry_lookup.h"

#include <exception>
#include <memory>
#include <unordered_set>

#include <dirent.h>

#include "convert/file_services.h"

namespace varnholt {

std::function<bool(const std::string&)> entryLookup(const std::filesystem::path& directory,
                                                    FileServices& files, const NameKeys& keys)
{
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(directory.c_str()), ::closedir);
    if (!folder) {
        return [directory, &files](const std::string& name) {
            try {
                return files.entryAt(directory / name) != EntryKind::None;
            } catch (const std::exception&) {
                // Unknown counts as taken: the row then asks the user to look.
                return true;
            }
        };
    }
    auto names = std::make_shared<std::unordered_set<std::string>>();
    if (!keys.ignoresCase()) {
        while (const dirent* entry = ::readdir(folder.get()))
            names->emplace(entry->d_name);
        return [names](const std::string& name) { return names->count(name) > 0; };
    }
    while (const dirent* entry = ::readdir(folder.get()))
        names->emplace(keys.key(entry->d_name));
    return [names, keys](const std::string& name) { return names->count(keys.key(name)) > 0; };
}

} // namespace varnholt

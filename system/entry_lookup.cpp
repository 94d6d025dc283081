#include "system/entry_lookup.h"

#include <exception>
#include <memory>

#include <dirent.h>

#include "convert/file_services.h"
#include "convert/name_table.h"

namespace varnholt {

std::function<bool(const std::string&)>
entryLookup(const std::filesystem::path& directory, FileServices& files, const NameKeys& keys,
            const std::function<bool(std::string_view)>& known)
{
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(directory.c_str()), ::closedir);
    if (!folder) {
        return [directory, &files](const std::string& name) {
            try {
                return files.entryAt(EntryPath(directory, name)) != EntryKind::None;
            } catch (const std::exception&) {
                // Unknown counts as taken: the row then asks the user to look.
                return true;
            }
        };
    }
    // A folder of a million names is held in a few tens of megabytes, not a node each.
    auto names = std::make_shared<NameTable>();
    const auto keep = [&](std::string_view key) {
        if (!known || !known(key))
            names->insert(key, 0);
    };
    if (!keys.ignoresCase()) {
        while (const dirent* entry = ::readdir(folder.get()))
            keep(entry->d_name);
        return [names](const std::string& name) { return names->contains(name); };
    }
    while (const dirent* entry = ::readdir(folder.get()))
        keep(keys.key(entry->d_name));
    return [names, keys](const std::string& name) { return names->contains(keys.key(name)); };
}

} // namespace varnholt

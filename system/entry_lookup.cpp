#include "system/entry_lookup.h"

#include <exception>
#include <memory>

#include "convert/file_services.h"
#include "convert/name_table.h"
#include "system/folder_entries.h"

namespace varnholt {

std::function<bool(const std::string&)>
entryLookup(const std::filesystem::path& directory, FileServices& files, const NameKeys& keys,
            const std::function<bool(std::string_view)>& known)
{
    // A folder of a million names is held in a few tens of megabytes, not a node each.
    auto names = std::make_shared<NameTable>();
    const auto keep = [&](std::string_view key) {
        if (!known || !known(key))
            names->insert(key, 0);
    };
    const bool ignoresCase = keys.ignoresCase();
    const bool read = walkFolderAt(directory.c_str(), [&](const FolderEntry& entry) {
        keep(ignoresCase ? std::string_view(keys.key(entry.name)) : entry.name);
        return true;
    });
    if (!read) {
        return [directory, &files](const std::string& name) {
            try {
                return files.entryAt(EntryPath(directory, name)) != EntryKind::None;
            } catch (const std::exception&) {
                // Unknown counts as taken: the row then asks the user to look.
                return true;
            }
        };
    }
    // Every folder holds these two, though a walk leaves them out.
    for (const std::string_view dots : {std::string_view("."), std::string_view("..")})
        keep(ignoresCase ? std::string_view(keys.key(dots)) : dots);
    if (!ignoresCase)
        return [names](const std::string& name) { return names->contains(name); };
    return [names, keys](const std::string& name) { return names->contains(keys.key(name)); };
}

} // namespace varnholt

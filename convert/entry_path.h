// A file as a run names it: a folder and a name in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varnholt {

// A run names two files for every entry, always in the same two folders, and most of those
// names are only ever handed to a system call next to the folder's open handle. So the
// folder and the name are kept apart, and the whole path is put together only when
// something asks for it: a message, or a look at the file by its path.
//
// Any path converts to one, split at its last separator; it keeps the path exactly as it
// was given. A path that names no file in a folder ("dir/", "") stays whole: no folder,
// no name.
class EntryPath {
public:
    EntryPath() = default;
    EntryPath(const std::filesystem::path& path); // NOLINT(google-explicit-constructor)
    EntryPath(const std::filesystem::path& directory, std::string_view name);

    // Another file of the same folder.
    void setName(std::string_view name);
    EntryPath withName(std::string_view name) const;

    // The folder as given, without trailing separators ("/" stays); empty when the path
    // has no folder part, or stayed whole.
    const std::string& directory() const { return m_directory; }
    // Empty when the path stayed whole.
    const std::string& name() const { return m_name; }

    // The whole path: the one given, or the folder and the name joined by one separator.
    const std::filesystem::path& path() const;

    bool empty() const { return m_name.empty() && path().empty(); }

    // A folder's path as an EntryPath keeps it: without trailing separators.
    static std::string directoryText(const std::filesystem::path& directory);

private:
    std::string m_directory;
    std::string m_name;
    mutable std::filesystem::path m_path;
    mutable bool m_pathMade = false;
};

} // namespace varnholt

// What an undo knows of the folders it works in: each folder's drive is looked at once,
// not at every file.
#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>

#include "convert/name_keys.h"
#include "system/file_identity.h"
#include "system/file_system_types.h"
#include "system/folder_entries.h"
#include "system/folder_names.h"

namespace varnholt {

// What is at a path: the file, or nothing. A name that cannot be looked at counts as taken,
// so that an undo never puts a file there.
struct Look {
    std::optional<FileIdentity> identity;
    bool taken = false;
};

// What an undo knows of the folders it works in, each looked at once: whether the drive
// keeps a file's inode number (FUSE drives do not), and, on a FUSE drive that ignores case,
// its listing, read once and kept up to date by the undo's own changes. There a name looked
// up in another case may look taken for a while after the file left it.
class FolderLooks {
public:
    Look lookAt(const std::filesystem::path& path)
    {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return {std::nullopt, errno != ENOENT && errno != ENOTDIR};
        Folder& folder = folderOf(path.native());
        if (folder.caseBlindFuse && !listed(folder, path.filename().native()))
            return {std::nullopt, false};
        return {FileIdentity::of(status, folder.stableInodes), true};
    }

    bool stableInodes(const std::filesystem::path& path)
    {
        return folderOf(path.native()).stableInodes;
    }

    // The undo's own changes, so that a listing read before them stays true.
    void arrived(const std::filesystem::path& path) { note(path, true); }
    void left(const std::filesystem::path& path) { note(path, false); }

private:
    struct Folder {
        bool stableInodes = true;
        bool caseBlindFuse = false;
        bool read = false;
        std::filesystem::path path;
        NameKeys keys;
        std::unordered_set<std::string> names; // by key
    };

    // The folder a path lies in: most looks are in the folder looked at last.
    Folder& folderOf(const std::string& file)
    {
        const auto slash = file.rfind('/');
        const std::string_view parent(file.data(), slash == std::string::npos ? 0
                                                   : slash == 0               ? 1
                                                                              : slash);
        if (m_last && parent == m_lastPath)
            return *m_last;
        m_lastPath = parent;
        m_last = &folderAt(std::filesystem::path(m_lastPath));
        return *m_last;
    }

    Folder& folderAt(const std::filesystem::path& path)
    {
        const auto found = m_folders.find(path.native());
        if (found != m_folders.end())
            return found->second;
        Folder folder;
        folder.path = path;
        // A FUSE drive: no drive of the kernel's own numbers files anew.
        if (!keepsInodeNumbersAt(path)) {
            folder.stableInodes = false;
            folder.keys = namesInFolder(path);
            folder.caseBlindFuse = folder.keys.ignoresCase();
        }
        return m_folders.emplace(path.native(), std::move(folder)).first->second;
    }

    bool listed(Folder& folder, const std::string& name)
    {
        if (!folder.read) {
            folder.read = true;
            readListing(folder);
        }
        return folder.names.count(folder.keys.key(name)) > 0;
    }

    static void readListing(Folder& folder)
    {
        walkFolderAt(folder.path.c_str(), [&folder](const FolderEntry& entry) {
            folder.names.insert(folder.keys.key(entry.name));
            return true;
        });
    }

    void note(const std::filesystem::path& path, bool there)
    {
        Folder& folder = folderOf(path.native());
        if (!folder.read)
            return;
        const std::string key = folder.keys.key(path.filename().native());
        if (there)
            folder.names.insert(key);
        else
            folder.names.erase(key);
    }

    // Folders stay where the map put them: elements of an unordered map never move.
    std::unordered_map<std::string, Folder> m_folders;
    std::string m_lastPath;
    Folder* m_last = nullptr;
};

} // namespace varnholt

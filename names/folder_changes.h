// What other programs change in one folder, as the kernel tells it (inotify): the names
// that came or went, without reading the folder again. A list that shows the folder
// applies them to itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnholt {

class FolderChanges {
public:
    FolderChanges() = default;
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Watches the folder from now on, and no other; false when it cannot be watched (the
    // list then changes only when it is read again).
    bool watch(const std::filesystem::path& folder);
    void stop();

    // The descriptor to wait on for changes; -1 when nothing is watched.
    int descriptor() const { return m_fd; }

    struct Batch {
        // The names that came or went (created, deleted, moved in or out), each once: the
        // list looks at the folder to know which, since a name may do both in one batch.
        std::vector<std::string> names;
        // Too many changes for the kernel to keep, or the folder itself went: only a new
        // read tells what the folder holds now.
        bool readAgain = false;
    };
    // The changes waiting now, without blocking.
    Batch take();

private:
    int m_fd = -1;
};

} // namespace varnholt

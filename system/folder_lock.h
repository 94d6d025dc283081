// One run per folder at a time. A run, or an undo, holds its folders for as long as it
// lasts, so that two runs in one folder cannot move each other's files aside: the second is
// refused before it changes anything, and told which run holds the folder.
//
// A folder is held through a lock file in the user's state folder, named by the folder's
// device and inode, so that every spelling of its path and every link to it meet at one
// lock. The lock is an flock() on that file, which the window's runs and varnholt-batch's
// both take and which the kernel lets go of when its holder dies, however it dies. Its
// holder writes who it is into the file, for the run that is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "system/unique_fd.h"

namespace varnholt {

// The run that holds a folder, as it wrote itself into the lock file.
struct FolderHolder {
    std::string program; // "Varnholt" (the window) or "varnholt-batch"; empty when unknown
    long pid = 0;
    std::int64_t started = 0; // nanoseconds since the epoch
};

// The folders a run holds; nothing once it goes, or when it was refused.
class FolderHold {
public:
    FolderHold() = default;
    FolderHold(FolderHold&&) noexcept = default;
    FolderHold& operator=(FolderHold&& other) noexcept;
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    // Another run holds one of the folders: the message that tells the user so, naming that
    // run. Nothing is held then.
    bool refused() const { return !m_refusal.empty(); }
    const std::string& refusal() const { return m_refusal; }
    const FolderHolder& holder() const { return m_holder; }

    // Whether this holds `source` and `target`, however they are spelt.
    bool holds(const std::filesystem::path& source, const std::filesystem::path& target) const;

private:
    friend class FolderLocks;
    struct Lock {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::filesystem::path file;
        UniqueFd fd;
    };
    void release();

    std::vector<Lock> m_locks;
    std::string m_refusal;
    FolderHolder m_holder; // the holder that refused this, or this hold's own
};

// The folder of lock files.
class FolderLocks {
public:
    // Locks are taken in `folder`; none at all when it is empty.
    explicit FolderLocks(std::filesystem::path folder);
    // "locks" in the journal folder; empty for a user without a home, whose runs, like
    // their journals, go on without.
    static std::filesystem::path standard();

    // Holds `source` and `target` (one lock when they are the same folder) for `program`,
    // taken in the order of their device and inode, so that two runs over the same two
    // folders never each hold one of them. Refused, holding nothing, when another run holds
    // either. A folder that cannot be looked at, or whose lock file cannot be made, is not
    // held: the run then meets the folder's trouble itself.
    FolderHold hold(const std::filesystem::path& source, const std::filesystem::path& target,
                    std::string_view program) const;

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

} // namespace varnholt

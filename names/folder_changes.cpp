/*
 * Turns the inotify events of one folder into a batch of changed names. watch() opens a fresh
 * descriptor, take() empties its queue, and m_fd, -1 while nothing is watched, ties them together.
 */
#include "names/folder_changes.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_set>

#include <sys/inotify.h>
#include <unistd.h>

namespace varnholt {

namespace {

// Writes to a file's contents are not asked for; IN_ONLYDIR makes the watch fail on a path that is
// no directory.
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderChanges::~FolderChanges()
{
    stop();
}

bool FolderChanges::watch(const std::filesystem::path& folder)
{
    stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (::inotify_add_watch(m_fd, folder.c_str(), kWatched) < 0) {
        // Resets m_fd, so descriptor() gives -1 after a failed watch.
        stop();
        return false;
    }
    return true;
}

void FolderChanges::stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

FolderChanges::Batch FolderChanges::take()
{
    Batch batch;
    if (m_fd < 0)
        return batch;
    std::unordered_set<std::string> seen;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        // With IN_NONBLOCK an empty queue makes read fail instead of wait, which ends the loop.
        if (length <= 0)
            break;
        for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            // len counts the name's padding zeros too, so this lands on the next event.
            at += sizeof event + event.len;
            if (event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                batch.readAgain = true;
                continue;
            }
            if (event.len == 0 || (event.mask & IN_ISDIR))
                continue;
            // A name created and then deleted is listed once, where it first appeared.
            if (seen.insert(name).second)
                batch.names.emplace_back(name);
        }
    }
    return batch;
}

} // namespace varnholt

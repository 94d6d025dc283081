// A file written only at its end, through a shared memory map: what is copied into the map
// is in the system's hands at once, so it outlives a killed program without a system call
// per write. The run journal keeps its records in one (system/journal_writer.cpp).
//
// The file grows by doubling, its blocks reserved before they are mapped; the pages about
// to be written are prepared a stretch ahead; a thread of its own flushes what was written
// once a period, so the writer never waits for the disk; closing cuts the file to what was
// written.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "system/periodic_task.h"
#include "system/unique_fd.h"

namespace varnholt {

class MappedAppendFile {
public:
    MappedAppendFile() = default;
    ~MappedAppendFile();
    MappedAppendFile(const MappedAppendFile&) = delete;
    MappedAppendFile& operator=(const MappedAppendFile&) = delete;

    // Makes `path`, which must not be there yet, holds an exclusive lock on it for as long as
    // it is open (so that a reader elsewhere can tell it is still being written), and maps
    // room for `room` bytes. False where any of that fails; the file may be left, empty.
    bool create(const std::filesystem::path& path, std::size_t room);
    bool isOpen() const { return m_map != nullptr; }

    // Puts the bytes at the end. False where the file cannot grow to take them: it is closed
    // then, with what was written before.
    bool append(std::string_view bytes)
    {
        if (!m_map)
            return false;
        if (m_used + bytes.size() > m_capacity && !grow(bytes.size())) {
            close();
            return false;
        }
        if (m_used + bytes.size() > m_prepared)
            prepareFor(m_used + bytes.size());
        std::memcpy(m_map + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
        m_written.store(m_used, std::memory_order_release);
        return true;
    }

    // What was written, to be written over in place: `offset` and the bytes from it must
    // lie within size().
    char* writtenAt(std::size_t offset) { return m_map + offset; }
    std::size_t size() const { return m_used; }

    // To the disk now, on the writer's thread.
    void flush();
    // From now on, also every `period` on a thread of its own, until the file is closed.
    void flushEvery(std::chrono::milliseconds period);

    // Stops the flushing, writes what is there to the disk, and cuts the file to it.
    void close();

private:
    bool grow(std::size_t needed);
    void prepareFor(std::size_t end);

    UniqueFd m_fd;
    char* m_map = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_prepared = 0; // the map's first bytes that are ready to be written
    // The map is swapped or flushed only under m_mapLock; the flushing thread knows of the
    // bytes written only through m_written.
    std::mutex m_mapLock;
    std::atomic<std::size_t> m_written = 0;
    std::unique_ptr<PeriodicTask> m_flusher;
};

} // namespace varnholt

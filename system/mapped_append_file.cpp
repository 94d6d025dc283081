// The mapped file's growth, its flushes and its end.
#include "system/mapped_append_file.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace varnholt {

MappedAppendFile::~MappedAppendFile()
{
    close();
}

bool MappedAppendFile::create(const std::filesystem::path& path, std::size_t room)
{
    close();
    m_fd = UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!m_fd.valid() || ::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0 || !grow(room)) {
        m_fd = UniqueFd();
        return false;
    }
    return true;
}

bool MappedAppendFile::grow(std::size_t needed)
{
    std::size_t capacity = std::max({m_capacity * 2, needed, std::size_t{4096}});
    while (capacity < m_used + needed)
        capacity *= 2;
    // Blocks reserved now cannot run out later, when a write into the map could not fail
    // gracefully: on a full file system a write into a page without a block kills the
    // program. So no file rather than one without its blocks; the C library reserves them
    // by writing where the file system cannot reserve them itself.
    if (::posix_fallocate(m_fd.get(), 0, static_cast<off_t>(capacity)) != 0)
        return false;
    void* map = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd.get(), 0);
    if (map == MAP_FAILED)
        return false;
    const std::lock_guard lock(m_mapLock);
    if (m_map)
        ::munmap(m_map, m_capacity);
    m_map = static_cast<char*>(map);
    m_capacity = capacity;
    static const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_prepared = m_used / pageSize * pageSize;
    return true;
}

// The pages the next bytes go to are made writable a stretch at a time, in one call, not
// one fault each: the journal writes a record for every file. Only pages about to be
// written are prepared, as each costs memory. Older systems refuse, and fault as before.
void MappedAppendFile::prepareFor(std::size_t end)
{
    constexpr std::size_t kStretch = std::size_t{256} << 10;
    if (end <= m_prepared)
        return;
    const std::size_t length = std::min(kStretch, m_capacity - m_prepared);
    ::madvise(m_map + m_prepared, length, MADV_POPULATE_WRITE);
    m_prepared += length;
}

// On the writer's thread and on the flushing thread.
void MappedAppendFile::flush()
{
    const std::lock_guard lock(m_mapLock);
    if (m_map)
        ::msync(m_map, m_written.load(std::memory_order_acquire), MS_SYNC);
}

void MappedAppendFile::flushEvery(std::chrono::milliseconds period)
{
    m_flusher = std::make_unique<PeriodicTask>(period, [this] { flush(); });
}

void MappedAppendFile::close()
{
    // Stopped first: the map goes away below.
    m_flusher.reset();
    if (m_map) {
        flush();
        ::munmap(m_map, m_capacity);
        m_map = nullptr;
        if (::ftruncate(m_fd.get(), static_cast<off_t>(m_used)) == 0)
            ::fdatasync(m_fd.get());
    }
    m_fd = UniqueFd();
    m_capacity = 0;
    m_used = 0;
    m_prepared = 0;
    m_written.store(0, std::memory_order_relaxed);
}

} // namespace varnholt

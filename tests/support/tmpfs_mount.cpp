/*
 * Mounts a tmpfs for the lifetime of an object and can fill a file system up; a refused mount is
 * no exception but a state, which mounted() and skipReason() report.
 */
#include "support/tmpfs_mount.h"

#include <cerrno>
#include <cstring>

#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace varnholt::test {

TmpfsMount::TmpfsMount(const std::filesystem::path& where, const std::string& options,
                       unsigned long flags)
    : m_where(where), m_options(options)
{
    std::filesystem::create_directories(where);
    if (::mount("tmpfs", where.c_str(), "tmpfs", flags, options.c_str()) == 0)
        m_mounted = true;
    else
        m_error = errno;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH unmounts even while files there are still open.
    if (m_mounted)
        ::umount2(m_where.c_str(), MNT_DETACH);
}

QByteArray TmpfsMount::skipReason() const
{
    return QByteArray("cannot mount a tmpfs here (needs root): ") + std::strerror(m_error);
}

bool TmpfsMount::remountReadOnly()
{
    return ::mount("tmpfs", m_where.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, m_options.c_str()) ==
           0;
}

void fillUp(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, 'x');
    // A short write still counts as progress; the loop ends when write() fails, as with ENOSPC on
    // a full file system.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

} // namespace varnholt::test

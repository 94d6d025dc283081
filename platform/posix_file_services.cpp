// The file work of a run on POSIX: every copy goes through a temporary file in the target's
// file system that is given the target's name only when complete, so a target is never half-written
// or deleted before its replacement is complete, and a failure leaves nothing behind under any
// name.
#include "platform/posix_file_services.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 20;
constexpr std::size_t kSmallestBuffer = std::size_t{64} << 10;

[[noreturn]] void fail(int error, const fs::path& path)
{
    throw FileError::fromErrno(error, path);
}

// The temporary file a copy writes; removed again unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target)
    {
        fs::path directory = target.parent_path();
        if (directory.empty())
            directory = ".";
        m_path = (directory / ".varnholt-XXXXXX").native();
        m_fd = UniqueFd(::mkostemp(m_path.data(), O_CLOEXEC));
        if (!m_fd.valid())
            fail(errno, target);
    }

    ~TemporaryFile()
    {
        if (m_placed)
            return;
        m_fd.close();
        ::unlink(m_path.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd.get(); }
    const char* path() const { return m_path.c_str(); }
    int close() { return m_fd.close(); }
    void placed() { m_placed = true; }

private:
    std::string m_path;
    UniqueFd m_fd;
    bool m_placed = false;
};

int renameNoReplace(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

bool noReplaceUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// Gives the finished temporary file the target's name unless that name is taken. Returns 0
// or an errno value.
int placeWithoutReplace(TemporaryFile& temporary, const fs::path& target)
{
    int error = renameNoReplace(temporary.path(), target.c_str());
    if (error == 0) {
        temporary.placed();
        return 0;
    }
    if (!noReplaceUnsupported(error))
        return error;

    // A file system without the no-replace rename: a hard link refuses a taken name as well.
    if (::link(temporary.path(), target.c_str()) == 0) {
        ::unlink(temporary.path());
        temporary.placed();
        return 0;
    }
    error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS)
        return error;

    // No hard links either (FAT): check the name, then a plain rename.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (::rename(temporary.path(), target.c_str()) != 0)
        return errno;
    temporary.placed();
    return 0;
}

void writeAll(int fd, const char* data, std::size_t size, const fs::path& target)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, target);
        }
        if (written == 0)
            fail(ENOSPC, target);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Which of the two paths a refused rename is about, for the message the user reads.
const fs::path& renameCulprit(int error, const fs::path& source, const fs::path& target)
{
    struct stat status {};
    switch (error) {
    case ENOENT:
        return ::lstat(source.c_str(), &status) != 0 ? source : target;
    case EACCES:
    case EPERM: {
        fs::path directory = target.parent_path();
        if (directory.empty())
            directory = ".";
        return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? source
                                                                                      : target;
    }
    default:
        return target;
    }
}

// Mode and time are best effort: a USB stick's file system refuses them.
void copyModeAndTime(int fd, const struct stat& status)
{
    ::fchmod(fd, status.st_mode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    ::futimens(fd, times);
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

EntryKind PosixFileServices::entryAt(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
    if (errno == ENOENT || errno == ENOTDIR)
        return EntryKind::None;
    fail(errno, path);
}

bool PosixFileServices::sameFile(const fs::path& a, const fs::path& b)
{
    if (a == b)
        return true;
    struct stat first {};
    struct stat second {};
    if (::lstat(a.c_str(), &first) != 0 || ::lstat(b.c_str(), &second) != 0)
        return false;
    return sameInode(first, second);
}

void PosixFileServices::copy(const fs::path& source, const fs::path& target, bool replace)
{
    // Non-blocking only so that a FIFO put in the file's place cannot hang the open.
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in.valid())
        fail(errno, source);
    struct stat status {};
    if (::fstat(in.get(), &status) != 0)
        fail(errno, source);
    if (S_ISDIR(status.st_mode))
        fail(EISDIR, source);
    if (!S_ISREG(status.st_mode))
        fail(ENOTSUP, source);
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    if (!replace && copyToNewName(in.get(), status, source, target))
        return;

    TemporaryFile temporary(target);
    copyContents(in.get(), temporary.fd(), status, source, target);
    copyModeAndTime(temporary.fd(), status);

    if (replace && ::fsync(temporary.fd()) != 0 && errno != EINVAL)
        fail(errno, target);
    if (const int error = temporary.close())
        fail(error, target);

    if (replace) {
        if (::rename(temporary.path(), target.c_str()) != 0)
            fail(errno, target);
        temporary.placed();
        return;
    }
    if (const int error = placeWithoutReplace(temporary, target))
        fail(error, target);
}

void PosixFileServices::copyContents(int in, int out, const struct stat& status,
                                     const fs::path& source, const fs::path& target)
{
    // Small files get a small buffer: most renamed files are small and many.
    const auto expected = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1;
    const std::size_t bufferSize = std::clamp(expected, kSmallestBuffer, kChunkSize);
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    bool firstChunk = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), bufferSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, source);
        }
        if (got == 0)
            break;
        if (!firstChunk && m_onChunk)
            m_onChunk();
        firstChunk = false;
        writeAll(out, buffer.get(), static_cast<std::size_t>(got), target);
    }
}

// A copy to a name that is free, written into an anonymous file of the target's file
// system and linked in under the name once complete: a failure or a crash leaves nothing
// behind, and a name taken meanwhile is refused. False when the file system has no
// anonymous files (the caller then uses a named temporary file).
bool PosixFileServices::copyToNewName(int in, const struct stat& status, const fs::path& source,
                                      const fs::path& target)
{
    fs::path directory = target.parent_path();
    if (directory.empty())
        directory = ".";
    UniqueFd out(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!out.valid()) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false;
        fail(errno, target);
    }
    copyContents(in, out.get(), status, source, target);
    copyModeAndTime(out.get(), status);
    const std::string self = "/proc/self/fd/" + std::to_string(out.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int error = errno;
    if ((error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) || error == EPERM ||
        error == EOPNOTSUPP) {
        // No /proc to name the file by, or no links here: start again with a named file.
        if (::lseek(in, 0, SEEK_SET) == 0)
            return false;
        fail(errno, source);
    }
    fail(error, target);
}

void PosixFileServices::move(const fs::path& source, const fs::path& target, bool replace)
{
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0)
        fail(errno, source);
    if (S_ISDIR(status.st_mode))
        fail(EISDIR, source);

    if (!S_ISLNK(status.st_mode)) {
        if (replace) {
            // rename() between two names of one file does nothing: drop the source's name.
            struct stat existing {};
            if (::lstat(target.c_str(), &existing) == 0 && sameInode(status, existing)) {
                remove(source);
                return;
            }
        }
        const int error = replace ? (::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno)
                                  : renameNoReplace(source.c_str(), target.c_str());
        if (error == 0)
            return;
        if (error != EXDEV && !(!replace && noReplaceUnsupported(error)))
            fail(error, renameCulprit(error, source, target));
    }

    // Another file system, or a link whose file is what the user sees: copy, then delete.
    copy(source, target, replace);
    remove(source);
}

void PosixFileServices::remove(const fs::path& path)
{
    if (::unlink(path.c_str()) != 0)
        fail(errno, path);
}

} // namespace varnholt

// What the tests of the file services share: file facts read back, patterned contents,
// system calls that record (and can fail) the calls that decide durability, and an
// observer that counts a long copy's chunks.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <QtGlobal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "system/system_calls.h"

namespace varnholt::test {

namespace fs = std::filesystem;

inline struct stat statOf(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot stat " + path.string());
    return status;
}

inline std::string systemText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// Bytes of every value, so that a copy that stops at a NUL or drops a block shows.
inline std::string patternedBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

inline void setModificationTime(const fs::path& path, time_t seconds, long nanoseconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set the time of " + path.string());
}

using Names = std::vector<std::string>;

// Records the calls that decide durability, naming files and folders apart; can make one
// kind of call fail.
class RecordingCalls : public SystemCalls {
public:
    std::vector<std::string> log;
    std::string failing; // "fsync file", "fsync folder" or "close"

    int fsync(int fd) override
    {
        struct stat status {};
        ::fstat(fd, &status);
        return record(S_ISDIR(status.st_mode) ? "fsync folder" : "fsync file",
                      [&] { return SystemCalls::fsync(fd); });
    }
    int close(int fd) override
    {
        const int result = SystemCalls::close(fd);
        return record("close", [&] { return result; });
    }
    int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
               int flags) override
    {
        return record("link " + fs::path(to).filename().string(), [&] {
            return SystemCalls::linkat(fromDirectory, from, toDirectory, to, flags);
        });
    }
    int unlinkat(int directory, const char* name, int flags) override
    {
        return record("unlink " + fs::path(name).filename().string(),
                      [&] { return SystemCalls::unlinkat(directory, name, flags); });
    }

    qsizetype indexOf(const std::string& call) const
    {
        const auto found = std::find(log.begin(), log.end(), call);
        return found == log.end() ? -1 : found - log.begin();
    }

private:
    template <typename Call> int record(const std::string& what, Call call)
    {
        log.push_back(what);
        const int result = call();
        if (what == failing) {
            errno = EIO;
            return -1;
        }
        return result;
    }
};

// Sets or clears the immutable flag of a file; false where the file system or the user's
// rights do not allow it.
inline bool setImmutable(const fs::path& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Several chunks of a long copy and a bit.
constexpr qsizetype kSeveralChunks = (qsizetype{5} << 20) + 17;

struct CountingObserver : CopyObserver {
    void bytesCopied(std::uint64_t done, std::uint64_t) override
    {
        ++calls;
        lastDone = done;
    }
    int calls = 0;
    std::uint64_t lastDone = 0;
};

} // namespace varnholt::test

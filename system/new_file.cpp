// The copy's file while it is written: with O_TMPFILE it has no name until it is complete,
// so neither a failure nor a crash leaves a partial file behind; where the file system has
// no unnamed files it is written under a hidden temporary name, recorded in the journal
// before its data, and removed unless it was placed.
#include "system/new_file.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/posix_errors.h"
#include "system/recorded_step.h"

namespace varnholt {

namespace fs = std::filesystem;
using namespace posix;

namespace {

// An unnamed file is linked in through its /proc entry; without /proc it could never get a
// name.
bool unnamedFilesWork()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

} // namespace

NewFile::NewFile(SystemCalls& calls, PosixFileServices::Place target, const EntryPath& targetPath,
                 RecordedStep& step)
    : m_calls(calls), m_target(target), m_targetEntry(targetPath), m_targetPath(targetPath.path()),
      m_step(step)
{
    if (unnamedFilesWork()) {
        const std::string directory =
            target.directory == AT_FDCWD ? parentOf(m_targetPath).native() : ".";
        m_fd = UniqueFd(
            ::openat(target.directory, directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (m_fd.valid())
            return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail(errno, m_targetPath);
    }
    createNamed();
}

NewFile::~NewFile()
{
    if (m_fd.valid())
        m_calls.close(m_fd.release());
    if (!m_temporaryName.empty())
        m_calls.unlinkat(m_target.directory, pathInDirectory().c_str(), 0);
}

void NewFile::flush()
{
    // A file system without fsync (EINVAL) has nothing more to write.
    if (m_calls.fsync(m_fd.get()) != 0 && errno != EINVAL)
        fail(errno, m_targetPath);
}

void NewFile::renameOverTarget()
{
    nameTemporarily();
    close();
    if (::renameat(m_target.directory, pathInDirectory().c_str(), m_target.directory,
                   m_target.name) != 0)
        fail(errno, m_targetPath);
    m_temporaryName.clear();
}

Placement NewFile::placeWithoutReplace()
{
    if (m_temporaryName.empty())
        return linkUnnamed();
    close();
    m_step.placing(temporaryEntry(), m_identity);
    const std::string temporary = pathInDirectory();
    int error = m_calls.renameat2(m_target.directory, temporary.c_str(), m_target.directory,
                                  m_target.name, RENAME_NOREPLACE) == 0
                    ? 0
                    : errno;
    if (noReplaceUnsupported(error))
        error = linkNamed(temporary);
    if (error == EEXIST)
        return Placement::NameTaken;
    if (error != 0)
        fail(error, m_targetPath);
    m_temporaryName.clear();
    return Placement::Done;
}

// The temporary name as the system calls take it: beside the target.
std::string NewFile::pathInDirectory() const
{
    if (m_target.directory != AT_FDCWD)
        return m_temporaryName;
    return (parentOf(m_targetPath) / m_temporaryName).native();
}

void NewFile::createNamed()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporaryName = makeTemporaryName();
        m_fd = UniqueFd(::openat(m_target.directory, pathInDirectory().c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (m_fd.valid()) {
            // Named before its data is written: a kill leaves it under this name.
            struct stat made {};
            if (m_step.recording() && ::fstat(m_fd.get(), &made) == 0)
                m_step.placing(temporaryEntry(),
                               FileIdentity::fileOnly(static_cast<std::uint64_t>(made.st_dev),
                                                      static_cast<std::uint64_t>(made.st_ino)));
            return;
        }
        if (errno != EEXIST) {
            m_temporaryName.clear();
            fail(errno, m_targetPath);
        }
    }
    m_temporaryName.clear();
    fail(EEXIST, m_targetPath);
}

// The unnamed file gets a hidden temporary name, so it can be renamed over the target.
void NewFile::nameTemporarily()
{
    if (!m_temporaryName.empty()) {
        m_step.placing(temporaryEntry(), m_identity);
        return;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = makeTemporaryName();
        m_temporaryName = name;
        m_step.placing(temporaryEntry(), m_identity);
        if (m_calls.linkat(AT_FDCWD, self.c_str(), m_target.directory, pathInDirectory().c_str(),
                           AT_SYMLINK_FOLLOW) == 0)
            return;
        m_temporaryName.clear();
        if (errno != EEXIST)
            fail(errno, m_targetPath);
    }
    fail(EEXIST, m_targetPath);
}

Placement NewFile::linkUnnamed()
{
    m_step.placing(m_targetEntry, m_identity);
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
    if (m_calls.linkat(AT_FDCWD, self.c_str(), m_target.directory, m_target.name,
                       AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST)
            return Placement::NameTaken;
        fail(errno, m_targetPath);
    }
    try {
        close();
    } catch (...) {
        // The data may not all have reached the disk: the name must not stay.
        m_calls.unlinkat(m_target.directory, m_target.name, 0);
        throw;
    }
    return Placement::Done;
}

// Where the rename cannot refuse a taken name: a hard link can; without links, a look and a
// plain rename.
int NewFile::linkNamed(const std::string& temporary)
{
    if (m_calls.linkat(m_target.directory, temporary.c_str(), m_target.directory, m_target.name,
                       0) == 0) {
        m_calls.unlinkat(m_target.directory, temporary.c_str(), 0);
        return 0;
    }
    if (!noHardLinks(errno))
        return errno;
    struct stat existing {};
    if (::fstatat(m_target.directory, m_target.name, &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (exists(errno))
        return errno;
    return ::renameat(m_target.directory, temporary.c_str(), m_target.directory, m_target.name) == 0
               ? 0
               : errno;
}

// A write-back error may show only here.
void NewFile::close()
{
    if (!m_fd.valid())
        return;
    if (m_calls.close(m_fd.release()) != 0 && errno != EINTR)
        fail(errno, m_targetPath);
}

} // namespace varnholt

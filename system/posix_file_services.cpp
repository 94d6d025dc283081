// The file work of a run on Linux. Every call is made relative to the run's two directories,
// opened once, and the first call of an entry is the one that does the work: a rename that
// refuses a taken name, or an existence check before a copy. A name found taken is looked at
// once, and the answer says what holds it (the file itself, another file, a folder), so the
// run decides what to do without looking again.
//
// A copy is written into an unnamed file of the target's file system and gets a name only
// when it is complete, so a failure or a crash never leaves a partial file under any name.
// A replace flushes the copy, links it in under a hidden temporary name and renames that
// over the target, which therefore stays whole until its replacement is complete. The
// copy's file is a NewFile (system/new_file.h), each step told to the recorder a
// RecordedStep, and a file about to be replaced goes to the keeper first.
#include "system/posix_file_services.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/file_system_types.h"
#include "system/folder_facts.h"
#include "system/folder_names.h"
#include "system/fuse_drives.h"
#include "system/new_file.h"
#include "system/posix_errors.h"
#include "system/recorded_step.h"

namespace varnholt {

namespace fs = std::filesystem;
using namespace posix;

namespace {

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Mode and time are best effort: a USB stick's file system refuses them.
void copyModeAndTime(int fd, const struct stat& status)
{
    ::fchmod(fd, status.st_mode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    ::futimens(fd, times);
}

// Where a symbolic link points, as the journal keeps it to make the link again.
std::string linkText(PosixFileServices::Place link)
{
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(link.directory, link.name, text, sizeof text);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// A rename refused for want of rights: the source's side when the source's directory is
// not writable, the source itself is immutable or append-only, or a sticky directory
// protects it; otherwise the target's side refused.
bool sourceRefused(const fs::path& source, const struct stat& status)
{
    const fs::path directory = parentOf(source);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return true;
    if (S_ISREG(status.st_mode)) {
        const UniqueFd fd(
            ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        int flags = 0;
        if (fd.valid() && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
            return true;
    }
    struct stat folder {};
    const uid_t user = ::geteuid();
    return user != 0 && ::stat(directory.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
           status.st_uid != user && folder.st_uid != user;
}

// Which of the two paths a refused rename is about, for the message the user reads.
const fs::path& renameCulprit(int error, const fs::path& source, const struct stat& status,
                              const fs::path& target)
{
    struct stat now {};
    switch (error) {
    case ENOENT:
        return ::lstat(source.c_str(), &now) != 0 ? source : target;
    case EACCES:
    case EPERM:
        return sourceRefused(source, status) ? source : target;
    default:
        return target;
    }
}

} // namespace

PosixFileServices::PosixFileServices(SystemCalls& calls) : m_calls(calls) {}

void PosixFileServices::recordWith(StepRecorder* recorder, ReplacedFileKeeper* keeper)
{
    m_recorder = recorder;
    m_keeper = keeper;
    if (m_ownKeeper.get() != keeper)
        m_ownKeeper.reset();
}

void PosixFileServices::open(OpenDirectory& directory, const fs::path& path)
{
    // The same text as the folder of every EntryPath in it, so that locate finds them.
    directory.path = EntryPath::directoryText(path);
    // A directory that cannot be opened now is used by path, so that its entries fail one
    // by one with their own messages, as they would without the handle.
    directory.fd =
        UniqueFd(::open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (!directory.fd.valid())
        directory.path.clear();
}

void PosixFileServices::beginRun(const fs::path& sourceDirectory, const fs::path& targetDirectory)
{
    open(m_source, sourceDirectory);
    open(m_target, targetDirectory);
    m_sourceDevice.reset();
    m_unstableDevices.clear();
    for (const OpenDirectory* directory : {&m_source, &m_target}) {
        struct stat folder {};
        if (directory->fd.valid() && ::fstat(directory->fd.get(), &folder) == 0 &&
            !keepsInodeNumbers(directory->fd.get()))
            m_unstableDevices.insert(static_cast<std::uint64_t>(folder.st_dev));
    }
    struct stat folder {};
    // A listing knows a file by its inode alone, which a drive without stable inodes does
    // not keep: there each file is looked at.
    if (m_source.fd.valid() && ::fstat(m_source.fd.get(), &folder) == 0 &&
        m_unstableDevices.count(static_cast<std::uint64_t>(folder.st_dev)) == 0)
        m_sourceDevice = static_cast<std::uint64_t>(folder.st_dev);
    if (m_recorder)
        m_recorder->begin(sourceDirectory, targetDirectory);
}

void PosixFileServices::endRun()
{
    m_source = {};
    m_target = {};
    m_listing.reset();
    m_refused.reset();
    if (m_recorder)
        m_recorder->end();
}

PosixFileServices::Place PosixFileServices::locate(const EntryPath& path) const
{
    if (!path.name().empty()) {
        // The source first: in place both are one directory, and its listing serves moves.
        if (!m_source.path.empty() && path.directory() == m_source.path)
            return {m_source.fd.get(), path.name().c_str()};
        if (!m_target.path.empty() && path.directory() == m_target.path)
            return {m_target.fd.get(), path.name().c_str()};
    }
    return {AT_FDCWD, path.path().c_str()};
}

EntryKind PosixFileServices::entryAt(const EntryPath& entry)
{
    const Place place = locate(entry);
    struct stat status {};
    if (::fstatat(place.directory, place.name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
    if (!exists(errno))
        return EntryKind::None;
    fail(errno, entry.path());
}

bool PosixFileServices::sameFile(const EntryPath& a, const EntryPath& b)
{
    if (sameEntry(a, b))
        return true;
    const Place first = locate(a);
    const Place second = locate(b);
    struct stat one {};
    struct stat other {};
    if (::fstatat(first.directory, first.name, &one, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(second.directory, second.name, &other, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return sameInode(one, other);
}

bool PosixFileServices::sameEntry(const EntryPath& a, const EntryPath& b)
{
    if (!a.name().empty() && !b.name().empty())
        return a.name() == b.name() && a.directory() == b.directory();
    return a.path() == b.path();
}

// The name is taken by `holder`: the source itself where it is the same file (by its device
// and inode, or on a drive that numbers a file anew under each spelling, by the folder taking
// both names for one), else another file or a folder. The source is looked at only where the
// caller did not know it.
Placement PosixFileServices::takenBy(const struct stat& holder, const EntryPath& source,
                                     const EntryPath& target, const FileIdentity* sourceIdentity)
{
    bool same = sameEntry(source, target);
    if (!same) {
        FileIdentity looked;
        if (!sourceIdentity) {
            const Place from = locate(source);
            struct stat status {};
            if (::fstatat(from.directory, from.name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                looked = FileIdentity::of(status);
                sourceIdentity = &looked;
            }
        }
        same = sourceIdentity &&
               sourceIdentity->device == static_cast<std::uint64_t>(holder.st_dev) &&
               sourceIdentity->inode == static_cast<std::uint64_t>(holder.st_ino);
    }
    if (!same && m_unstableDevices.count(static_cast<std::uint64_t>(holder.st_dev)) > 0 &&
        !source.name().empty() && !target.name().empty() &&
        source.directory() == target.directory()) {
        const Place to = locate(target);
        const NameKeys names = to.directory == AT_FDCWD
                                   ? FolderNames::shared().namesIn(parentOf(target.path()))
                                   : FolderNames::shared().namesIn(to.directory);
        same = names.ignoresCase() && names.same(source.name(), target.name());
    }
    if (same)
        return Placement::takenBy(Holder::SameFile);
    return Placement::takenBy(S_ISDIR(holder.st_mode) ? Holder::Folder : Holder::OtherFile);
}

// A rename or a link refused the name without saying more: one look at what holds it. A
// holder gone since counts as another file, which the run asks about as before.
Placement PosixFileServices::lookAtTaken(Place to, const EntryPath& source, const EntryPath& target,
                                         const FileIdentity* sourceIdentity)
{
    struct stat holder {};
    if (::fstatat(to.directory, to.name, &holder, AT_SYMLINK_NOFOLLOW) == 0)
        return takenBy(holder, source, target, sourceIdentity);
    if (exists(errno))
        fail(errno, target.path());
    return Placement::takenBy(Holder::OtherFile);
}

Placement PosixFileServices::copy(const EntryPath& source, const EntryPath& target, bool replace)
{
    RecordedStep step(m_recorder, m_unstableDevices);
    FileIdentity written;
    const Placement placement = writeCopy(source, target, replace, false, step, written, nullptr);
    if (placement == Placement::Done)
        step.done(written);
    return placement;
}

UniqueFd PosixFileServices::openSource(const EntryPath& source, struct stat& status)
{
    const Place place = locate(source);
    // Non-blocking only so that a FIFO put in the file's place cannot hang the open; reads
    // of a regular file do not heed it.
    UniqueFd in(
        ::openat(place.directory, place.name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in.valid()) {
        const int error = errno;
        // A link whose file is gone: the missing file is the one to name.
        char linked[PATH_MAX];
        const ssize_t length =
            error == ENOENT ? ::readlinkat(place.directory, place.name, linked, sizeof linked) : -1;
        if (length > 0 && static_cast<std::size_t>(length) < sizeof linked)
            fail(error,
                 parentOf(source.path()) / fs::path(std::string(linked, std::size_t(length))));
        fail(error, source.path());
    }
    if (::fstat(in.get(), &status) != 0)
        fail(errno, source.path());
    if (S_ISDIR(status.st_mode))
        fail(EISDIR, source.path());
    if (!S_ISREG(status.st_mode))
        fail(ENOTSUP, source.path());
    return in;
}

Placement PosixFileServices::writeCopy(const EntryPath& source, const EntryPath& target,
                                       bool replace, bool durable, RecordedStep& step,
                                       FileIdentity& written, const FileIdentity* sourceIdentity)
{
    const Place place = locate(target);
    if (!replace) {
        // The only look before the work: a taken name costs no copy, and the look tells
        // what holds it.
        struct stat existing {};
        if (::fstatat(place.directory, place.name, &existing, AT_SYMLINK_NOFOLLOW) == 0)
            return takenBy(existing, source, target, sourceIdentity);
    }
    struct stat status {};
    const UniqueFd in = openSource(source, status);
    step.begin(StepKind::Copy, source, target, FileIdentity::of(status));
    if (replace) {
        struct stat existing {};
        if (::fstatat(place.directory, place.name, &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(existing.st_mode))
            fail(EISDIR, target.path());
    }

    NewFile out(m_calls, place, target, step);
    copyContents(in.get(), out.fd(), static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0)),
                 source.path(), target.path());
    copyModeAndTime(out.fd(), status);
    struct stat made {};
    if (step.recording() && ::fstat(out.fd(), &made) == 0) {
        written = FileIdentity::of(made);
        out.completed(written);
    }
    if (replace || durable)
        out.flush();
    if (replace) {
        const auto kept = keepReplaced(place, target.path());
        try {
            out.renameOverTarget();
        } catch (...) {
            forgetKept(kept);
            throw;
        }
    } else if (out.placeWithoutReplace() == Placement::NameTaken) {
        return lookAtTaken(place, source, target, sourceIdentity);
    }
    if (durable)
        flushDirectoryOf(target);
    return Placement::Done;
}

void PosixFileServices::flushDirectoryOf(const EntryPath& path)
{
    const Place place = locate(path);
    UniqueFd opened;
    int directory = place.directory;
    if (directory == AT_FDCWD) {
        opened =
            UniqueFd(::open(parentOf(path.path()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!opened.valid())
            fail(errno, path.path());
        directory = opened.get();
    }
    if (m_calls.fsync(directory) != 0 && errno != EINVAL)
        fail(errno, path.path());
}

Placement PosixFileServices::move(const EntryPath& source, const EntryPath& target, bool replace)
{
    const Place from = locate(source);
    const Place to = locate(target);
    // What the source is: from the listing when it tells, else from a look at it.
    mode_t type = 0;
    FileIdentity identity;
    struct stat status {};
    const bool listed = fromListing(from, type, identity);
    m_refused.reset();
    if (!listed) {
        if (::fstatat(from.directory, from.name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            fail(errno, source.path());
        type = status.st_mode & S_IFMT;
        identity = FileIdentity::of(status);
    }
    if (S_ISDIR(type))
        fail(EISDIR, source.path());

    const bool link = S_ISLNK(type);
    RecordedStep step(m_recorder, m_unstableDevices);
    step.begin(link ? StepKind::MoveLink : StepKind::Move, source, target, identity,
               link && step.recording() ? linkText(from) : std::string());
    bool acrossFileSystems = false;
    if (!link) {
        std::optional<KeptFile> kept;
        if (replace) {
            // One look at the file to be replaced serves both: rename() between two names
            // of one file does nothing (drop the source's name), and the keeper records
            // the file it keeps.
            struct stat existing {};
            if (::fstatat(to.directory, to.name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
                if (identity.sameFile(FileIdentity::of(existing))) {
                    removeName(source);
                    step.renamed();
                    return Placement::Done;
                }
                kept = keepReplaced(to, target.path(), existing);
            }
        }
        const int result = replace ? ::renameat(from.directory, from.name, to.directory, to.name)
                                   : m_calls.renameat2(from.directory, from.name, to.directory,
                                                       to.name, RENAME_NOREPLACE);
        if (result == 0) {
            step.renamed();
            return Placement::Done;
        }
        const int error = errno;
        forgetKept(kept);
        if (!replace && error == EEXIST) {
            if (listed)
                m_refused = Refused{from.name, false, identity.inode};
            return lookAtTaken(to, source, target, &identity);
        }
        if (!replace && noReplaceUnsupported(error)) {
            const Placement placement = renameWithoutReplace(source, target, identity);
            if (placement == Placement::Done)
                step.renamed();
            return placement;
        }
        if (error != EXDEV) {
            // Which file was refused takes the source's owner and kind: a look now.
            if (listed)
                ::fstatat(from.directory, from.name, &status, AT_SYMLINK_NOFOLLOW);
            fail(error, renameCulprit(error, source.path(), status, target.path()));
        }
        acrossFileSystems = true;
    }

    // Another file system, or a link whose file is what the user sees: copy, then delete.
    // Across file systems the copy must be on disk before the only other copy goes.
    FileIdentity written;
    const Placement placement =
        writeCopy(source, target, replace, acrossFileSystems, step, written, &identity);
    if (placement == Placement::NameTaken)
        return placement;
    // Done once the copy has its name: should the source refuse to go, an undo finds the
    // copy and reports the old name as taken.
    step.done(written);
    removeName(source);
    return Placement::Done;
}

// A file system whose rename cannot refuse a taken name: a hard link can, then the old
// name goes; without hard links, a look and a plain rename.
Placement PosixFileServices::renameWithoutReplace(const EntryPath& source, const EntryPath& target,
                                                  const FileIdentity& identity)
{
    const Place from = locate(source);
    const Place to = locate(target);
    if (m_calls.linkat(from.directory, from.name, to.directory, to.name, 0) == 0) {
        removeName(source);
        return Placement::Done;
    }
    if (errno == EEXIST)
        return lookAtTaken(to, source, target, &identity);
    if (!noHardLinks(errno))
        fail(errno, target.path());
    struct stat existing {};
    if (::fstatat(to.directory, to.name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // A FUSE drive that ignores case may show a name it no longer holds for a while.
        const bool stale = to.directory == AT_FDCWD ? onlyLooksTaken(target.path())
                                                    : onlyLooksTaken(to.directory, to.name);
        if (!stale)
            return takenBy(existing, source, target, &identity);
    } else if (exists(errno)) {
        fail(errno, target.path());
    }
    if (::renameat(from.directory, from.name, to.directory, to.name) != 0)
        fail(errno, target.path());
    return Placement::Done;
}

void PosixFileServices::remove(const EntryPath& entry)
{
    RecordedStep step(m_recorder, m_unstableDevices);
    if (step.recording()) {
        const Place place = locate(entry);
        struct stat status {};
        if (::fstatat(place.directory, place.name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            step.begin(StepKind::Remove, entry, {}, FileIdentity::of(status));
    }
    removeName(entry);
    step.done({});
}

void PosixFileServices::removeName(const EntryPath& path)
{
    const Place place = locate(path);
    if (m_calls.unlinkat(place.directory, place.name, 0) != 0)
        fail(errno, path.path());
}

bool PosixFileServices::fromListing(Place source, mode_t& type, FileIdentity& identity)
{
    if (source.directory == AT_FDCWD || source.directory != m_source.fd.get() || !m_sourceDevice)
        return false;
    if (m_refused && m_refused->name == source.name) {
        type = m_refused->link ? S_IFLNK : S_IFREG;
        identity = FileIdentity::fileOnly(*m_sourceDevice, m_refused->inode);
        return true;
    }
    if (!m_listing) {
        m_listing.emplace();
        m_listing->read(m_source.fd.get());
    }
    const auto found = m_listing->take(source.name);
    if (!found)
        return false;
    type = found->link ? S_IFLNK : S_IFREG;
    identity = FileIdentity::fileOnly(*m_sourceDevice, found->inode);
    return true;
}

NameKeys PosixFileServices::namesIn(const fs::path& directory)
{
    if (!m_target.path.empty() && EntryPath::directoryText(directory) == m_target.path)
        return FolderNames::shared().namesIn(m_target.fd.get());
    return FolderNames::shared().namesIn(directory);
}

// The folder of an entry, as the keeper takes it.
static fs::path folderOf(const EntryPath& entry)
{
    if (entry.name().empty() || entry.directory().empty())
        return parentOf(entry.path());
    return entry.directory();
}

bool PosixFileServices::replaceIsFinal(const EntryPath& target)
{
    return m_keeper && m_keeper->replaceIsFinal(folderOf(target));
}

std::string PosixFileServices::noTrashReason(const EntryPath& target)
{
    return m_keeper ? m_keeper->whyFinal(folderOf(target)) : std::string();
}

// The file about to be replaced is kept first (a second name in the trash), so the replace
// stays one rename and the old file can be brought back. Where it cannot be kept the run has
// asked the user before.
std::optional<KeptFile> PosixFileServices::keepReplaced(Place target, const fs::path& targetPath)
{
    if (!m_keeper)
        return std::nullopt;
    struct stat old {};
    if (::fstatat(target.directory, target.name, &old, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return keepReplaced(target, targetPath, old);
}

// The same, `old` being the look at it just made.
std::optional<KeptFile> PosixFileServices::keepReplaced(Place target, const fs::path& targetPath,
                                                        const struct stat& old)
{
    if (!m_keeper || S_ISDIR(old.st_mode))
        return std::nullopt;
    return m_keeper->keep(target.directory, target.name, targetPath,
                          FileIdentity::of(old, m_unstableDevices.count(old.st_dev) == 0));
}

// The replace did not happen: its file is still in its place and is kept no more.
void PosixFileServices::forgetKept(const std::optional<KeptFile>& kept)
{
    if (kept)
        m_keeper->forget(*kept);
}

std::unique_ptr<FileFacts> PosixFileServices::factsIn(const fs::path& directory)
{
    return std::make_unique<FolderFacts>(directory);
}

} // namespace varnholt

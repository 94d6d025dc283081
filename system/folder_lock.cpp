// The locks that keep a folder to one run at a time: taking them in order, writing who holds
// them, reading who holds one that is taken, and letting go.
#include "system/folder_lock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/messages.h"
#include "system/run_journal.h"
#include "system/run_undo.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// A folder as the lock knows it, and as the run spelt it.
struct FolderKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    const fs::path* folder = nullptr;

    bool operator<(const FolderKey& other) const
    {
        return std::tie(device, inode) < std::tie(other.device, other.inode);
    }
    bool sameFolder(const FolderKey& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// Links to the folder are followed: the folder itself is what is held.
std::optional<FolderKey> keyOf(const fs::path& folder)
{
    struct stat status {};
    if (folder.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FolderKey{static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino), &folder};
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `fd` is still the file named `file`.
bool stillNamed(int fd, const fs::path& file)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(file.c_str(), &named) == 0 &&
           sameFile(opened, named);
}

// The lock file's text: the program, its process, when it took the folders, then the
// folders as it spelt them, one a line.
std::string holderRecord(const FolderHolder& holder, const fs::path& source, const fs::path& target)
{
    return holder.program + '\n' + std::to_string(holder.pid) + '\n' +
           std::to_string(holder.started) + '\n' + source.string() + '\n' + target.string() + '\n';
}

template <typename Number> bool readNumber(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Who holds the lock, as far as it has written itself in yet: a holder that has only just
// taken it leaves the file empty for a moment.
FolderHolder readHolder(int fd)
{
    char buffer[512];
    const ssize_t count = ::pread(fd, buffer, sizeof buffer, 0);
    if (count <= 0)
        return {};
    std::string_view text(buffer, static_cast<std::size_t>(count));
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos)
            return {};
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    FolderHolder holder;
    if (lines[0].empty() || !readNumber(lines[1], holder.pid) ||
        !readNumber(lines[2], holder.started))
        return {};
    holder.program = lines[0];
    return holder;
}

// A holder writes itself in just after it takes the lock: a refused run waits a moment for
// that, so that its message can name the run in its way.
FolderHolder readHolderSoon(int fd)
{
    constexpr int kLooks = 40;
    constexpr useconds_t kPause = 5000;
    for (int look = 1;; ++look) {
        FolderHolder holder = readHolder(fd);
        if (!holder.program.empty() || look == kLooks)
            return holder;
        ::usleep(kPause);
    }
}

enum class Taking { Taken, Held, Unavailable };

// Opens the lock file and takes it. A holder that lets go removes its file first, so a lock
// taken on a file that no longer has the name is no lock: then the file at the name is
// tried again.
Taking takeLock(const fs::path& file, UniqueFd& fd)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        UniqueFd opened(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!opened.valid())
            return Taking::Unavailable;
        if (::flock(opened.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return Taking::Unavailable;
            fd = std::move(opened);
            return Taking::Held;
        }
        if (stillNamed(opened.get(), file)) {
            fd = std::move(opened);
            return Taking::Taken;
        }
    }
    return Taking::Unavailable;
}

} // namespace

FolderHold& FolderHold::operator=(FolderHold&& other) noexcept
{
    if (this != &other) {
        release();
        m_locks = std::move(other.m_locks);
        other.m_locks.clear();
        m_refusal = std::move(other.m_refusal);
        m_holder = std::move(other.m_holder);
    }
    return *this;
}

FolderHold::~FolderHold()
{
    release();
}

void FolderHold::release()
{
    // The file goes while it is still held, so that a run that opened it meanwhile finds,
    // once it has it, that it is no longer the lock.
    for (auto lock = m_locks.rbegin(); lock != m_locks.rend(); ++lock) {
        if (lock->fd.valid() && stillNamed(lock->fd.get(), lock->file))
            ::unlink(lock->file.c_str());
        lock->fd.close();
    }
    m_locks.clear();
}

bool FolderHold::holds(const fs::path& source, const fs::path& target) const
{
    const auto held = [this](const fs::path& folder) {
        const auto key = keyOf(folder);
        return key && std::any_of(m_locks.begin(), m_locks.end(), [&](const Lock& lock) {
                   return lock.device == key->device && lock.inode == key->inode;
               });
    };
    return held(source) && held(target);
}

FolderLocks::FolderLocks(fs::path folder) : m_folder(std::move(folder)) {}

fs::path FolderLocks::standard()
{
    const fs::path journals = JournalFolder::standard();
    return journals.empty() ? fs::path() : journals / "locks";
}

FolderHold FolderLocks::hold(const fs::path& source, const fs::path& target,
                             std::string_view program) const
{
    FolderHold hold;
    if (m_folder.empty())
        return hold;
    std::vector<FolderKey> keys;
    for (const fs::path* folder : {&source, &target}) {
        if (const auto key = keyOf(*folder))
            keys.push_back(*key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const FolderKey& one, const FolderKey& other) {
                               return one.sameFolder(other);
                           }),
               keys.end());
    if (keys.empty())
        return hold;
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (error)
        return hold;

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    hold.m_holder = {std::string(program), static_cast<long>(::getpid()),
                     std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()};
    const std::string record = holderRecord(hold.m_holder, source, target);
    for (const FolderKey& key : keys) {
        FolderHold::Lock lock{
            key.device,
            key.inode,
            m_folder / (std::to_string(key.device) + '-' + std::to_string(key.inode) + ".lock"),
            {}};
        switch (takeLock(lock.file, lock.fd)) {
        case Taking::Taken:
            if (::ftruncate(lock.fd.get(), 0) == 0) {
                [[maybe_unused]] const auto written =
                    ::pwrite(lock.fd.get(), record.data(), record.size(), 0);
            }
            hold.m_locks.push_back(std::move(lock));
            break;
        case Taking::Held: {
            // The folders taken so far go again with `hold`.
            FolderHold refused;
            refused.m_holder = readHolderSoon(lock.fd.get());
            const FolderHolder& other = refused.m_holder;
            refused.m_refusal = messages::folderInUse(
                key.folder->string(),
                other.program.empty()
                    ? std::string()
                    : messages::runHolder(other.program, other.pid, runTime(other.started)));
            return refused;
        }
        case Taking::Unavailable:
            break;
        }
    }
    return hold;
}

} // namespace varnholt

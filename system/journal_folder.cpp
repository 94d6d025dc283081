// The folder of journals: finding them, pruning the oldest, and the lock an undo holds
// on the journal it takes back.
#include "system/run_journal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include "system/folder_entries.h"
#include "system/journal_reader.h"
#include "system/journal_records.h"

namespace varnholt {

namespace fs = std::filesystem;

JournalFolder::JournalFolder(fs::path folder) : m_folder(std::move(folder)) {}

fs::path JournalFolder::standard()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return fs::path(state) / "varnholt";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local/state/varnholt";
    // Never a folder every user can write to, such as /tmp: others could read the journals
    // there, and plant one that an undo would follow, moving this user's files.
    if (const passwd* user = ::getpwuid(::geteuid());
        user && user->pw_dir && user->pw_dir[0] == '/')
        return fs::path(user->pw_dir) / ".local/state/varnholt";
    return {};
}

std::vector<fs::path> JournalFolder::journals() const
{
    std::vector<fs::path> found;
    walkFolderAt(m_folder.c_str(), [&](const FolderEntry& entry) {
        if (entry.name.size() > journal_file::kEnding.size() &&
            entry.name.ends_with(journal_file::kEnding))
            found.push_back(m_folder / entry.name);
        return true;
    });
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<fs::path> JournalFolder::latest() const
{
    auto all = journals();
    if (all.empty())
        return std::nullopt;
    return all.back();
}

void JournalFolder::prune(int kept) const
{
    const auto all = journals();
    auto surplus = static_cast<std::ptrdiff_t>(all.size()) - std::max(kept, 0);
    // Journals of killed runs that still have something to take back stay, and count for
    // nothing: the oldest of the others go. They are looked at from the newest down, as
    // only those beyond the kept ones can go.
    std::vector<bool> stays(all.size());
    for (std::size_t i = all.size(); i-- > 0 && surplus > 0;) {
        if (stays[i] = unsettledKilledRun(all[i]); stays[i])
            --surplus;
    }
    for (std::size_t i = 0; surplus > 0 && i < all.size(); ++i) {
        if (stays[i])
            continue;
        // A run still going on in another program holds its journal: it stays, and the
        // next one goes in its place.
        const UniqueFd fd(::open(all[i].c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        std::error_code ignored;
        fs::remove(all[i], ignored);
        --surplus;
    }
}

bool JournalFolder::unsettledKilledRun(const fs::path& file)
{
    // A journal held is of a run still going on, not of a killed one.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
        journal_file::endedRun(fd.get()))
        return false;
    const RunJournal journal = read(file);
    const JournalSteps& steps = journal.steps;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (!steps.settled(index) && steps.state(index) != StepState::NotDone &&
            steps.kind(index) != StepKind::Remove)
            return true;
    }
    return false;
}

std::optional<JournalLock> JournalLock::take(const fs::path& file)
{
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // A killed run leaves zeros, and perhaps a record cut short, after its last whole
    // record: marks go where the whole records end.
    const std::size_t whole = journal_file::wholeRecordsEnd(fd.get());
    if (::ftruncate(fd.get(), static_cast<off_t>(whole)) != 0)
        return std::nullopt;
    RunJournal journal = journal_file::readJournal(fd.get(), file, false);
    return JournalLock(std::move(fd), std::move(journal));
}

JournalLock::~JournalLock()
{
    writeMarks();
}

const RunJournal& JournalLock::readSteps()
{
    if (!m_stepsRead && m_fd.valid()) {
        writeMarks();
        m_journal = journal_file::readJournal(m_fd.get(), m_journal.file, true);
        m_stepsRead = true;
    }
    return m_journal;
}

void JournalLock::settled(int number)
{
    constexpr std::size_t kBatch = 64 << 10;
    journal_file::RecordWriter record(m_record, 0);
    record.put('U');
    record.putNumber(number);
    record.put('\n');
    m_marks += record.text();
    if (m_marks.size() >= kBatch)
        writeMarks();
}

void JournalLock::passEnded(const UndoPass& pass)
{
    journal_file::RecordWriter record(m_record, 0);
    record.put('R');
    record.putNumber(pass.notReached);
    record.putNumber(pass.left);
    record.put('\n');
    m_marks += record.text();
    writeMarks();
    m_journal.lastUndo = pass;
}

// Opened to append: each batch goes after the last, in one call.
void JournalLock::writeMarks()
{
    if (m_marks.empty() || !m_fd.valid())
        return;
    [[maybe_unused]] const auto written = ::write(m_fd.get(), m_marks.data(), m_marks.size());
    m_marks.clear();
}

fs::path JournalLock::setAside()
{
    writeMarks();
    fs::path aside = m_journal.file;
    aside += journal_file::kSetAsideEnding;
    // Never over another file of that name: a second damaged journal of the same name
    // cannot be, as journal names are unique, but the folder is the user's.
    if (::renameat2(AT_FDCWD, m_journal.file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) !=
        0)
        return {};
    return aside;
}

} // namespace varnholt

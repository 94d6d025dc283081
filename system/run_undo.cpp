#include "system/run_undo.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/prompter.h"
#include "convert/run_host.h"
#include "system/journal_check.h"
#include "system/run_journal.h"
#include "system/step_undo.h"
#include "system/trash.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

using namespace messages;

// A step and the replaced files kept for it after it are one group: the replaced files come
// back only once the step's own file has left their names. A group begins at every step
// but a kept file's.
bool beginsGroup(const JournalSteps& steps, std::size_t index)
{
    return index == 0 || steps.kind(index) != StepKind::Keep;
}

// Steps of one file are one journey: moved aside to a hidden name, then on to its new name
// (or back to its own). Few runs move anything aside, so only those steps are listed.
class Journeys {
public:
    explicit Journeys(const RunJournal& journal)
    {
        const JournalSteps& steps = journal.steps;
        // The moves aside so far, by the hidden name they gave.
        std::unordered_map<std::string, std::size_t> asideTo;
        for (std::size_t index = 0; index < steps.size(); ++index) {
            if (!beginsGroup(steps, index))
                continue;
            if (isTemporaryName(steps.fromName(index))) {
                const auto earlier = asideTo.find(journal.step(index).from.native());
                if (earlier != asideTo.end()) {
                    m_aside[index] = earlier->second;
                    m_first[index] = first(earlier->second);
                }
            }
            if (steps.kind(index) == StepKind::Move && isTemporaryName(steps.toName(index)))
                asideTo[journal.step(index).to.native()] = index;
        }
    }

    // The step that began the journey of the group beginning at `index`.
    std::size_t first(std::size_t index) const
    {
        const auto found = m_first.find(index);
        return found == m_first.end() ? index : found->second;
    }
    // The move aside that the group's step takes its file on from.
    std::optional<std::size_t> aside(std::size_t index) const
    {
        const auto found = m_aside.find(index);
        return found == m_aside.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::unordered_map<std::size_t, std::size_t> m_first;
    std::unordered_map<std::size_t, std::size_t> m_aside;
};

// The undo as a run of the window: wait cursor and progress around it, both lists re-read
// after it.
class UndoRun {
public:
    explicit UndoRun(RunHost& host) : m_host(host) { m_host.runStarted(); }
    ~UndoRun()
    {
        try {
            m_host.runEnded(RunEnd::Undone);
        } catch (const std::exception&) {
            // A refresh that failed left the cursor and the progress: they go back all the
            // same.
            try {
                m_host.runEnded(RunEnd::Stopped);
            } catch (const std::exception&) {
            }
        }
    }
    UndoRun(const UndoRun&) = delete;
    UndoRun& operator=(const UndoRun&) = delete;

    // False when the user cancels. Each step taken back is an entry of the undo's list.
    bool stepDone(int done, int total) { return !m_host.entryDone({done, done, total}); }

private:
    RunHost& m_host;
};

// A run's folders held open by the file services for as long as this lives.
class FolderHold {
public:
    FolderHold(FileServices& files, const fs::path& from, const fs::path& to) : m_files(files)
    {
        m_files.beginRun(from, to);
    }
    ~FolderHold() { m_files.endRun(); }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

private:
    FileServices& m_files;
};

// One pass over the journal, its last step first: each step is looked at and taken back
// at once, and marked in the journal as settled. Steps are spelt out one at a time.
void undoJournal(const RunJournal& journal, JournalLock& lock, StepUndo& undo, UndoRun& run,
                 UndoResult& result)
{
    const JournalSteps& steps = journal.steps;
    const Journeys journeys(journal);
    // Files go back from the target folder to the source folder: both are held open for
    // the pass, and the target's listing is read once for all of its names.
    const FolderHold hold(undo.files(), journal.target, journal.source);
    // The count the user sees is of the files the run changed: a placement the run only
    // tried (its name was taken, say) is no file to take back.
    int total = 0;
    for (std::size_t index = 0; index < steps.size(); ++index)
        total += beginsGroup(steps, index) && steps.state(index) != StepState::NotDone;
    // Steps a later group settled already: the move aside of a file the run put back.
    std::vector<bool> handled(steps.size());
    // By the first step of each journey.
    std::vector<bool> takenBack(steps.size());
    std::vector<bool> left(steps.size());
    // Taken back last first, but listed in the run's order, so that a long list read from
    // the top begins where the run began.
    std::vector<std::vector<std::string>> skippedByStep;
    std::vector<std::size_t> kept; // of the group gathered, the last first
    int done = 0;
    for (std::size_t index = steps.size(); index-- > 0;) {
        if (!beginsGroup(steps, index)) {
            kept.push_back(index);
            continue;
        }
        const std::size_t journey = journeys.first(index);
        const auto undoStep = [&](std::size_t one) {
            if (steps.settled(one) || handled[one])
                return;
            const auto outcome = undo.undo(journal.step(one));
            if (outcome == StepUndo::Outcome::Skipped) {
                left[journey] = true;
                return;
            }
            lock.settled(steps.number(one));
            if (outcome == StepUndo::Outcome::TakenBack)
                takenBack[journey] = true;
        };
        const auto aside = journeys.aside(index);
        if (aside && !handled[index] && !steps.settled(index) &&
            undo.putBackByRun(journal.step(index), journal.step(*aside))) {
            for (const std::size_t one : {index, *aside}) {
                handled[one] = true;
                lock.settled(steps.number(one));
            }
        } else {
            undoStep(index);
        }
        for (const std::size_t one : kept)
            undoStep(one);
        kept.clear();
        if (!result.skipped.empty())
            skippedByStep.push_back(std::exchange(result.skipped, {}));
        if (steps.state(index) == StepState::NotDone)
            continue;
        if (!run.stepDone(++done, total)) {
            result.cancelled = done < total;
            break;
        }
    }
    result.undone = static_cast<int>(std::count(takenBack.begin(), takenBack.end(), true));
    for (auto lines = skippedByStep.rbegin(); lines != skippedByStep.rend(); ++lines)
        result.skipped.insert(result.skipped.end(), lines->begin(), lines->end());
    UndoPass pass;
    pass.notReached = result.cancelled ? total - done : 0;
    pass.left = static_cast<long>(std::count(left.begin(), left.end(), true));
    lock.passEnded(pass);
}

// The files a journal still has to take back, as far as its records tell: a journal of an
// older version keeps no count, and is counted by its steps not yet settled.
long filesToTakeBack(JournalLock& lock)
{
    const RunJournal& head = lock.journal();
    if (head.lastUndo)
        return head.lastUndo->notReached + head.lastUndo->left;
    if (head.changed >= 0)
        return head.changed;
    const RunJournal& journal = lock.readSteps();
    const JournalSteps& steps = journal.steps;
    const Journeys journeys(journal);
    std::vector<bool> counted(steps.size());
    std::size_t group = 0;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (beginsGroup(steps, index))
            group = index;
        if (!steps.settled(index) && steps.state(index) != StepState::NotDone &&
            steps.kind(index) != StepKind::Remove)
            counted[journeys.first(group)] = true;
    }
    return static_cast<long>(std::count(counted.begin(), counted.end(), true));
}

// Why a run's folders are not the ones it worked in now, or nothing.
std::optional<std::string> foldersMoved(const RunJournal& journal)
{
    const std::pair<const fs::path*, const FileIdentity*> folders[] = {
        {&journal.source, &journal.sourceFolder}, {&journal.target, &journal.targetFolder}};
    for (const auto& [path, recorded] : folders) {
        struct stat status {};
        if (::stat(path->c_str(), &status) != 0)
            return folderUnreachable(path->string());
        // Kept only where the drive keeps inode numbers.
        if (recorded->inode != 0 &&
            (static_cast<std::uint64_t>(status.st_dev) != recorded->device ||
             static_cast<std::uint64_t>(status.st_ino) != recorded->inode))
            return folderReplaced(path->string());
    }
    return std::nullopt;
}

void showReport(Prompter& prompter, const UndoResult& result)
{
    const MessageStyle style = result.kind == UndoResult::Kind::Undone && result.skipped.empty() &&
                                       !result.cancelled && result.notes.empty()
                                   ? MessageStyle::OkOnly
                                   : MessageStyle::Exclamation;
    try {
        prompter.show(undoReport(result, 20), style);
    } catch (const std::exception&) {
    }
}

// Picks the run to take back and takes it back. Journals are looked at from the newest
// down: each is read only as far as its head and last marks until one is chosen.
class LastRunUndo {
public:
    LastRunUndo(FileServices& files, Trash& trash, RunHost& host, Prompter& prompter,
                const UndoOptions& options)
        : m_files(files), m_trash(trash), m_host(host), m_prompter(prompter), m_options(options)
    {
    }

    UndoResult operator()(const JournalFolder& folder)
    {
        const auto journals = folder.journals();
        // Runs an earlier undo could not take back whole wait until the runs before them
        // are taken back; then they are offered again, the newest first.
        std::vector<fs::path> unfinished;
        for (auto file = journals.rbegin(); file != journals.rend(); ++file) {
            if (const auto ended = tryJournal(*file, false, unfinished))
                return finish(*ended);
        }
        for (const fs::path& file : unfinished) {
            std::vector<fs::path> none;
            if (const auto ended = tryJournal(file, true, none))
                return finish(*ended);
        }
        return finish(UndoResult::Kind::NothingToUndo);
    }

private:
    UndoResult finish(UndoResult::Kind kind)
    {
        m_result.kind = kind;
        if (kind != UndoResult::Kind::Declined)
            showReport(m_prompter, m_result);
        return std::move(m_result);
    }

    // The undo's end when this journal ends it; nothing when the undo goes on to the next.
    std::optional<UndoResult::Kind> tryJournal(const fs::path& file, bool again,
                                               std::vector<fs::path>& unfinished)
    {
        auto lock = JournalLock::take(file);
        if (!lock)
            return UndoResult::Kind::StillRunning;
        const RunJournal& head = lock->journal();
        if (head.blank)
            return std::nullopt;
        if (!head.wellFormed)
            return setAside(*lock, kJournalNoHead);
        if (head.lastUndo && head.lastUndo->notReached == 0) {
            if (head.lastUndo->left > 0 && !again) {
                unfinished.push_back(file);
                m_unfinishedNotes.emplace_back(file,
                                               runLeftUnfinishedNote(head, head.lastUndo->left));
            }
            if (!again)
                return std::nullopt;
        }
        const long files = filesToTakeBack(*lock);
        if (files <= 0)
            return std::nullopt;
        if (const auto reason = foldersMoved(head)) {
            m_result.notes.push_back(
                runPassedOver(when(head), runFolders(head.source, head.target), *reason));
            return std::nullopt;
        }
        // Held from here to the end of the undo, as a run holds them.
        if (m_options.holdFolders) {
            m_result.refusal = m_options.holdFolders(head.source, head.target);
            if (!m_result.refusal.empty())
                return UndoResult::Kind::FolderInUse;
        }
        m_result.journal = file;
        m_result.started = head.started;
        m_result.source = head.source;
        m_result.target = head.target;
        m_result.files = static_cast<int>(files);
        if (m_options.ask && !asked(head, files))
            return UndoResult::Kind::Declined;
        // The wait cursor and progress show from here: a large journal takes a moment to
        // read.
        UndoRun run(m_host);
        const RunJournal& journal = lock->readSteps();
        if (const char* reason = journalDamage(journal)) {
            const auto end = setAside(*lock, reason);
            if (end || !m_options.ask)
                return end;
            // The window goes on to the run before, in a question that names the journal.
            return std::nullopt;
        }
        StepUndo undo(m_files, m_trash, journal.started, m_result);
        undoJournal(journal, *lock, undo, run, m_result);
        // A run killed before its first change, or whose files were all put back by hand,
        // had nothing left: the undo goes on to the run before.
        if (m_result.undone == 0 && m_result.skipped.empty() && !m_result.cancelled)
            return std::nullopt;
        for (const auto& [other, note] : m_unfinishedNotes) {
            if (other != file)
                m_result.notes.push_back(note);
        }
        return UndoResult::Kind::Undone;
    }

    std::string when(const RunJournal& journal) const
    {
        return m_options.formatTime ? m_options.formatTime(journal.started)
                                    : runTime(journal.started);
    }

    std::string runLeftUnfinishedNote(const RunJournal& journal, long left) const
    {
        return runLeftUnfinished(when(journal), runFolders(journal.source, journal.target), left);
    }

    bool asked(const RunJournal& journal, long files)
    {
        std::string question;
        for (const std::string& note : m_result.notes)
            question += note + "\r\n";
        question += undoQuestion(when(journal), runFolders(journal.source, journal.target),
                                 static_cast<int>(files));
        return m_prompter.show(question, MessageStyle::Question) == Answer::Yes;
    }

    // A damaged journal is told once and set aside. The terminal's undo ends there; the
    // window's goes on to the run before.
    std::optional<UndoResult::Kind> setAside(JournalLock& lock, const char* reason)
    {
        const fs::path aside = lock.setAside();
        const std::string file = lock.journal().file.string();
        m_result.notes.push_back(
            journalSetAside(file, reason, aside.empty() ? file : aside.string()));
        m_result.journal = lock.journal().file;
        if (m_options.ask)
            return std::nullopt;
        return UndoResult::Kind::Damaged;
    }

    FileServices& m_files;
    Trash& m_trash;
    RunHost& m_host;
    Prompter& m_prompter;
    const UndoOptions& m_options;
    UndoResult m_result;
    std::vector<std::pair<fs::path, std::string>> m_unfinishedNotes;
};

} // namespace

UndoResult undoLastRun(const JournalFolder& folder, FileServices& files, Trash& trash,
                       RunHost& host, Prompter& prompter, const UndoOptions& options)
{
    return LastRunUndo(files, trash, host, prompter, options)(folder);
}

} // namespace varnholt
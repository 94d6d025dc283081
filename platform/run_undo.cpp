#include "platform/run_undo.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/prompter.h"
#include "convert/run_host.h"
#include "platform/run_journal.h"
#include "platform/trash.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

using namespace messages;

// What is at a path: the file, or nothing. A name that cannot be looked at counts as taken,
// so that an undo never puts a file there.
struct Look {
    std::optional<FileIdentity> identity;
    bool taken = false;
};

Look lookAt(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0)
        return {FileIdentity::of(status), true};
    return {std::nullopt, errno != ENOENT && errno != ENOTDIR};
}

// A step and the replaced files kept for it: the replaced files come back only once the
// step's own file has left their names.
struct StepGroup {
    const JournalStep* step;
    std::vector<const JournalStep*> kept;
};

std::vector<StepGroup> groupSteps(const RunJournal& journal)
{
    std::vector<StepGroup> groups;
    for (const JournalStep& step : journal.steps) {
        if (step.kind == StepKind::Keep && !groups.empty())
            groups.back().kept.push_back(&step);
        else
            groups.push_back({&step, {}});
    }
    return groups;
}

// Takes back the steps of one journal, the last first.
class StepUndo {
public:
    StepUndo(FileServices& files, Trash& trash, std::int64_t runStarted, UndoResult& result)
        : m_files(files), m_trash(trash), m_runStarted(runStarted), m_result(result)
    {
    }

    enum class Outcome {
        TakenBack,
        NothingToDo, // the step changed nothing, or left nothing that is still there
        Skipped      // reported; a later undo may try it again
    };

    Outcome undo(const JournalStep& step)
    {
        // A removal the run made was of a duplicate of its own: its content lives on under
        // the name another step gave it.
        if (step.state == StepState::NotDone || step.kind == StepKind::Remove)
            return Outcome::NothingToDo;
        try {
            if (step.kind == StepKind::Keep)
                return undoKeep(step) ? Outcome::TakenBack : Outcome::Skipped;
            return undoTransfer(step);
        } catch (const std::exception& failure) {
            m_result.skipped.push_back(describeFailure(failure));
            return Outcome::Skipped;
        }
    }

private:
    // Still the file the step left: the same file, its size and time unchanged. Where the
    // run knew only the file, a time after the run's start tells that it was changed.
    bool unchanged(const FileIdentity& now, const FileIdentity& left) const
    {
        if (!now.sameFile(left))
            return false;
        return left.contentKnown() ? now.sameContent(left) : now.modified < m_runStarted;
    }

    bool skip(const fs::path& path, const char* reason)
    {
        m_result.skipped.push_back(undoSkipLine(path.string(), reason));
        return false;
    }

    // The file a step left at its new name, `now` being what is there. A copy's record
    // says; a rename (which needs no record) and a step the run was killed in are told by
    // what is at the new name.
    static std::optional<FileIdentity> leftAtNewName(const JournalStep& step,
                                                     const std::optional<FileIdentity>& now)
    {
        if (step.state == StepState::Done)
            return step.after;
        if (!now)
            return std::nullopt;
        // The source itself: renamed, as it was then. A copy complete under its name keeps
        // its source's size and time. Anything else at the name was never this step's work.
        if (now->sameFile(step.before))
            return step.before;
        if (now->sameContent(step.before))
            return now;
        return std::nullopt;
    }

    // Each of the step's two names is looked at once.
    Outcome undoTransfer(const JournalStep& step)
    {
        const Look atNewName = lookAt(step.to);
        const Look atOldName = lookAt(step.from);
        const auto left = leftAtNewName(step, atNewName.identity);
        if (!left) {
            return renamedAway(step, atNewName, atOldName) ? Outcome::Skipped
                                                           : Outcome::NothingToDo;
        }
        if (!atNewName.identity)
            return skipped(step.to, kUndoGone);
        if (!unchanged(*atNewName.identity, *left))
            return skipped(step.to, kUndoChanged);
        if (isDuplicate(step, *atNewName.identity, atOldName)) {
            m_files.remove(step.to);
            return Outcome::TakenBack;
        }
        if (atOldName.taken)
            return skipped(step.from, kUndoNameTaken);
        if (step.kind == StepKind::MoveLink)
            return makeLinkAgain(step) ? Outcome::TakenBack : Outcome::Skipped;
        if (m_files.move(step.to, step.from, false) == Placement::NameTaken)
            return skipped(step.from, kUndoNameTaken);
        return Outcome::TakenBack;
    }

    Outcome skipped(const fs::path& path, const char* reason)
    {
        skip(path, reason);
        return Outcome::Skipped;
    }

    // A rename whose file is neither under its new name nor under its old one: it was
    // made, and the file changed or went since. Reported, as a file that is gone.
    bool renamedAway(const JournalStep& step, const Look& atNewName, const Look& atOldName)
    {
        if (step.kind != StepKind::Move || step.state != StepState::Begun)
            return false;
        if (atOldName.identity && atOldName.identity->sameFile(step.before))
            return false;
        skip(step.to, atNewName.identity ? kUndoChanged : kUndoGone);
        return true;
    }

    // A copy whose source is still there: a copy the run made, or a move whose source
    // was never removed.
    static bool isDuplicate(const JournalStep& step, const FileIdentity& atNewName,
                            const Look& atOldName)
    {
        if (step.kind == StepKind::Copy)
            return atOldName.taken;
        return atOldName.identity && atOldName.identity->sameFile(step.before) &&
               !atNewName.sameFile(step.before);
    }

    bool makeLinkAgain(const JournalStep& step)
    {
        if (::symlink(step.linkText.c_str(), step.from.c_str()) != 0) {
            if (errno == EEXIST)
                return skip(step.from, kUndoNameTaken);
            throw FileError::fromErrno(errno, step.from);
        }
        m_files.remove(step.to);
        return true;
    }

    bool undoKeep(const JournalStep& step)
    {
        const TrashEntry entry{step.to, step.info};
        const auto inTrash = lookAt(entry.file).identity;
        const Look atName = lookAt(step.from);
        const bool replaceHappened = !atName.identity || !atName.identity->sameFile(step.before);
        if (!inTrash || !unchanged(*inTrash, step.before)) {
            // Without its replace the file never left its name: nothing to bring back.
            return replaceHappened ? skip(step.from, kUndoNotInTrash) : true;
        }
        if (!replaceHappened) {
            // The run ended between keeping the file and replacing it.
            m_trash.discard(entry);
            return true;
        }
        if (atName.taken || !m_trash.restore(entry, step.from))
            return skip(step.from, kUndoNameTaken);
        return true;
    }

    FileServices& m_files;
    Trash& m_trash;
    std::int64_t m_runStarted;
    UndoResult& m_result;
};

// The undo as a run of the window: wait cursor and progress around it, both lists re-read
// after it.
class UndoRun {
public:
    explicit UndoRun(RunHost& host) : m_host(host)
    {
        m_host.beginWait();
        m_host.showProgress();
        m_host.repaintNow();
    }
    ~UndoRun()
    {
        ignoreFailure([&] { m_host.rereadSourceList(); });
        ignoreFailure([&] { m_host.rereadTargetList(); });
        ignoreFailure([&] { m_host.writeTotals(); });
        ignoreFailure([&] { m_host.recountSelection(); });
        ignoreFailure([&] { m_host.hideProgress(); });
        ignoreFailure([&] { m_host.endWait(); });
    }
    UndoRun(const UndoRun&) = delete;
    UndoRun& operator=(const UndoRun&) = delete;

    // False when the user cancels.
    bool stepDone(int done, int total)
    {
        m_host.tickProgress();
        m_host.entriesDone(done, total);
        return !m_host.cancelRequested();
    }

private:
    template <typename Step> static void ignoreFailure(Step step)
    {
        try {
            step();
        } catch (const std::exception&) {
        }
    }

    RunHost& m_host;
};

void undoJournal(const RunJournal& journal, JournalLock& lock, FileServices& files, Trash& trash,
                 RunHost& host, UndoResult& result)
{
    const auto groups = groupSteps(journal);
    // The count the user sees is of the files the run changed: a placement the run only
    // tried (its name was taken, say) is no file to take back.
    const auto changedSomething = [](const StepGroup& group) {
        return group.step->state != StepState::NotDone;
    };
    const int total =
        static_cast<int>(std::count_if(groups.begin(), groups.end(), changedSomething));
    StepUndo undo(files, trash, journal.started, result);
    UndoRun run(host);
    // Taken back last first, but listed in the run's order, so that a long list read from
    // the top begins where the run began.
    std::vector<std::vector<std::string>> skippedByStep;
    const auto listInRunOrder = [&] {
        for (auto lines = skippedByStep.rbegin(); lines != skippedByStep.rend(); ++lines)
            result.skipped.insert(result.skipped.end(), lines->begin(), lines->end());
    };
    int done = 0;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const auto undoStep = [&](const JournalStep& step) {
            if (step.settled)
                return;
            const auto outcome = undo.undo(step);
            if (outcome == StepUndo::Outcome::Skipped)
                return;
            lock.settled(step.number);
            if (outcome == StepUndo::Outcome::TakenBack && step.kind != StepKind::Keep)
                ++result.undone;
        };
        undoStep(*group->step);
        for (auto kept = group->kept.rbegin(); kept != group->kept.rend(); ++kept)
            undoStep(**kept);
        if (!result.skipped.empty())
            skippedByStep.push_back(std::exchange(result.skipped, {}));
        if (!changedSomething(*group))
            continue;
        if (!run.stepDone(++done, total)) {
            result.cancelled = done < total;
            break;
        }
    }
    listInRunOrder();
}

// A step not yet settled that may have changed a file.
bool anythingToUndo(const RunJournal& journal)
{
    return std::any_of(journal.steps.begin(), journal.steps.end(), [](const JournalStep& step) {
        return !step.settled && step.state != StepState::NotDone && step.kind != StepKind::Remove;
    });
}

} // namespace

UndoResult undoLastRun(const JournalFolder& folder, FileServices& files, Trash& trash,
                       RunHost& host, Prompter& prompter)
{
    UndoResult result;
    if (const auto latest = folder.latest()) {
        auto lock = JournalLock::take(*latest);
        if (!lock) {
            result.kind = UndoResult::Kind::StillRunning;
        } else {
            const RunJournal& journal = lock->journal();
            if (anythingToUndo(journal)) {
                result.kind = UndoResult::Kind::Undone;
                undoJournal(journal, *lock, files, trash, host, result);
            }
        }
    }
    const int style =
        result.kind == UndoResult::Kind::Undone && result.skipped.empty() && !result.cancelled
            ? MessageStyle::OkOnly
            : MessageStyle::Exclamation;
    try {
        prompter.show(undoReport(result, 20), style);
    } catch (const std::exception&) {
    }
    return result;
}

std::string undoReport(const UndoResult& result, std::size_t listed)
{
    switch (result.kind) {
    case UndoResult::Kind::NothingToUndo:
        return kNothingToUndo;
    case UndoResult::Kind::StillRunning:
        return kRunStillGoing;
    case UndoResult::Kind::Undone:
        break;
    }
    std::string text = result.cancelled ? kUndoCancelled : kUndoDone;
    if (result.skipped.empty())
        return text;
    if (!result.cancelled)
        text = kUndoSkippedIntro;
    for (std::size_t i = 0; i < result.skipped.size() && i < listed; ++i)
        text += "\r\n" + result.skipped[i];
    if (result.skipped.size() > listed)
        text += "\r\n… and " + std::to_string(result.skipped.size() - listed) + " more";
    return text;
}

} // namespace varnholt

#include "system/run_undo.h"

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
#include "system/fuse_drives.h"
#include "system/run_journal.h"
#include "system/trash.h"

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
    if (::lstat(path.c_str(), &status) == 0) {
        // One look at the drive's type; the listing is read only on a FUSE drive.
        const bool stable = inodesStableAt(path);
        if (!stable && onlyLooksTaken(path))
            return {std::nullopt, false};
        return {FileIdentity::of(status, stable), true};
    }
    return {std::nullopt, errno != ENOENT && errno != ENOTDIR};
}

// A path a journal may name for a file of its run: a file directly in one of the run's
// folders, spelt without "." or "..".
bool plainPath(const fs::path& path)
{
    if (!path.is_absolute())
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == "." || part == ".."; });
}

bool inFolder(const fs::path& path, const fs::path& folder)
{
    return !folder.empty() && plainPath(path) && path.has_filename() &&
           path.parent_path() == folder;
}

// A kept file and its info file, as a trash folder holds them: <trash>/files/<name> and
// <trash>/info/<name>.trashinfo, in the home trash or the trash folder of a volume's top.
bool inTrash(const fs::path& file, const fs::path& info)
{
    if (!plainPath(file) || !file.has_filename() || file.parent_path().filename() != "files")
        return false;
    const fs::path trash = file.parent_path().parent_path();
    const std::string name = trash.filename().native();
    const bool trashFolder = name == "Trash" || name.starts_with(".Trash-") ||
                             trash.parent_path().filename() == ".Trash";
    return trashFolder && info == trash / "info" / (file.filename().native() + ".trashinfo");
}

// Whether a journal names a file where no step of its run could have put one: then it was
// not written by a run of this program, and nothing in it is followed.
bool damaged(const RunJournal& journal)
{
    if (journal.steps.empty())
        return false;
    if (!plainPath(journal.source) || !plainPath(journal.target))
        return true;
    const auto ofRun = [&](const fs::path& path) {
        return inFolder(path, journal.source) || inFolder(path, journal.target);
    };
    return std::any_of(journal.steps.begin(), journal.steps.end(), [&](const JournalStep& step) {
        if (!ofRun(step.from))
            return true;
        if (!step.temporary.empty() &&
            (!ofRun(step.temporary) || !isTemporaryName(step.temporary.filename().native())))
            return true;
        switch (step.kind) {
        case StepKind::Keep:
            return !inTrash(step.to, step.info);
        case StepKind::Remove:
            return !step.to.empty();
        default:
            return !ofRun(step.to);
        }
    });
}

// A step and the replaced files kept for it: the replaced files come back only once the
// step's own file has left their names. Steps of one file are one journey: moved aside to a
// hidden name, then on to its new name (or back to its own).
struct StepGroup {
    const JournalStep* step;
    std::vector<const JournalStep*> kept;
    std::size_t journey = 0;
    const JournalStep* aside = nullptr; // the move aside this step takes the file on from
};

std::vector<StepGroup> groupSteps(const RunJournal& journal)
{
    std::vector<StepGroup> groups;
    for (const JournalStep& step : journal.steps) {
        if (step.kind == StepKind::Keep && !groups.empty()) {
            groups.back().kept.push_back(&step);
            continue;
        }
        StepGroup group{&step, {}, groups.size(), nullptr};
        if (isTemporaryName(step.from.filename().native())) {
            for (auto earlier = groups.rbegin(); earlier != groups.rend(); ++earlier) {
                if (earlier->step->kind == StepKind::Move && earlier->step->to == step.from) {
                    group.journey = earlier->journey;
                    group.aside = earlier->step;
                    break;
                }
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// What an undo would find of a step.
enum class Finding {
    Nothing,   // the step changed nothing, or left nothing that is still there
    Something, // the run's file is there to take back
    Left       // the run's file changed or went since: reported, and left as it is
};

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

    // A look only, changing nothing.
    Finding find(const JournalStep& step) const
    {
        if (step.state == StepState::NotDone || step.kind == StepKind::Remove)
            return Finding::Nothing;
        if (step.kind == StepKind::Keep) {
            const auto inTrash = lookAt(step.to).identity;
            if (inTrash && unchanged(*inTrash, step.before))
                return Finding::Something;
            const auto atName = lookAt(step.from).identity;
            const bool replaceHappened = !atName || !atName->sameFile(step.before);
            return replaceHappened ? Finding::Left : Finding::Nothing;
        }
        if (leftoverCopy(step))
            return Finding::Something;
        const Look atNewName = lookAt(step.to);
        const auto left = leftAtNewName(step, atNewName.identity);
        if (!left) {
            return renamedAway(step, atNewName, lookAt(step.from)) ? Finding::Left
                                                                   : Finding::Nothing;
        }
        if (!atNewName.identity || !unchanged(*atNewName.identity, *left))
            return Finding::Left;
        return Finding::Something;
    }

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

    // The file a step left at its new name, `now` being what is there: a copy's record
    // says. A rename (which needs no record) is told by the file at the new name; a copy
    // placed by a run killed before it could say so, by the copy's record written before
    // it got its name. Anything else at the name was never this step's work.
    static std::optional<FileIdentity> leftAtNewName(const JournalStep& step,
                                                     const std::optional<FileIdentity>& now)
    {
        if (step.state == StepState::Done)
            return step.after;
        if (!now)
            return std::nullopt;
        if (now->sameFile(step.before))
            return step.before;
        if (step.copyRecorded && now->sameFile(step.copy))
            return step.copy;
        return std::nullopt;
    }

    // A copy a killed run left under its hidden name: the run's own file, whole or not.
    static bool leftoverCopy(const JournalStep& step)
    {
        if (step.temporary.empty() || !step.copyRecorded)
            return false;
        const auto there = lookAt(step.temporary).identity;
        return there && there->sameFile(step.copy);
    }

    // Each of the step's two names is looked at once.
    Outcome undoTransfer(const JournalStep& step)
    {
        bool removedLeftover = false;
        if (leftoverCopy(step)) {
            m_files.remove(step.temporary);
            removedLeftover = true;
        }
        const Look atNewName = lookAt(step.to);
        const Look atOldName = lookAt(step.from);
        const auto left = leftAtNewName(step, atNewName.identity);
        if (!left) {
            if (renamedAway(step, atNewName, atOldName)) {
                skip(step.to, atNewName.identity ? kUndoChanged : kUndoGone);
                return Outcome::Skipped;
            }
            return removedLeftover ? Outcome::TakenBack : Outcome::NothingToDo;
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
    // made, and the file changed or went since.
    static bool renamedAway(const JournalStep& step, const Look& atNewName, const Look& atOldName)
    {
        if (step.kind != StepKind::Move || step.state != StepState::Begun)
            return false;
        if (atOldName.identity && atOldName.identity->sameFile(step.before))
            return false;
        // A copy between file systems that never got its name leaves its source in place;
        // one that got it is told by its record above.
        return !step.copyRecorded || atNewName.identity.has_value();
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

// A journal as an undo sees it: its steps grouped, and what is left of each.
struct JournalLook {
    std::vector<StepGroup> groups;
    // Files the run moved aside and put back itself, by step: nothing to take back.
    std::vector<int> putBack;
    int files = 0; // the journeys with something to take back
};

JournalLook lookOver(const RunJournal& journal, const StepUndo& undo)
{
    JournalLook look{groupSteps(journal), {}, 0};
    std::vector<bool> counted(look.groups.size());
    for (const StepGroup& group : look.groups) {
        const JournalStep& step = *group.step;
        if (group.aside && step.kind == StepKind::Move && step.to == group.aside->from &&
            step.state != StepState::NotDone) {
            const auto atName = lookAt(step.to).identity;
            if (atName && atName->sameFile(group.aside->before)) {
                look.putBack.push_back(step.number);
                look.putBack.push_back(group.aside->number);
                continue;
            }
        }
        const auto something = [&](const JournalStep* one) {
            return !one->settled && undo.find(*one) == Finding::Something;
        };
        if (something(group.step) || std::any_of(group.kept.begin(), group.kept.end(), something))
            counted[group.journey] = true;
    }
    look.files = static_cast<int>(std::count(counted.begin(), counted.end(), true));
    return look;
}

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

void undoJournal(const JournalLook& look, JournalLock& lock, StepUndo& undo, RunHost& host,
                 UndoResult& result)
{
    const auto& groups = look.groups;
    // The count the user sees is of the files the run changed: a placement the run only
    // tried (its name was taken, say) is no file to take back.
    const auto changedSomething = [](const StepGroup& group) {
        return group.step->state != StepState::NotDone;
    };
    const int total =
        static_cast<int>(std::count_if(groups.begin(), groups.end(), changedSomething));
    UndoRun run(host);
    for (const int number : look.putBack)
        lock.settled(number);
    const auto isPutBack = [&](const JournalStep& step) {
        return std::find(look.putBack.begin(), look.putBack.end(), step.number) !=
               look.putBack.end();
    };
    // Taken back last first, but listed in the run's order, so that a long list read from
    // the top begins where the run began.
    std::vector<std::vector<std::string>> skippedByStep;
    const auto listInRunOrder = [&] {
        for (auto lines = skippedByStep.rbegin(); lines != skippedByStep.rend(); ++lines)
            result.skipped.insert(result.skipped.end(), lines->begin(), lines->end());
    };
    std::vector<bool> takenBack(groups.size());
    int done = 0;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const auto undoStep = [&](const JournalStep& step) {
            if (step.settled || isPutBack(step))
                return;
            const auto outcome = undo.undo(step);
            if (outcome == StepUndo::Outcome::Skipped)
                return;
            lock.settled(step.number);
            if (outcome == StepUndo::Outcome::TakenBack)
                takenBack[group->journey] = true;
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
    result.undone = static_cast<int>(std::count(takenBack.begin(), takenBack.end(), true));
    listInRunOrder();
}

// Settles the steps of a journal that have nothing left to take back, so that a killed
// run's journal with nothing more to take back is no longer kept for it.
void settleFinished(const JournalLook& look, JournalLock& lock, const StepUndo& undo)
{
    for (const int number : look.putBack)
        lock.settled(number);
    for (const StepGroup& group : look.groups) {
        const auto settle = [&](const JournalStep* step) {
            if (!step->settled && step->state != StepState::NotDone &&
                step->kind != StepKind::Remove &&
                std::find(look.putBack.begin(), look.putBack.end(), step->number) ==
                    look.putBack.end() &&
                undo.find(*step) == Finding::Nothing)
                lock.settled(step->number);
        };
        settle(group.step);
        std::for_each(group.kept.begin(), group.kept.end(), settle);
    }
}

void showReport(Prompter& prompter, const UndoResult& result)
{
    const MessageStyle style =
        result.kind == UndoResult::Kind::Undone && result.skipped.empty() && !result.cancelled
            ? MessageStyle::OkOnly
            : MessageStyle::Exclamation;
    try {
        prompter.show(undoReport(result, 20), style);
    } catch (const std::exception&) {
    }
}

} // namespace

UndoResult undoLastRun(const JournalFolder& folder, FileServices& files, Trash& trash,
                       RunHost& host, Prompter& prompter, const UndoOptions& options)
{
    UndoResult result;
    const auto journals = folder.journals();
    // From the newest down to the first run with something left to take back.
    for (auto file = journals.rbegin(); file != journals.rend(); ++file) {
        auto lock = JournalLock::take(*file);
        if (!lock) {
            result.kind = UndoResult::Kind::StillRunning;
            break;
        }
        const RunJournal& journal = lock->journal();
        if (damaged(journal)) {
            result.kind = UndoResult::Kind::Damaged;
            result.journal = *file;
            break;
        }
        if (options.holdFolders) {
            result.refusal = options.holdFolders(journal.source, journal.target);
            if (!result.refusal.empty()) {
                result.kind = UndoResult::Kind::FolderInUse;
                break;
            }
        }
        StepUndo undo(files, trash, journal.started, result);
        const JournalLook look = lookOver(journal, undo);
        if (look.files == 0) {
            settleFinished(look, *lock, undo);
            continue;
        }
        result.journal = *file;
        result.started = journal.started;
        result.source = journal.source;
        result.target = journal.target;
        result.files = look.files;
        if (options.ask) {
            const std::string when =
                options.formatTime ? options.formatTime(journal.started) : runTime(journal.started);
            if (prompter.show(
                    undoQuestion(when, runFolders(journal.source, journal.target), look.files),
                    MessageStyle::Question) != Answer::Yes) {
                result.kind = UndoResult::Kind::Declined;
                return result;
            }
        }
        result.kind = UndoResult::Kind::Undone;
        undoJournal(look, *lock, undo, host, result);
        break;
    }
    if (result.kind != UndoResult::Kind::Declined)
        showReport(prompter, result);
    return result;
}

} // namespace varnholt

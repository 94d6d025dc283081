#include "system/run_undo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/own_files.h"
#include "convert/prompter.h"
#include "convert/run_host.h"
#include "system/folder_names.h"
#include "system/run_journal.h"
#include "system/trash.h"
#include "system/unique_fd.h"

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

// What an undo knows of the folders it works in, each looked at once: whether the drive
// keeps a file's inode number (FUSE drives do not), and, on a FUSE drive that ignores case,
// its listing, read once and kept up to date by the undo's own changes. There a name looked
// up in another case may look taken for a while after the file left it.
class FolderLooks {
public:
    Look lookAt(const fs::path& path)
    {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return {std::nullopt, errno != ENOENT && errno != ENOTDIR};
        Folder& folder = folderOf(path.native());
        if (folder.caseBlindFuse && !listed(folder, path.filename().native()))
            return {std::nullopt, false};
        return {FileIdentity::of(status, folder.stableInodes), true};
    }

    bool stableInodes(const fs::path& path) { return folderOf(path.native()).stableInodes; }

    // The undo's own changes, so that a listing read before them stays true.
    void arrived(const fs::path& path) { note(path, true); }
    void left(const fs::path& path) { note(path, false); }

private:
    struct Folder {
        bool stableInodes = true;
        bool caseBlindFuse = false;
        bool read = false;
        fs::path path;
        NameKeys keys;
        std::unordered_set<std::string> names; // by key
    };

    // The folder a path lies in: most looks are in the folder looked at last.
    Folder& folderOf(const std::string& file)
    {
        const auto slash = file.rfind('/');
        const std::string_view parent(file.data(), slash == std::string::npos ? 0
                                                   : slash == 0               ? 1
                                                                              : slash);
        if (m_last && parent == m_lastPath)
            return *m_last;
        m_lastPath = parent;
        m_last = &folderAt(fs::path(m_lastPath));
        return *m_last;
    }

    Folder& folderAt(const fs::path& path)
    {
        const auto found = m_folders.find(path.native());
        if (found != m_folders.end())
            return found->second;
        Folder folder;
        folder.path = path;
        struct statfs system {};
        if (::statfs(path.c_str(), &system) == 0 && system.f_type == FUSE_SUPER_MAGIC) {
            folder.stableInodes = false;
            folder.keys = namesInFolder(path);
            folder.caseBlindFuse = folder.keys.ignoresCase();
        }
        return m_folders.emplace(path.native(), std::move(folder)).first->second;
    }

    bool listed(Folder& folder, const std::string& name)
    {
        if (!folder.read) {
            folder.read = true;
            readListing(folder);
        }
        return folder.names.count(folder.keys.key(name)) > 0;
    }

    static void readListing(Folder& folder)
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder.path, error))
            folder.names.insert(folder.keys.key(entry.path().filename().native()));
    }

    void note(const fs::path& path, bool there)
    {
        Folder& folder = folderOf(path.native());
        if (!folder.read)
            return;
        const std::string key = folder.keys.key(path.filename().native());
        if (there)
            folder.names.insert(key);
        else
            folder.names.erase(key);
    }

    // Folders stay where the map put them: elements of an unordered map never move.
    std::unordered_map<std::string, Folder> m_folders;
    std::string m_lastPath;
    Folder* m_last = nullptr;
};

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

// Why a journal cannot be followed, or nothing: a journal that names a file where no step
// of its run could have put one was not written by a run of this program.
const char* damage(const RunJournal& journal)
{
    if (!journal.wellFormed)
        return kJournalNoHead;
    if (journal.steps.empty())
        return nullptr;
    if (!plainPath(journal.source) || !plainPath(journal.target))
        return kJournalOutsideFolders;
    const auto ofRun = [&](const fs::path& path) {
        return inFolder(path, journal.source) || inFolder(path, journal.target);
    };
    // Most places are a name in one of the run's folders: no path needs to be made for them.
    const auto placeOfRun = [&](const JournalSteps::Place& place) {
        if (place.side == 's' || place.side == 't')
            return !place.text.empty() && place.text != "." && place.text != ".." &&
                   place.text.find('/') == std::string_view::npos;
        return place.side == 'a' && ofRun(fs::path(place.text));
    };
    const JournalSteps& steps = journal.steps;
    const auto outside = [&](std::size_t index) {
        if (!placeOfRun(steps.from(index)))
            return true;
        if (const auto temporary = steps.temporary(index);
            temporary.side != '\0' &&
            (!placeOfRun(temporary) ||
             !isTemporaryName(fs::path(temporary.text).filename().native())))
            return true;
        switch (steps.kind(index)) {
        case StepKind::Keep: {
            const JournalStep step = journal.step(index);
            return !inTrash(step.to, step.info);
        }
        case StepKind::Remove:
            return steps.to(index).side != '\0';
        default:
            return !placeOfRun(steps.to(index));
        }
    };
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (outside(index))
            return kJournalOutsideFolders;
    }
    return nullptr;
}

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

// Whether two files hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b)
{
    const UniqueFd first(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const UniqueFd second(::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!first.valid() || !second.valid())
        return false;
    std::string one(1 << 16, '\0');
    std::string other(1 << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(first.get(), one.data(), one.size());
        if (got < 0)
            return false;
        std::size_t have = 0;
        while (have < static_cast<std::size_t>(got)) {
            const ssize_t more =
                ::read(second.get(), other.data() + have, static_cast<std::size_t>(got) - have);
            if (more <= 0)
                return false;
            have += static_cast<std::size_t>(more);
        }
        if (std::memcmp(one.data(), other.data(), have) != 0)
            return false;
        if (got == 0) {
            char extra = 0;
            return ::read(second.get(), &extra, 1) == 0;
        }
    }
}

// Takes back the steps of one journal, the last first, each with one look at its names.
class StepUndo {
public:
    StepUndo(FileServices& files, Trash& trash, std::int64_t runStarted, UndoResult& result)
        : m_files(files), m_trash(trash), m_runStarted(runStarted), m_result(result)
    {
    }

    FileServices& files() { return m_files; }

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
                return undoKeep(step);
            return undoTransfer(step);
        } catch (const std::exception& failure) {
            m_result.skipped.push_back(describeFailure(failure));
            return Outcome::Skipped;
        }
    }

    // A move aside that the run itself took back (the file moved on to its own name again):
    // the file is at its name, and nothing is left to do.
    bool putBackByRun(const JournalStep& step, const JournalStep& aside)
    {
        if (step.kind != StepKind::Move || step.to != aside.from ||
            step.state == StepState::NotDone)
            return false;
        const auto atName = m_looks.lookAt(step.to).identity;
        return atName && atName->sameFile(aside.before);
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

    Outcome skipped(const fs::path& path, const std::string& reason)
    {
        m_result.skipped.push_back(undoSkipLine(path.string(), reason));
        return Outcome::Skipped;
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

    // A copy a killed run left under its hidden name: the run's own file, whole or not. On a
    // drive that keeps no inode number the copy was recorded as it was made, when it had no
    // size yet: a hidden name the run made is then enough, as it made that name to be new.
    bool leftoverCopy(const JournalStep& step)
    {
        if (step.temporary.empty() || !step.copyRecorded || step.state == StepState::Done)
            return false;
        const auto there = m_looks.lookAt(step.temporary).identity;
        if (!there)
            return false;
        if (there->sameFile(step.copy))
            return true;
        return step.copy.inode == FileIdentity::kUnknownInode &&
               step.copy.size == FileIdentity::kUnknownSize && there->device == step.copy.device;
    }

    // A rename where a rename cannot refuse a taken name is a second name, then the first
    // one gone: a run killed between the two left one file under both names. The new name
    // goes; no content is lost, as the old name holds the same file.
    bool secondName(const JournalStep& step, const Look& atNewName, const Look& atOldName)
    {
        if (step.kind != StepKind::Move || step.state != StepState::Begun || !atNewName.identity ||
            !atOldName.identity || !atOldName.identity->sameFile(step.before))
            return false;
        if (m_looks.stableInodes(step.to))
            return atNewName.identity->sameFile(step.before);
        return atNewName.identity->size == atOldName.identity->size &&
               sameBytes(step.to, step.from);
    }

    // Each of the step's two names is looked at once at most; the old name only where the
    // new one does not tell what to do: a rename back that must not replace finds out by
    // itself whether the old name is free.
    Outcome undoTransfer(const JournalStep& step)
    {
        bool removedLeftover = false;
        if (leftoverCopy(step)) {
            m_files.remove(step.temporary);
            m_looks.left(step.temporary);
            removedLeftover = true;
        }
        const Look atNewName = m_looks.lookAt(step.to);
        std::optional<Look> oldLook;
        const auto atOldName = [&]() -> const Look& {
            if (!oldLook)
                oldLook = m_looks.lookAt(step.from);
            return *oldLook;
        };
        const auto left = leftAtNewName(step, atNewName.identity);
        if (!left) {
            if (renamedAway(step, atNewName, atOldName()))
                return skipped(step.to, atNewName.identity ? kUndoChanged : kUndoGone);
            return removedLeftover ? Outcome::TakenBack : Outcome::NothingToDo;
        }
        if (!atNewName.identity)
            return skipped(step.to, kUndoGone);
        if (!unchanged(*atNewName.identity, *left))
            return skipped(step.to, kUndoChanged);
        const bool renamedFile =
            step.kind == StepKind::Move && atNewName.identity->sameFile(step.before);
        if (!renamedFile) {
            if (isDuplicate(step, *atNewName.identity, atOldName())) {
                m_files.remove(step.to);
                m_looks.left(step.to);
                return Outcome::TakenBack;
            }
            if (atOldName().taken)
                return nameTaken(step);
        }
        if (step.kind == StepKind::MoveLink)
            return makeLinkAgain(step);
        if (m_files.move(step.to, step.from, false) == Placement::NameTaken) {
            if (secondName(step, atNewName, atOldName())) {
                m_files.remove(step.to);
                m_looks.left(step.to);
                return Outcome::TakenBack;
            }
            return nameTaken(step);
        }
        m_looks.left(step.to);
        m_looks.arrived(step.from);
        return Outcome::TakenBack;
    }

    // The old name is taken. A file of the run under one of its hidden names is not left
    // there: it gets a visible name beside its old one that says whose it is.
    Outcome nameTaken(const JournalStep& step)
    {
        if (!isTemporaryName(step.to.filename().native()))
            return skipped(step.from, kUndoNameTaken);
        const std::string name = step.from.filename().native();
        for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
            const fs::path kept = step.from.parent_path() / keptFileName(name, attempt);
            if (m_looks.lookAt(kept).taken)
                continue;
            if (m_files.move(step.to, kept, false) == Placement::Done) {
                m_looks.left(step.to);
                m_looks.arrived(kept);
                return skipped(step.from, undoKeptAs(kept.filename().string()));
            }
        }
        return skipped(step.from, kUndoNameTaken);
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

    Outcome makeLinkAgain(const JournalStep& step)
    {
        if (::symlink(step.linkText.c_str(), step.from.c_str()) != 0) {
            if (errno == EEXIST)
                return skipped(step.from, kUndoNameTaken);
            throw FileError::fromErrno(errno, step.from);
        }
        m_looks.arrived(step.from);
        m_files.remove(step.to);
        m_looks.left(step.to);
        return Outcome::TakenBack;
    }

    Outcome undoKeep(const JournalStep& step)
    {
        const TrashEntry entry{step.to, step.info};
        const auto inTrash = m_looks.lookAt(entry.file).identity;
        const Look atName = m_looks.lookAt(step.from);
        const bool replaceHappened = !atName.identity || !atName.identity->sameFile(step.before);
        if (!inTrash || !unchanged(*inTrash, step.before)) {
            // Without its replace the file never left its name: nothing to bring back.
            return replaceHappened ? skipped(step.from, kUndoNotInTrash) : Outcome::NothingToDo;
        }
        if (!replaceHappened) {
            // The run ended between keeping the file and replacing it.
            m_trash.discard(entry);
            return Outcome::TakenBack;
        }
        if (atName.taken || !m_trash.restore(entry, step.from))
            return skipped(step.from, kUndoNameTaken);
        m_looks.arrived(step.from);
        return Outcome::TakenBack;
    }

    FileServices& m_files;
    Trash& m_trash;
    std::int64_t m_runStarted;
    UndoResult& m_result;
    FolderLooks m_looks;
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
        if (const char* reason = damage(journal)) {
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

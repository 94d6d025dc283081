// Taking back one step of a run, as the undo's pass reaches it: each of its names is looked
// at once at most, nothing is overwritten, and what is left is reported.
#pragma once

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/own_files.h"
#include "system/folder_looks.h"
#include "system/run_journal.h"
#include "system/run_undo.h"
#include "system/trash.h"

namespace varnholt {

// Whether two files hold the same bytes.
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b);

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

    Outcome skipped(const std::filesystem::path& path, const std::string& reason)
    {
        m_result.skipped.push_back(messages::undoSkipLine(path.string(), reason));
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
                return skipped(step.to,
                               atNewName.identity ? messages::kUndoChanged : messages::kUndoGone);
            return removedLeftover ? Outcome::TakenBack : Outcome::NothingToDo;
        }
        if (!atNewName.identity)
            return skipped(step.to, messages::kUndoGone);
        if (!unchanged(*atNewName.identity, *left))
            return skipped(step.to, messages::kUndoChanged);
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
            return skipped(step.from, messages::kUndoNameTaken);
        const std::string name = step.from.filename().native();
        for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
            const std::filesystem::path kept =
                step.from.parent_path() / keptFileName(name, attempt);
            if (m_looks.lookAt(kept).taken)
                continue;
            if (m_files.move(step.to, kept, false) == Placement::Done) {
                m_looks.left(step.to);
                m_looks.arrived(kept);
                return skipped(step.from, messages::undoKeptAs(kept.filename().string()));
            }
        }
        return skipped(step.from, messages::kUndoNameTaken);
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
                return skipped(step.from, messages::kUndoNameTaken);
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
            return replaceHappened ? skipped(step.from, messages::kUndoNotInTrash)
                                   : Outcome::NothingToDo;
        }
        if (!replaceHappened) {
            // The run ended between keeping the file and replacing it.
            m_trash.discard(entry);
            return Outcome::TakenBack;
        }
        if (atName.taken || !m_trash.restore(entry, step.from))
            return skipped(step.from, messages::kUndoNameTaken);
        m_looks.arrived(step.from);
        return Outcome::TakenBack;
    }

    FileServices& m_files;
    Trash& m_trash;
    std::int64_t m_runStarted;
    UndoResult& m_result;
    FolderLooks m_looks;
};

} // namespace varnholt

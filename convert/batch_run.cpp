#include "convert/batch_run.h"

#include <exception>
#include <utility>

#include "convert/entry_path.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_rules.h"
#include "convert/own_files.h"

namespace varnholt {

namespace {

using namespace messages;

// The failure being handled, as a mode's trap reads it. Called only inside a catch clause:
// the failure in flight is thrown again and caught by its kind.
EntryFailure failureInFlight()
{
    try {
        throw;
    } catch (const NameRuleError& failure) {
        return {describeFailure(failure), true};
    } catch (const std::exception& failure) {
        return {describeFailure(failure), false};
    }
}

// What one run keeps while it works, under the names the main window gives them.
struct RunState {
    int fileIndex = 0; // of the entry at hand in the source list
    int selectedCount = 0;
    std::string newName;
    EntryPath sourcePath;
    EntryPath targetPath;
    Answer overwriteAnswer = Answer::Ok;
};

// The frame of one run. Its steps keep the order the user sees: start, selection check,
// mode checks, the file loop (name rule, paths, transfer, name-problem step, progress
// tick), and one of the three ends.
class RunFrame : private CopyObserver {
public:
    RunFrame(NamingMode& mode, const RunRequest& request, RunHost& host, FileServices& files,
             Prompter& prompter)
        : m_mode(mode), m_request(request), m_host(host), m_files(files),
          m_prompter(prompter), m_context{host, prompter},
          m_facts(files.factsIn(request.sourceDirectory)),
          m_ownFiles(request, files, mode, *m_facts)
    {
        // Each entry puts its new name in.
        m_state.targetPath = EntryPath(request.targetDirectory, {});
    }

    const RunTally& tally() const { return m_tally; }

    RunOutcome run()
    {
        try {
            startOfRun();
        } catch (const std::exception& failure) {
            return errorTrap(failure);
        }
        try {
            if (!selectionCheck() || !m_mode.checkFields(m_context, m_request.listSize))
                return earlyStop();
            if (!fileLoop()) {
                if (!m_cancelled)
                    return earlyStop();
                endOfRun();
                return RunOutcome::Cancelled;
            }
            endOfRun();
            return RunOutcome::Completed;
        } catch (const std::exception& failure) {
            if (!m_mode.trapsFailures())
                return errorTrap(failure);
            // Outside an entry (the End of run, say) the mode's trap reports the failure
            // once; going back into the loop would only repeat the same step.
            const EntryFailure reported = failureInFlight();
            ignoreFailure(
                [&] { m_mode.reportFailure(reported, m_state.sourcePath.name(), m_context); });
            endRun(RunEnd::Stopped);
            return RunOutcome::ErrorTrap;
        }
    }

private:
    void startOfRun()
    {
        m_host.runStarted();
        m_started = true;
    }

    bool selectionCheck()
    {
        m_state.selectedCount = m_request.selectedCount();
        if (m_state.selectedCount < 1) {
            m_prompter.show(kNoFilesSelected, MessageStyle::Exclamation);
            m_host.focus(kSourceListFocus);
            return false;
        }
        return true;
    }

    // Whether the entry at hand is the next selected one.
    bool atNextSelected() const
    {
        const auto next = static_cast<std::size_t>(m_ordinal + 1);
        return next < m_request.selectedIndices.size() &&
               m_request.selectedIndices[next] == m_state.fileIndex;
    }

    // The current entry's name, copied once per entry into a buffer the run keeps.
    const std::string& selectedName() const
    {
        if (m_nameOrdinal != m_ordinal) {
            m_name.assign(m_request.selectedName(static_cast<std::size_t>(m_ordinal)));
            m_nameOrdinal = m_ordinal;
        }
        return m_name;
    }

    // The file services keep the two directories open for the loop, and report long copies
    // to the host.
    class OpenDirectories {
    public:
        OpenDirectories(FileServices& files, const RunRequest& request, CopyObserver& observer)
            : m_files(files)
        {
            m_files.beginRun(request.sourceDirectory, request.targetDirectory);
            m_files.setCopyObserver(&observer);
        }
        ~OpenDirectories()
        {
            m_files.setCopyObserver(nullptr);
            m_files.endRun();
        }
        OpenDirectories(const OpenDirectories&) = delete;
        OpenDirectories& operator=(const OpenDirectories&) = delete;

    private:
        FileServices& m_files;
    };

    // Thrown out of a long copy when the user cancels; the copy leaves nothing behind. Not
    // a failure, so no trap takes it.
    struct Cancelled {};

    void bytesCopied(std::uint64_t done, std::uint64_t total) override
    {
        if (m_host.copyProgressed(done, total) && !m_cancelRequested)
            throw Cancelled{};
    }

    // False when the run is to stop early. However the loop ends, files moved aside to make
    // room are back under their own names before anything is re-read.
    bool fileLoop()
    {
        const OpenDirectories directories(m_files, m_request, *this);
        m_names = m_files.namesIn(m_request.targetDirectory);
        m_ownFiles.compareNamesAs(m_names);
        tellProgress(nullptr);
        bool finished = false;
        try {
            finished = convertEntries();
        } catch (...) {
            putBackFilesMovedAside();
            throw;
        }
        putBackFilesMovedAside();
        return finished;
    }

    void putBackFilesMovedAside()
    {
        // Not a structured binding: clang 14 cannot capture one in a lambda.
        for (const auto& kept : m_ownFiles.putBack()) {
            ignoreFailure([&] {
                m_prompter.show(keptAsideMessage(kept.first, kept.second.string()),
                                MessageStyle::Exclamation);
            });
        }
    }

    bool convertEntries()
    {
        static const std::string kNotSelected;
        for (m_state.fileIndex = 0; m_state.fileIndex < m_request.listSize; ++m_state.fileIndex) {
            if (m_cancelRequested) {
                if (!m_ownFiles.anyAside())
                    break;
                finishMovedAside();
                continue;
            }
            const bool selected = atNextSelected();
            if (selected)
                ++m_ordinal;
            const std::string& name = selected ? selectedName() : kNotSelected;
            if (selected) {
                try {
                    if (!convertEntry(name))
                        return false;
                } catch (const Cancelled&) {
                    m_cancelRequested = true;
                } catch (const std::exception& failure) {
                    ++m_tally.failed;
                    tell(FileOutcome::Kind::Failed, name, {}, describeFailure(failure));
                    if (!m_mode.trapsFailures())
                        throw;
                    // Named by the entry itself: the run's paths may still be the
                    // previous file's when a failure comes before the transfer.
                    m_mode.reportFailure(failureInFlight(), name, m_context);
                }
            }
            ++m_entriesBehind;
            if (selected)
                m_filesBehind = m_ordinal + 1;
            tellProgress(nullptr);
        }
        m_cancelled = m_cancelRequested;
        return !m_cancelled;
    }

    // After a cancel the run goes on only for files it moved aside, so that a chain it
    // began ends whole rather than leaving a file under a temporary name. Nothing is asked:
    // a file that cannot take its new name quietly goes back under its own.
    void finishMovedAside()
    {
        if (!atNextSelected())
            return;
        ++m_ordinal;
        if (!m_ownFiles.isAside(m_ordinal))
            return;
        const std::string& name = selectedName();
        const auto newName = m_mode.plannedName(name, m_ordinal, *m_facts);
        if (!newName)
            return;
        m_state.newName = *newName;
        m_ownFiles.sourceOf(m_ordinal, name, m_state.sourcePath);
        m_state.targetPath.setName(m_state.newName);
        try {
            if (placeMakingRoom() == Placement::Done)
                placed();
        } catch (const std::exception&) {
            // Still aside: put back at the end like any other.
        } catch (const Cancelled&) {
        }
    }

    // Name rule, path building and transfer of one selected entry; false to stop early.
    bool convertEntry(const std::string& name)
    {
        EntryPlan entry = m_mode.rule(name, m_ordinal, *m_facts);
        switch (entry.kind) {
        case EntryPlan::Kind::NameProblemPass:
            leftAlone(name, entry.detail);
            return true;
        case EntryPlan::Kind::NameProblemAsk:
            leftAlone(name, entry.detail);
            return m_mode.askAboutProblem(entry.detail, m_context);
        case EntryPlan::Kind::Failure:
            throw FileError(entry.detail);
        case EntryPlan::Kind::NewName:
            break;
        }
        m_state.newName = std::move(entry.newName);
        checkNewName(m_state.newName);
        if (m_names.refuses(m_state.newName))
            throw FileError(messages::kRefusedByDrive,
                            m_state.targetPath.withName(m_state.newName).path());
        if (m_ownFiles.isOwnName(name, m_state.newName)) {
            // The same name, or a copy in place whose name differs only in case on a drive
            // that ignores case: the file stays as it is.
            if (m_state.newName == name || !m_request.deleteSource) {
                unchanged(name);
                return true;
            }
            m_ownFiles.moveAside(m_ordinal, name);
        }
        m_ownFiles.sourceOf(m_ordinal, name, m_state.sourcePath);
        m_state.targetPath.setName(m_state.newName);
        return transfer();
    }

    // Tried first, asked on conflict: only a taken name leads to the same-file test, the
    // directory check and the overwrite question, all three told by what the file services
    // found holding the name. A name taken by a file this run has still to rename is made
    // free first; a name this run gave or leaves to another file is taken as any existing
    // target is: asked about, and kept in the trash when replaced.
    bool transfer()
    {
        const auto& target = m_state.targetPath;
        const Placement placement = placeMakingRoom();
        if (placement == Placement::Done) {
            placed();
            return true;
        }
        switch (placement.holder()) {
        case Holder::SameFile:
            unchanged(selectedName());
            return true;
        case Holder::Folder:
            throw FileError::isDirectory(target.path());
        case Holder::OtherFile:
        case Holder::Nothing:
            break;
        }
        if (!m_finalReplaceAgreed && m_files.replaceIsFinal(target)) {
            m_state.overwriteAnswer = m_prompter.show(
                finalOverwriteQuestion(target.path().string(), m_files.noTrashReason(target)),
                MessageStyle::ExclamationYesNo, kOverwriteTitle);
            m_finalReplaceAgreed = m_state.overwriteAnswer == Answer::Yes;
        } else if (m_request.overwrite) {
            m_state.overwriteAnswer = Answer::Yes;
        } else {
            m_state.overwriteAnswer =
                m_prompter.show(overwriteQuestion(target.path().string()),
                                MessageStyle::ExclamationYesNo, kOverwriteTitle);
        }
        if (m_state.overwriteAnswer == Answer::No) {
            leftAlone(selectedName(), messages::kNotReplaced);
            m_state.overwriteAnswer =
                m_prompter.show(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle);
            return m_state.overwriteAnswer == Answer::Yes;
        }
        placeFile(true);
        placed();
        return true;
    }

    void placed()
    {
        ++m_tally.placed;
        tell(FileOutcome::Kind::Renamed, selectedName(), m_state.newName, {});
        m_ownFiles.placed(m_ordinal, std::move(m_state.newName), !m_request.deleteSource);
    }

    void unchanged(const std::string& name)
    {
        ++m_tally.unchanged;
        tell(FileOutcome::Kind::Unchanged, name, {}, {});
        m_ownFiles.keptName(m_state.newName);
    }

    void leftAlone(const std::string& name, std::string_view why)
    {
        ++m_tally.leftAlone;
        tell(FileOutcome::Kind::LeftAlone, name, {}, why);
    }

    void tell(FileOutcome::Kind kind, std::string_view name, std::string_view newName,
              std::string_view detail)
    {
        const FileOutcome outcome{kind, name, newName, detail};
        tellProgress(&outcome);
    }

    // Where the run stands, and what just became of a file if that is the news. The answer
    // is the user's Cancel: the run stops after the file at hand.
    void tellProgress(const FileOutcome* outcome)
    {
        if (m_host.entryDone({m_entriesBehind, m_filesBehind, m_state.selectedCount, outcome}))
            m_cancelRequested = true;
    }

    // Without replacing anything; a name taken by a file this run will still rename is
    // made free first.
    Placement placeMakingRoom()
    {
        Placement placement = placeFile(false);
        while (placement == Placement::NameTaken &&
               m_ownFiles.makeRoom(m_ordinal, m_state.targetPath))
            placement = placeFile(false);
        return placement;
    }

    // The copy, or the move when the source is to be deleted: either way the old target
    // stays whole until its replacement is complete.
    Placement placeFile(bool replace)
    {
        if (m_request.deleteSource)
            return m_files.move(m_state.sourcePath, m_state.targetPath, replace);
        return m_files.copy(m_state.sourcePath, m_state.targetPath, replace);
    }

    // A refresh that fails leaves the pointer and the label with the host: the failure is
    // reported as any other, and the run's end after it gives them back.
    void endOfRun()
    {
        m_host.runEnded(RunEnd::Finished);
        m_started = false;
    }

    RunOutcome earlyStop()
    {
        endRun(RunEnd::Stopped);
        return RunOutcome::EarlyStop;
    }

    RunOutcome errorTrap(const std::exception& failure)
    {
        ignoreFailure([&] {
            m_prompter.show(errorTrapMessage(describeFailure(failure)), MessageStyle::OkOnly);
        });
        endRun(RunEnd::Failed);
        return RunOutcome::ErrorTrap;
    }

    // The pointer and the label go back exactly once, whatever failed before.
    void endRun(RunEnd end)
    {
        if (std::exchange(m_started, false))
            ignoreFailure([&] { m_host.runEnded(end); });
    }

    template <typename Step> static void ignoreFailure(Step step)
    {
        try {
            step();
        } catch (const std::exception&) {
        }
    }

    NamingMode& m_mode;
    const RunRequest& m_request;
    RunHost& m_host;
    FileServices& m_files;
    Prompter& m_prompter;
    RunState m_state;
    ModeContext m_context;
    RunTally m_tally;
    std::unique_ptr<FileFacts> m_facts; // read once per file, for the run and its look ahead
    OwnFiles m_ownFiles;
    NameKeys m_names;               // how the target folder compares names
    int m_ordinal = -1;             // of the selected entry at hand, from 0
    mutable int m_nameOrdinal = -1; // whose name m_name holds
    mutable std::string m_name;
    bool m_cancelRequested = false; // the run is finishing the files it moved aside
    bool m_cancelled = false;
    bool m_finalReplaceAgreed = false; // to replace files that no trash can keep
    bool m_started = false;            // runEnded is owed
    int m_entriesBehind = 0;           // of the list, selected or not
    int m_filesBehind = 0;             // of the selected files
};

} // namespace

RunOutcome runBatch(NamingMode& mode, const RunRequest& request, RunHost& host, FileServices& files,
                    Prompter& prompter, RunTally* tally)
{
    RunFrame frame(mode, request, host, files, prompter);
    const RunOutcome outcome = frame.run();
    if (tally)
        *tally = frame.tally();
    return outcome;
}

std::string describeFailure(const std::exception& failure)
{
    // A FileError's what() is already "description: path".
    return failure.what();
}

void checkNewName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw FileError(messages::kInvalidFileName, std::filesystem::path(name));
}

} // namespace varnholt

#include "convert/batch_run.h"

#include <exception>

#include "convert/messages.h"
#include "convert/naming_mode.h"

namespace varnholt {

namespace {

using namespace messages;

// The frame of one run. Its steps keep the order the user sees: start, selection check,
// mode checks, the file loop (name rule, paths, transfer, name-problem step, progress
// tick), and one of the three ends.
class RunFrame {
public:
    RunFrame(NamingMode& mode, RunHost& host, FileServices& files, Prompter& prompter)
        : m_mode(mode), m_host(host), m_files(files),
          m_prompter(prompter), m_context{m_state, host, prompter}
    {
    }

    RunOutcome run()
    {
        try {
            startOfRun();
        } catch (const std::exception& failure) {
            return errorTrap(failure);
        }
        try {
            if (!selectionCheck() || !m_mode.checkFields(m_context) || !fileLoop())
                return earlyStop();
            endOfRun();
            return RunOutcome::Completed;
        } catch (const std::exception& failure) {
            if (!m_mode.trapsFailures())
                return errorTrap(failure);
            // Outside an entry (the End of run, say) the mode's trap reports the failure
            // once; going back into the loop would only repeat the same step.
            ignoreFailure([&] { m_mode.reportFailure(failure, m_context); });
            restorePointerAndLabel();
            return RunOutcome::ErrorTrap;
        }
    }

private:
    void startOfRun()
    {
        m_host.beginWait();
        m_waiting = true;
        m_progressShown = true;
        m_host.showProgress();
        m_host.repaintNow();
        m_state.nameProblem = 0;
    }

    bool selectionCheck()
    {
        m_state.selectedCount = 0;
        const int lastIndex = m_host.entryCount() - 1;
        for (m_state.fileIndex = 0; m_state.fileIndex <= lastIndex; ++m_state.fileIndex) {
            if (m_host.isSelected(m_state.fileIndex))
                ++m_state.selectedCount;
        }
        if (m_state.selectedCount < 1) {
            m_prompter.show(kNoFilesSelected, MessageStyle::Exclamation);
            m_host.focus(FocusTarget::SourceList);
            return false;
        }
        return true;
    }

    // False when the run is to stop early.
    bool fileLoop()
    {
        const int lastIndex = m_host.entryCount() - 1;
        for (m_state.fileIndex = 0; m_state.fileIndex <= lastIndex; ++m_state.fileIndex) {
            std::string name;
            if (m_host.isSelected(m_state.fileIndex)) {
                name = m_host.entryName(m_state.fileIndex);
                try {
                    if (!convertEntry(name))
                        return false;
                } catch (const std::exception& failure) {
                    if (!m_mode.trapsFailures())
                        throw;
                    m_mode.reportFailure(failure, m_context);
                }
            }
            if (m_state.nameProblem == -1) {
                if (!m_mode.handleNameProblem(name, m_context))
                    return false;
                m_state.nameProblem = 0;
            }
            m_host.tickProgress();
        }
        return true;
    }

    // Name rule, path building and transfer of one selected entry; false to stop early.
    bool convertEntry(const std::string& name)
    {
        switch (m_mode.nameRule(name, m_context)) {
        case NameVerdict::NameProblem:
            m_state.nameProblem = -1;
            return true;
        case NameVerdict::LeaveAlone:
            return true;
        case NameVerdict::Stop:
            return false;
        case NameVerdict::NewName:
            break;
        }
        checkNewName(m_state.newName);
        m_state.sourcePath = joinPath(m_host.sourceDirectory(), name);
        m_state.targetPath = joinPath(m_host.targetDirectory(), m_state.newName);
        return transfer();
    }

    bool transfer()
    {
        const auto& source = m_state.sourcePath;
        const auto& target = m_state.targetPath;
        if (m_files.sameFile(source, target))
            return true;
        switch (m_files.entryAt(target)) {
        case EntryKind::Directory:
            throw FileError::isDirectory(target);
        case EntryKind::None:
            placeFile(false);
            return true;
        case EntryKind::File:
            break;
        }
        if (m_host.overwriteTicked()) {
            m_state.overwriteAnswer = Answer::Yes;
        } else {
            m_state.overwriteAnswer =
                m_prompter.show(overwriteQuestion(target.string()), MessageStyle::ExclamationYesNo,
                                kOverwriteTitle);
        }
        if (m_state.overwriteAnswer == Answer::No) {
            m_state.overwriteAnswer =
                m_prompter.show(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle);
            return m_state.overwriteAnswer == Answer::Yes;
        }
        placeFile(true);
        return true;
    }

    // The copy, or the move when the source is to be deleted: either way the old target
    // stays whole until its replacement is complete.
    void placeFile(bool replace)
    {
        if (m_host.deleteSourceTicked())
            m_files.move(m_state.sourcePath, m_state.targetPath, replace);
        else
            m_files.copy(m_state.sourcePath, m_state.targetPath, replace);
    }

    void endOfRun()
    {
        m_host.rereadSourceList();
        m_host.rereadTargetList();
        m_host.writeTotals();
        m_host.recountSelection();
        restorePointerAndLabel();
    }

    RunOutcome earlyStop()
    {
        restorePointerAndLabel();
        return RunOutcome::EarlyStop;
    }

    RunOutcome errorTrap(const std::exception& failure)
    {
        ignoreFailure([&] {
            m_prompter.show(errorTrapMessage(describeFailure(failure)), MessageStyle::OkOnly);
        });
        restorePointerAndLabel();
        ignoreFailure([&] { m_host.repaintNow(); });
        ignoreFailure([&] { m_host.rereadSourceList(); });
        return RunOutcome::ErrorTrap;
    }

    // The pointer and the label go back exactly once, whatever failed before.
    void restorePointerAndLabel()
    {
        if (m_waiting) {
            m_waiting = false;
            ignoreFailure([&] { m_host.endWait(); });
        }
        if (m_progressShown) {
            m_progressShown = false;
            ignoreFailure([&] { m_host.hideProgress(); });
        }
    }

    template <typename Step> static void ignoreFailure(Step step)
    {
        try {
            step();
        } catch (const std::exception&) {
        }
    }

    NamingMode& m_mode;
    RunHost& m_host;
    FileServices& m_files;
    Prompter& m_prompter;
    RunState m_state;
    ModeContext m_context;
    bool m_waiting = false;
    bool m_progressShown = false;
};

} // namespace

RunOutcome runBatch(NamingMode& mode, RunHost& host, FileServices& files, Prompter& prompter)
{
    return RunFrame(mode, host, files, prompter).run();
}

std::string describeFailure(const std::exception& failure)
{
    if (const auto* fileError = dynamic_cast<const FileError*>(&failure))
        return fileError->fullText();
    return failure.what();
}

std::filesystem::path joinPath(const std::filesystem::path& directory, const std::string& name)
{
    // operator/ adds a separator only where the directory does not already end in one.
    return directory / std::filesystem::path(name);
}

void checkNewName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        throw FileError(messages::kInvalidFileName, std::filesystem::path(name));
}

} // namespace varnholt

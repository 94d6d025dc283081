#include "system/run_services.h"

#include <exception>
#include <utility>

#include "convert/naming_mode.h"
#include "system/entry_lookup.h"
#include "system/folder_names.h"
#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/source_listing.h"
#include "system/trash.h"

namespace varnholt {

RunServices::RunServices(std::string program)
    : RunServices(JournalFolder::standard(), Trash::forUser(), SystemCalls::real(),
                  std::move(program))
{
}

RunServices::RunServices(std::filesystem::path journalFolder, Trash trash, SystemCalls& calls,
                         std::string program)
    : m_journal(std::make_unique<JournalWriter>(journalFolder)),
      m_trash(std::make_unique<Trash>(std::move(trash))),
      m_ownFiles(std::make_unique<PosixFileServices>(calls)), m_files(m_ownFiles.get()),
      m_program(std::move(program)),
      m_locks(journalFolder.empty() ? std::filesystem::path() : journalFolder / "locks")
{
    m_ownFiles->keepRecords(m_journal.get(), m_trash.get());
}

RunServices::RunServices(FileServices& files) : m_files(&files), m_program("Varnholt"), m_locks({})
{
}

RunServices::~RunServices() = default;

void RunServices::useSourceListing(SourceListing listing)
{
    if (m_ownFiles)
        m_ownFiles->useSourceListing(std::move(listing));
}

PlanFolders RunServices::planFolders(const RunRequest& request)
{
    return foldersSeenBy(*m_files, request);
}

PlanFolders RunServices::foldersSeenBy(FileServices& files, const RunRequest& request,
                                       bool indexSelection)
{
    PlanFolders folders;
    try {
        folders.sameDirectory =
            files.sameFile(request.sourceDirectory / ".", request.targetDirectory / ".");
    } catch (const std::exception&) {
        // A folder that cannot be looked at is no folder the run can work in either.
        folders.sameDirectory = false;
    }
    // The run asks the same of the same folder, and so gets the answer its plan got.
    folders.targetNames = namesInFolder(request.targetDirectory);
    if (indexSelection && folders.sameDirectory) {
        // The selected names are in the index already: the folder's own lookup holds only
        // the others, which for a selection of a whole folder is next to nothing.
        auto selection = std::make_shared<const SelectionIndex>(request, folders.targetNames);
        auto others = entryLookup(
            request.targetDirectory, files, folders.targetNames,
            [selection](std::string_view key) { return selection->find(key).has_value(); });
        folders.targetHas = [selection, others,
                             keys = folders.targetNames](const std::string& name) {
            return selection->find(keys.key(name)).has_value() || others(name);
        };
        folders.selection = std::move(selection);
    } else {
        folders.targetHas = entryLookup(request.targetDirectory, files, folders.targetNames);
    }
    folders.sourceFacts = files.factsIn(request.sourceDirectory);
    folders.targetIsFolder = [&files, folder = request.targetDirectory](const std::string& name) {
        try {
            return files.entryAt(EntryPath(folder, name)) == EntryKind::Directory;
        } catch (const std::exception&) {
            return false;
        }
    };
    return folders;
}

RunPlan RunServices::plan(NamingMode& mode, const RunRequest& request, std::stop_token stop)
{
    // The user's own file services hold the folders of the run that may be going on: a
    // plan looks through file services of its own.
    if (m_ownFiles) {
        PosixFileServices files;
        return planRun(mode, request, foldersSeenBy(files, request), std::move(stop));
    }
    return planRun(mode, request, planFolders(request), std::move(stop));
}

std::shared_ptr<const PlanFolders> RunServices::keptPlanFolders(const RunRequest& request)
{
    if (!m_ownFiles)
        return std::make_shared<const PlanFolders>(foldersSeenBy(*m_files, request, true));
    struct Kept {
        PosixFileServices files;
        PlanFolders folders;
    };
    auto kept = std::make_shared<Kept>();
    kept->folders = foldersSeenBy(kept->files, request, true);
    return std::shared_ptr<const PlanFolders>(kept, &kept->folders);
}

std::string RunServices::holdFolders(const std::filesystem::path& source,
                                     const std::filesystem::path& target)
{
    m_held = FolderHold();
    m_held = m_locks.hold(source, target, m_program);
    return m_held.refusal();
}

RunOutcome RunServices::run(NamingMode& mode, const RunRequest& request, RunHost& host,
                            Prompter& prompter, RunTally* tally)
{
    // Held until the run has ended, put back what it moved aside and written its journal.
    FolderHold held = std::exchange(m_held, FolderHold());
    if (!held.holds(request.sourceDirectory, request.targetDirectory)) {
        held = FolderHold();
        held = m_locks.hold(request.sourceDirectory, request.targetDirectory, m_program);
    }
    if (held.refused()) {
        prompter.show(held.refusal(), MessageStyle::Exclamation);
        return RunOutcome::EarlyStop;
    }
    return runBatch(mode, request, host, *m_files, prompter, tally);
}

// The undo works on the files with plain file services: it keeps no record of its own, so
// it cannot be undone. It holds the folders of each run it looks at, as a run does, and
// does so also where runs are given their file services: the journals it reads are the
// user's all the same.
UndoResult RunServices::undo(RunHost& host, Prompter& prompter, const UndoOptions& options)
{
    PosixFileServices files;
    Trash trash = m_trash ? *m_trash : Trash::forUser();
    // The runs of this journal folder, held by its locks; the user's where runs are given
    // their file services.
    const std::filesystem::path journals =
        m_journal ? m_journal->folder() : JournalFolder::standard();
    const FolderLocks locks(m_journal ? m_locks.folder() : FolderLocks::standard());
    FolderHold held;
    UndoOptions holding = options;
    holding.holdFolders = [&](const std::filesystem::path& source,
                              const std::filesystem::path& target) {
        if (options.holdFolders) {
            if (std::string refusal = options.holdFolders(source, target); !refusal.empty())
                return refusal;
        }
        held = FolderHold();
        held = locks.hold(source, target, m_program);
        return held.refusal();
    };
    return undoLastRun(JournalFolder(journals), files, trash, host, prompter, holding);
}

bool RunServices::journalLost() const
{
    return m_journal && m_journal->lost();
}

std::filesystem::path RunServices::journalFolder() const
{
    return m_journal ? m_journal->folder() : std::filesystem::path();
}

} // namespace varnholt

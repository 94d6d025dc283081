// The one place where a run meets the file layer: file services that write each run's
// journal and keep what a run replaces in the desktop trash, the plan of a run as the
// preview and a dry run show it, and the undo of the last run. The window and
// varnholt-batch both take run, plan and undo from here.
#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

#include "convert/batch_run.h"
#include "convert/run_plan.h"
#include "system/run_undo.h"

namespace varnholt {

class FileServices;
class JournalWriter;
class NamingMode;
class PosixFileServices;
class Prompter;
class RunHost;
class SourceListing;
class Trash;
struct RunRequest;

class RunServices {
public:
    // The user's own: journals in the user's state folder, replaced files in the desktop
    // trash, so that every run can be taken back.
    RunServices();
    // Runs through `files` as they are, keeping no journal (tests give their own).
    explicit RunServices(FileServices& files);
    ~RunServices();
    RunServices(const RunServices&) = delete;
    RunServices& operator=(const RunServices&) = delete;

    FileServices& files() { return *m_files; }

    // The source folder's files as the caller just read them, for the next run only, so
    // that it need not read the folder again. Taken where the file services can use it.
    void useSourceListing(SourceListing listing);

    // What the run would do, found by looking at the folders and writing nothing. A plan
    // may be made on another thread while a run goes on (it gives up when `stop` is
    // asked); `mode` is the plan's own.
    PlanFolders planFolders(const RunRequest& request);
    RunPlan plan(NamingMode& mode, const RunRequest& request, std::stop_token stop = {});
    // The folders as plan() sees them, through file services of their own that live as long
    // as they do: the preview keeps them for the plans that differ only in their fields. In
    // place they come with the index of the selection, and the folder's names that the
    // selection holds are kept only there. `request` must outlive them.
    std::shared_ptr<const PlanFolders> keptPlanFolders(const RunRequest& request);

    RunOutcome run(NamingMode& mode, const RunRequest& request, RunHost& host, Prompter& prompter,
                   RunTally* tally = nullptr);

    // Takes back the newest run that has something to take back, from the user's journals.
    UndoResult undo(RunHost& host, Prompter& prompter, const UndoOptions& options = {});

    // The journal of the last run could not be written whole: it cannot be taken back.
    bool journalLost() const;
    std::filesystem::path journalFolder() const;

private:
    static PlanFolders foldersSeenBy(FileServices& files, const RunRequest& request,
                                     bool indexSelection = false);

    std::unique_ptr<JournalWriter> m_journal;
    std::unique_ptr<Trash> m_trash;
    std::unique_ptr<PosixFileServices> m_ownFiles;
    FileServices* m_files;
};

} // namespace varnholt

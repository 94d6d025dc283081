// The one place where a run meets the file layer: file services that write each run's
// journal and keep what a run replaces in the desktop trash, the plan of a run as the
// preview and a dry run show it, and the undo of the last run. The window and
// varnholt-batch both take run, plan and undo from here.
#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "convert/batch_run.h"
#include "convert/run_plan.h"
#include "system/folder_lock.h"
#include "system/run_undo.h"
#include "system/system_calls.h"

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
    // trash, so that every run can be taken back, and each run and undo holding its folders
    // against other runs for as long as it lasts. `program` is how those runs are told who
    // holds a folder: "Varnholt" for the window, "varnholt-batch" for the terminal's.
    explicit RunServices(std::string program = "Varnholt");
    // The same wiring with the journals in `journalFolder` (the folders' locks in its
    // "locks"), what runs replace in `trash`, and the file services' system calls through
    // `calls`: for tests, which keep their own state and data folders. Its undo takes back
    // the runs of that journal folder.
    RunServices(std::filesystem::path journalFolder, Trash trash,
                SystemCalls& calls = SystemCalls::real(), std::string program = "Varnholt");
    // Runs through `files` as they are, keeping no journal and holding no folder (tests give
    // their own).
    explicit RunServices(FileServices& files);
    ~RunServices();
    RunServices(const RunServices&) = delete;
    RunServices& operator=(const RunServices&) = delete;

    FileServices& files() { return *m_files; }

    // The source folder's files as the caller just read them, for the next run only, so
    // that it need not read the folder again. Taken where the file services can use it.
    void useSourceListing(SourceListing listing);

    // Holds the folders of the next run from now on, so that what the caller reads of them
    // before it (the source listing) is what the run finds. Returns why not, when another
    // run holds one of them; the run then takes them itself. Nothing for a dry run or a
    // plan, which take no folder.
    std::string holdFolders(const std::filesystem::path& source,
                            const std::filesystem::path& target);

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

    // A run whose folders another run holds changes nothing: it shows why, naming that run,
    // and stops early.
    RunOutcome run(NamingMode& mode, const RunRequest& request, RunHost& host, Prompter& prompter,
                   RunTally* tally = nullptr);

    // Takes back the newest run that has something to take back, from the user's journals,
    // holding that run's folders while it does.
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
    std::string m_program;
    FolderLocks m_locks;
    FolderHold m_held; // for the next run, by holdFolders()
};

} // namespace varnholt

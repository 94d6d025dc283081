// Taking runs back from their journals: moved files go back under their old names, copies
// the run made go, replaced files come back from the trash. Each undo takes back the newest
// run that still has something to take back, so undos go back through the kept runs one by
// one. A step whose files are no longer as the run left them is skipped and reported; an
// undo never overwrites, and follows no journal that names files outside its run's folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace varnholt {

class FileServices;
class Prompter;
class RunHost;
class Trash;
class JournalFolder;
struct RunJournal;

struct UndoResult {
    enum class Kind {
        NothingToUndo, // no kept journal has anything left to take back
        StillRunning,  // another program is still writing a run's journal
        Damaged,       // the journal cannot be followed: set aside, nothing done
        Declined,      // the user chose not to take the run back
        FolderInUse,   // another run holds one of the run's folders: nothing done
        Undone         // the steps were taken back, but for those skipped
    };
    Kind kind = Kind::NothingToUndo;
    std::filesystem::path journal; // the journal taken back, or found damaged
    // The run taken back: when it began (nanoseconds since the epoch), its folders, and
    // the files it had to take back when the undo began.
    std::int64_t started = 0;
    std::filesystem::path source;
    std::filesystem::path target;
    int files = 0;
    int undone = 0; // the files taken back
    bool cancelled = false;
    // "path: reason" for every step left as it is.
    std::vector<std::string> skipped;
    // What the undo passed over on its way to the run it took back: journals set aside as
    // damaged, runs whose folders are gone or replaced, runs an earlier undo left unfinished.
    std::vector<std::string> notes;
    std::string refusal; // FolderInUse: the message that names the run holding the folder
};

struct UndoOptions {
    // The window asks before it takes a run back; the terminal's undo does not.
    bool ask = true;
    // A run's start as the user reads it; by default "YYYY-MM-DD HH:MM" in local time.
    std::function<std::string(std::int64_t nanoseconds)> formatTime;
    // Called with the folders of the run about to be taken back, before anything of it is
    // looked at or changed, and again for each older run the undo goes on to: it holds
    // them for the undo, or returns why it cannot, which ends the undo with that message.
    std::function<std::string(const std::filesystem::path& source,
                              const std::filesystem::path& target)>
        holdFolders;
};

// Takes back the newest run in `folder` that has something to take back, as a run: the
// host's wait cursor, progress and Cancel, the refresh of both lists at the end, and one
// message that tells the outcome. `files` are plain file services, keeping no records of
// their own.
UndoResult undoLastRun(const JournalFolder& folder, FileServices& files, Trash& trash,
                       RunHost& host, Prompter& prompter, const UndoOptions& options = {});

// The message that tells the user how an undo went; at most `listed` skipped files are
// named, the rest counted.
std::string undoReport(const UndoResult& result, std::size_t listed);

// Where a run worked, as the user reads it: its target folder, or "source -> target".
std::string runFolders(const std::filesystem::path& source, const std::filesystem::path& target);

// A run's start as "YYYY-MM-DD HH:MM" in local time.
std::string runTime(std::int64_t nanoseconds);

} // namespace varnholt

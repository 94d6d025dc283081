// Taking the last run back from its journal: moved files go back under their old names,
// copies the run made go, replaced files come back from the trash. A step whose files are
// no longer as the run left them is skipped and reported; an undo never overwrites.
#pragma once

#include <filesystem>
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
        NothingToUndo, // no journal, or every step of the last one taken back already
        StillRunning,  // another program is still writing the last run's journal
        Undone         // the steps were taken back, but for those skipped
    };
    Kind kind = Kind::NothingToUndo;
    int undone = 0;
    bool cancelled = false;
    // "path: reason" for every step left as it is.
    std::vector<std::string> skipped;
};

// Takes back the run of the newest journal in `folder`, as a run: the host's wait cursor,
// progress and Cancel, the refresh of both lists at the end, and one message that tells
// the outcome. `files` are plain file services, keeping no records of their own.
UndoResult undoLastRun(const JournalFolder& folder, FileServices& files, Trash& trash,
                       RunHost& host, Prompter& prompter);

// The message that tells the user how an undo went; at most `listed` skipped files are
// named, the rest counted.
std::string undoReport(const UndoResult& result, std::size_t listed);

} // namespace varnholt

// How a run (or an undo) tells its caller how it goes: that it starts, where it stands in
// its list and what became of each file (the answer may stop it), how a long copy goes,
// where the focus goes after a failed check, and how it ended. Every member does nothing by
// default, so a host overrides only what it shows; what the run works on comes in its
// RunRequest. The run knows no widget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt {

// The field a failed check sends the focus to: a field of the naming mode, named by its
// key in the mode catalog, or the source list itself.
inline constexpr const char* kSourceListFocus = "source list";

// What became of one selected file, told when the run is done with it.
struct FileOutcome {
    enum class Kind {
        Renamed,   // copied or moved under its new name
        Unchanged, // the new name is its own
        LeftAlone, // a name problem, or a replace the user declined
        Failed     // the failure is in detail
    };
    Kind kind;
    std::string_view oldName;
    std::string_view newName; // of a file renamed
    std::string_view detail;  // why it was left alone or failed
};

// Where a run stands in its list. It is told once before the first entry, once when the run
// is done with a selected file (with `outcome`, before any question about that file is
// asked), and once after each entry of the list, selected or not (`entries` one more).
struct EntryDone {
    int entries = 0;       // entries of the list behind the run, selected or not
    int filesDone = 0;     // of the selected files, those behind the run
    int filesSelected = 0; // how many are selected
    // What just became of a selected file; null when the news is only how far the run is.
    const FileOutcome* outcome = nullptr;
};

// How a run or an undo ended, and so what its host brings up to date.
enum class RunEnd {
    // Before it changed anything (a check failed, a question was answered No): nothing is
    // re-read.
    Stopped,
    // Through its list, or cancelled: both lists are re-read (the target's after the
    // source's), both totals written anew and the selection counted anew, and then the
    // cursor and the progress go back.
    Finished,
    // A failure ended it, and the user has read about it: the cursor and the progress go
    // back and the window is painted first, then the source list alone is re-read.
    Failed,
    // An undo: refreshed as Finished, the progress put away before the cursor goes back.
    Undone,
};

class RunHost {
public:
    virtual ~RunHost() = default;

    // The run starts: the wait cursor is up and the progress shown and painted, until
    // runEnded.
    virtual void runStarted() {}

    // How far the run is (see EntryDone). True stops the run after the file at hand (Cancel),
    // followed by the end of a Finished run.
    virtual bool entryDone(const EntryDone& /*done*/) { return false; }

    // Between the chunks of a long copy: bytes done of the file's total. True stops the copy,
    // which leaves nothing behind, and the run as entryDone's true does.
    virtual bool copyProgressed(std::uint64_t /*done*/, std::uint64_t /*total*/) { return false; }

    // A failed check sends the user to a field (a key of the mode catalog) or to the source
    // list (kSourceListFocus).
    virtual void focus(const std::string& /*field*/) {}

    // The run is over: the host refreshes as `end` says and gives the window back, once for
    // each runStarted, whatever failed in between. A refresh that fails throws before the
    // window is given back: the run reports the failure, then ends again (Stopped or
    // Failed).
    virtual void runEnded(RunEnd /*end*/) {}
};

} // namespace varnholt

// How a run tells its caller how it goes: wait cursor, progress, Cancel, focus, and the
// refresh at its end. Every member does nothing by default, so a host overrides only what
// it shows; what the run works on comes in its RunRequest. The run knows no widget.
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

class RunHost {
public:
    virtual ~RunHost() = default;

    // The wait cursor, always balanced by the run.
    virtual void beginWait() {}
    virtual void endWait() {}

    // The progress label: shown with its current caption, stepped once per entry of the
    // list, hidden at the end. tickProgress() may paint, throttled by the host.
    virtual void showProgress() {}
    virtual void tickProgress() {}
    virtual void hideProgress() {}
    virtual void repaintNow() {}
    // Between the chunks of a long copy.
    virtual void copyProgressed(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    // After each selected entry: how many of the selected entries are done.
    virtual void entriesDone(int /*done*/, int /*selected*/) {}
    // What became of a selected file, once the run is done with it.
    virtual void fileDone(const FileOutcome& /*outcome*/) {}
    // Asked after each entry and between the chunks of a long copy: true ends the run
    // there, as an early stop followed by the end-of-run refresh.
    virtual bool cancelRequested() { return false; }

    // A failed check sends the user to a field (a key of the mode catalog) or to the source
    // list (kSourceListFocus).
    virtual void focus(const std::string& /*field*/) {}

    // The refresh at the end of a run, as separate steps.
    virtual void rereadSourceList() {}
    virtual void rereadTargetList() {}
    virtual void writeTotals() {}
    virtual void recountSelection() {}
};

} // namespace varnholt

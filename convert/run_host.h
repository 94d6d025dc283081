// What a run reads and writes of the main window. The run knows no widget.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace varnholt {

// The mode fields a failed check may send the focus to.
enum class FocusTarget { SourceList, FileLength, FillChar };

class RunHost {
public:
    virtual ~RunHost() = default;

    // The source list as it stood when the run began: entry names are the raw bytes
    // the system gave.
    virtual int entryCount() const = 0;
    virtual std::string entryName(int index) const = 0;
    virtual bool isSelected(int index) const = 0;

    virtual std::filesystem::path sourceDirectory() const = 0;
    virtual std::filesystem::path targetDirectory() const = 0;
    virtual bool deleteSourceTicked() const = 0;
    virtual bool overwriteTicked() const = 0;

    // The wait cursor, always balanced by the run.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;

    // The progress label: shown with its current caption, toggled once per entry,
    // hidden at the end. tick() may paint, throttled by the host.
    virtual void showProgress() = 0;
    virtual void tickProgress() = 0;
    virtual void hideProgress() = 0;
    virtual void repaintNow() = 0;
    // Between the chunks of a long copy.
    virtual void copyProgressed(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    // After each selected entry: how many of the selected entries are done.
    virtual void entriesDone(int /*done*/, int /*selected*/) {}
    // Asked after each entry and between the chunks of a long copy: true ends the run
    // there, as an early stop followed by the end-of-run refresh.
    virtual bool cancelRequested() { return false; }

    virtual void focus(FocusTarget target) = 0;

    // The refresh at the end of a run, as separate steps.
    virtual void rereadSourceList() = 0;
    virtual void rereadTargetList() = 0;
    virtual void writeTotals() = 0;
    virtual void recountSelection() = 0;
};

} // namespace varnholt

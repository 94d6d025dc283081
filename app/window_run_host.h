// The main window as a run sees it: what the run is asked to do, read from the two panes
// and the two boxes, and where it shows how it goes (cursor, progress, focus, the lists
// re-read at the end). Painting during a run is throttled to about
// 60 times a second, with user input held back (but for the progress dialog of a long
// run), so a long list is not slowed by painting and the window never looks hung.
#pragma once

#include "app/coarse_stopwatch.h"
#include "app/run_progress.h"
#include "convert/run_host.h"
#include "convert/run_request.h"

namespace varnholt {

class DirectoryPane;

// The window outside its panes, as far as a run is concerned.
class RunWindow {
public:
    virtual void setProgressShown(bool shown) = 0;
    // Moves the progress caption on by `steps` steps, one per entry, all at once: the run
    // tells the window about as often as it paints.
    virtual void stepProgress(int steps) = 0;
    // The mode field a failed check sends the user to, by its key in the mode catalog.
    virtual void focusField(const std::string& field) = 0;

protected:
    ~RunWindow() = default;
};

// What a run is asked to do, read from the panes and the two boxes as they stand now: the
// run and the preview both read it here, so they see the same entries and folders.
RunRequest requestFrom(const DirectoryPane& source, const DirectoryPane& target, bool deleteSource,
                       bool overwrite);

class WindowRunHost : public RunHost {
public:
    // The progress dialog of a long run opens over dialogParent.
    WindowRunHost(DirectoryPane& source, DirectoryPane& target, RunWindow& window,
                  QWidget* dialogParent);

    void beginWait() override;
    void endWait() override;
    void showProgress() override;
    void tickProgress() override;
    void hideProgress() override;
    void repaintNow() override;
    void copyProgressed(std::uint64_t done, std::uint64_t total) override;
    void entriesDone(int done, int selected) override;
    bool cancelRequested() override;
    void focus(const std::string& field) override;
    void rereadSourceList() override;
    void rereadTargetList() override;
    void writeTotals() override;
    void recountSelection() override;

private:
    // Paints when the last paint is longer ago than the feedback interval.
    void paintIfDue();
    // Moves the caption on by the entries done since it last moved.
    void showSteps();

    DirectoryPane& m_source;
    DirectoryPane& m_target;
    RunWindow& m_window;
    CoarseStopwatch m_sincePaint;
    int m_unshownSteps = 0;
    bool m_sourceJustReread = false; // the target list may take its names
    RunProgress m_progress;
};

} // namespace varnholt

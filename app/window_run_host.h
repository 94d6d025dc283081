// The main window as a run sees it: what the run is asked to do, read from the two panes
// and the two boxes, and where it shows how it goes (cursor, the "Working" caption, the
// progress dialog of a long run, focus, the lists re-read at the end). Painting during a run
// is throttled to about ten times a second, with user input held back (but for the progress
// dialog of a long run), so a long list is not slowed by painting and the window never
// looks hung.
#pragma once

#include <functional>
#include <string>

#include "app/coarse_stopwatch.h"
#include "app/run_progress.h"
#include "convert/run_host.h"
#include "convert/run_request.h"

class QLabel;

namespace varnholt {

class DirectoryPane;

// What a run is asked to do, read from the panes and the two boxes as they stand now: the
// run and the preview both read it here, so they see the same entries and folders.
RunRequest requestFrom(const DirectoryPane& source, const DirectoryPane& target, bool deleteSource,
                       bool overwrite);

class WindowRunHost : public RunHost {
public:
    // `working` is the window's "Working" caption, shown during a run and stepped once per
    // entry; the progress dialog of a long run opens over its window. `focusField` sends the
    // focus to a mode field, by its key in the mode catalog.
    WindowRunHost(DirectoryPane& source, DirectoryPane& target, QLabel& working,
                  std::function<void(const std::string&)> focusField);

    void runStarted() override;
    bool entryDone(const EntryDone& done) override;
    bool copyProgressed(std::uint64_t done, std::uint64_t total) override;
    void focus(const std::string& field) override;
    void runEnded(RunEnd end) override;

private:
    // Paints when the last paint is longer ago than the feedback interval.
    void paintIfDue();
    void repaintNow();
    // Moves the caption on by the entries done since it last moved.
    void showSteps();
    // The cursor and the caption go back; the dialog shows its last figures and hides.
    void endWait();
    void hideProgress();
    void rereadBothLists();
    void writeTotals();

    DirectoryPane& m_source;
    DirectoryPane& m_target;
    QLabel& m_working;
    std::function<void(const std::string&)> m_focusField;
    CoarseStopwatch m_sincePaint;
    int m_entries = 0;      // behind the run, as last told
    int m_unshownSteps = 0; // entries the caption has not moved for yet
    int m_filesDone = -1;   // as the dialog shows them; -1 before the first
    int m_filesSelected = 0;
    RunProgress m_progress;
};

} // namespace varnholt

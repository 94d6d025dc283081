// The progress of a long run: a modal dialog with the entries done of those selected, the
// bytes of a long copy, and Cancel (Escape too). It shows itself only when a run lasts
// longer than about half a second, so short runs look as they always did, and only while
// the run moves on: never over a question the run asks, and never once the run has ended.
#pragma once

#include <cstdint>

#include <QPointer>

#include "app/coarse_stopwatch.h"

class QProgressDialog;
class QWidget;

namespace varnholt {

class RunProgress {
public:
    // The dialog's objectName, for tests and assistive technology.
    static constexpr const char* kObjectName = "runProgress";
    // How often a run's figures and the window's caption are painted: about ten times a
    // second, which the eye follows, while painting (and telling assistive technology)
    // costs the run next to nothing.
    static constexpr qint64 kFeedbackMilliseconds = 100;

    explicit RunProgress(QWidget* window);
    // Hides the dialog; it keeps its last figures until the next run replaces it.
    ~RunProgress();

    // The run has ended: the dialog shows its last figures, hides, and stays hidden, also
    // while the run's closing message is read.
    void finish();

    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void entriesDone(int done, int selected);
    void bytesCopied(std::uint64_t done, std::uint64_t total);
    bool cancelled() const;

    // Lets the window paint and the dialog take its clicks and keys; while the dialog is
    // not shown, no input reaches any window, as before there was a dialog.
    void processEvents();

    // How long a run goes before the dialog shows; tests set 0.
    static void setShowDelay(int milliseconds);

private:
    void update(bool now);

    QWidget* m_window;
    QPointer<QProgressDialog> m_dialog;
    CoarseStopwatch m_sinceStart;
    CoarseStopwatch m_sinceUpdate;
    bool m_shown = false;
    bool m_finished = false;
    int m_done = 0;
    int m_selected = 0;
    std::uint64_t m_bytesDone = 0;
    std::uint64_t m_bytesTotal = 0;
};

} // namespace varnholt

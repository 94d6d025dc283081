// How long the main window takes to ask whether to take the last run back: opens the real
// window on START_DIR (best a small folder, so that listing it costs nothing), presses
// Ctrl+Z on its file list (Edit, Undo last run) and waits for the real message box. When
// the box is shown it answers No, so that nothing is taken back and the same run can be
// asked about again. Prints, one "name value" a line,
//   question_s      from the key press to the question's box shown
//   rss_before_mb   resident memory before the key press
//   peak_rss_mb     the process's peak resident memory (VmHWM) once the box was answered
// and the question itself on standard error. Ends with 1 when another box came instead
// (say "There is no run to undo.").
// Usage: undo_question START_DIR   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/frm_main.h"
#include "widgets/file_list_box.h"

namespace {

using Clock = std::chrono::steady_clock;

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in megabytes.
double statusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0;
}

// Notes when the first message box is shown and what it says, and answers it with No (or
// OK, for a box that has no No) once it is up.
class BoxWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && !shownAt) {
            shownAt = Clock::now();
            text = box->text().toStdString();
            QTimer::singleShot(0, box, [box] {
                QAbstractButton* no = box->button(QMessageBox::No);
                (no ? no : box->button(QMessageBox::Ok))->click();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    std::optional<Clock::time_point> shownAt;
    std::string text;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: undo_question START_DIR\n");
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "undo_question: cannot enter %s\n", argv[1]);
        return 66;
    }
    varnholt::FrmMain window;
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "undo_question: the window did not become active\n");
        return 70;
    }
    auto* files = window.findChild<varnholt::FileListBox*>(QStringLiteral("FileSource"));
    files->setFocus();
    QApplication::processEvents();

    BoxWatcher watcher;
    app.installEventFilter(&watcher);
    const double before = statusMegabytes("VmRSS:");
    const auto pressed = Clock::now();
    // The shortcut reaches the menu item as a user's key press does; the box it opens is
    // modal, so the click returns once the box has been answered and the undo is over.
    QTest::keyClick(files, Qt::Key_Z, Qt::ControlModifier);
    app.removeEventFilter(&watcher);
    if (!watcher.shownAt) {
        std::fprintf(stderr, "undo_question: Ctrl+Z showed no message box\n");
        return 1;
    }
    std::fprintf(stderr, "%s\n", watcher.text.c_str());
    if (watcher.text.rfind("Take back the run of ", 0) != 0)
        return 1;
    std::printf("question_s %.3f\n",
                std::chrono::duration<double>(*watcher.shownAt - pressed).count());
    std::printf("rss_before_mb %.1f\n", before);
    std::printf("peak_rss_mb %.1f\n", statusMegabytes("VmHWM:"));
    return 0;
}

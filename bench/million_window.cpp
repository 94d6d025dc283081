// The main window on a large folder, as a user meets it: prints, one "name value" a line,
//   listed_s          from the start of main() to the window shown with both panes filled
//   rss_listed_mb     resident memory then
//   select_all_s      the Select All click
//   first_rows_s      from opening the Preview to its first rows
//   change_to_rows_s  the longest time from a change of a field to the new rows shown
//                     (the whole plan made and its summary counted)
//   change_to_first_rows_s  the longest time from a change of a field to the first rows of
//                     its plan in the table
//   longest_stall_ms  the longest the event loop was held up while fields changed (a timer
//                     every 5 ms that records how late it comes)
//   rss_previewed_mb  resident memory with every file selected and previewed
// Usage: million_window DIR [CHANGES] [steps]   (offscreen unless QT_QPA_PLATFORM says
// otherwise). With "steps" the run is five steps, made with the steps list's own buttons
// before the preview opens (replace, case, a regular expression with groups, a template with
// {n:3}, Sequential Numbering), and the changes are typed into the last step's start number.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/frm_main.h"
#include "app/frm_preview.h"
#include "app/preview_model.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Runs the event loop until `done` holds, as a user's session would.
template <typename Done> void runUntil(Done done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void print(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

// Five steps, each added with "Add Step" (a copy of what the mode controls hold, selected)
// and then given its own mode and fields, as a user makes them. Returns the field the
// changes are typed into: the selected last step's.
QLineEdit* addFiveSteps(varnholt::FrmMain& window)
{
    const auto button = [&](const char* name) {
        return window.findChild<QAbstractButton*>(QLatin1String(name));
    };
    const auto type = [&](const char* name, const char* text) {
        window.findChild<QLineEdit*>(QLatin1String(name))->setText(QString::fromUtf8(text));
    };
    const auto addStep = [&](const char* option) {
        button("cmdAddStep")->click();
        button(option)->click();
    };
    addStep("optReplace");
    type("txtFind", "_");
    type("txtReplaceWith", "-");
    addStep("optCase");
    window.findChild<QComboBox*>(QStringLiteral("cboCaseTo"))->setCurrentIndex(1);
    addStep("optReplace");
    button("chkRegex")->setChecked(true);
    type("txtFind", "^([A-Za-z]+)-([0-9]+)");
    type("txtReplaceWith", "$2-$1");
    addStep("optTemplate");
    type("txtTemplate", "{name}.{n:3}{ext}");
    addStep("optSequential");
    type("txtSequentialPrefix", "trip_");
    type("txtSequentialStart", "1");
    return window.findChild<QLineEdit*>(QStringLiteral("txtSequentialStart"));
}

} // namespace

int main(int argc, char** argv)
{
    const auto start = Clock::now();
    if (argc < 2) {
        std::fprintf(stderr, "usage: million_window DIR [CHANGES]\n");
        return 64;
    }
    const int changes = argc > 2 ? std::stoi(argv[2]) : 5;
    const bool steps = argc > 3 && std::string(argv[3]) == "steps";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "million_window: cannot enter %s\n", argv[1]);
        return 66;
    }
    varnholt::FrmMain window;
    window.show();
    QApplication::processEvents();
    print("listed_s", secondsSince(start));
    print("rss_listed_mb", residentMegabytes());

    QLineEdit* typedInto = steps ? addFiveSteps(window)
                                 : window.findChild<QLineEdit*>(QStringLiteral("txtPrefixSize"));

    auto* selectAll = window.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"));
    const auto clicked = Clock::now();
    selectAll->click();
    print("select_all_s", secondsSince(clicked));

    const auto opened = Clock::now();
    window.findChild<QAction*>(QStringLiteral("mnuViewPreview"))->trigger();
    varnholt::FrmPreview& preview = *window.preview();
    // An empty folder's plan has no rows: it is made when nothing is pending any more.
    runUntil([&] { return !preview.updatePending(); });
    print("first_rows_s", secondsSince(opened));

    // The event loop's lateness, measured by a timer that should come every 5 ms.
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.elapsed() - 5);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start(5);
    double longestChange = 0;
    double longestToFirstRows = 0;
    // The model shows a plan's first rows from its top, by a reset or a change of row 0.
    Clock::time_point typed;
    bool firstRowsSeen = true;
    const auto firstRows = [&] {
        if (firstRowsSeen)
            return;
        firstRowsSeen = true;
        longestToFirstRows = std::max(longestToFirstRows, secondsSince(typed));
    };
    const varnholt::PreviewModel& model = preview.model();
    QObject::connect(&model, &QAbstractItemModel::modelReset, firstRows);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& topLeft) {
        if (topLeft.row() == 0)
            firstRows();
    });
    for (int change = 0; change < changes; ++change) {
        typed = Clock::now();
        firstRowsSeen = false;
        // A start number below 1 would stop the steps' plan before any row.
        typedInto->setText(QString::number(change % 2 + (steps ? 1 : 0)));
        runUntil([&] { return !preview.updatePending(); });
        longestChange = std::max(longestChange, secondsSince(typed));
    }
    ticker.stop();
    print("change_to_rows_s", longestChange);
    print("change_to_first_rows_s", longestToFirstRows);
    print("longest_stall_ms", static_cast<double>(longestStall));
    print("rss_previewed_mb", residentMegabytes());
    // What was planned, on the side, so that a plan stopped by its fields is not timed as a
    // plan of every file.
    if (model.rowCount() > 0) {
        const int last = model.rowCount() - 1;
        std::fprintf(stderr, "million_window: last row %s -> %s (%s)\n",
                     qPrintable(model.index(last, 0).data().toString()),
                     qPrintable(model.index(last, 1).data().toString()),
                     qPrintable(model.index(last, 2).data().toString()));
    }
    return 0;
}

// The main window on a 100,000-file directory: started there, moving the source pane there
// (read, sort, show, both labels) and Select All (one selection, one recount).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "app/frm_main.h"
#include "bench/large_directory.h"
#include "widgets/dir_list_box.h"
#include "widgets/file_list_box.h"

namespace {

using varnholt::bench::fileCount;
using varnholt::bench::largeDirectory;

template <typename Control> Control* control(const QObject& window, const char* name)
{
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("the window has no %s", name);
    return found;
}

// A window started in an empty folder, so only the measured steps meet the large one.
std::unique_ptr<varnholt::FrmMain> windowInEmptyFolder()
{
    const auto empty = std::filesystem::temp_directory_path() / "varnholt-bench-empty";
    std::filesystem::create_directories(empty);
    QDir::setCurrent(QString::fromStdString(empty.string()));
    auto window = std::make_unique<varnholt::FrmMain>();
    window->show();
    return window;
}

// The window started in the large folder, as from a terminal there: both panes read,
// laid out and painted.
void startInLargeDirectory(benchmark::State& state)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(largeDirectory().string()));
    for (auto _ : state) {
        varnholt::FrmMain window;
        window.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (control<QLabel>(window, "lblTargetTotal")->text() !=
            QStringLiteral("Total Files: %1").arg(fileCount))
            state.SkipWithError("the target pane did not list the folder");
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(startInLargeDirectory)->Unit(benchmark::kMillisecond);

void moveSourcePaneIntoLargeDirectory(benchmark::State& state)
{
    auto window = windowInEmptyFolder();
    auto* directories = control<varnholt::DirListBox>(*window, "DirSource");
    const auto empty = directories->path();
    for (auto _ : state) {
        directories->setPath(largeDirectory());
        QCoreApplication::processEvents(); // layout and paint, as the user waits for them
        state.PauseTiming();
        directories->setPath(empty);
        state.ResumeTiming();
    }
    if (control<QLabel>(*window, "lblSourceTotal")->text() != QStringLiteral("Total Files: 0"))
        state.SkipWithError("the source pane did not follow");
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(moveSourcePaneIntoLargeDirectory)->Unit(benchmark::kMillisecond);

void selectAllInLargeDirectory(benchmark::State& state)
{
    auto window = windowInEmptyFolder();
    control<varnholt::DirListBox>(*window, "DirSource")->setPath(largeDirectory());
    auto* files = control<varnholt::FileListBox>(*window, "FileSource");
    auto* selectAll = control<QPushButton>(*window, "cmdSelectAll");
    for (auto _ : state) {
        state.PauseTiming();
        files->refresh();
        state.ResumeTiming();
        selectAll->click();
        QCoreApplication::processEvents();
    }
    if (control<QLabel>(*window, "lblSourceSelected")->text() !=
        QStringLiteral("Selected Files: %1").arg(fileCount))
        state.SkipWithError("Select All did not end at the full count");
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(selectAllInLargeDirectory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return varnholt::bench::runBenchmarks(argc, argv);
}

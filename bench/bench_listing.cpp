// How fast a large directory lists: reading names and types, the natural sort, the
// pattern filter, and the whole file list (read, sort, model reset, layout and paint),
// also two lists on one folder, each reading it or both on one read.
// The directory of 100,000 empty files is made once in /tmp and kept for later runs;
// compare the figures with `ls -f DIR | wc -l` (bare readdir) and `ls DIR | wc -l`.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QItemSelection>
#include <QItemSelectionModel>

#include <benchmark/benchmark.h>

#include "bench/large_directory.h"
#include "names/directory_reader.h"
#include "names/name_pattern.h"
#include "names/natural_order.h"
#include "widgets/file_list_box.h"

namespace {

using varnholt::bench::fileCount;
using varnholt::bench::largeDirectory;

const std::vector<std::string>& largeNames()
{
    static const std::vector<std::string> names = varnholt::readFileNames(largeDirectory());
    return names;
}

void readFileNames(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(varnholt::readFileNames(largeDirectory()));
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(readFileNames)->Unit(benchmark::kMillisecond);

// The same names into one buffer, as the file lists keep them.
void readFileNameList(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(varnholt::readFileNameList(largeDirectory()));
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(readFileNameList)->Unit(benchmark::kMillisecond);

// What the window reads at start: files and sub-folders in one pass, the files sorted.
void readFolderListing(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(varnholt::readFolderListing(largeDirectory()));
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(readFolderListing)->Unit(benchmark::kMillisecond);

void sortNaturally(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> names = largeNames();
        state.ResumeTiming();
        varnholt::sortNaturally(names);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(sortNaturally)->Unit(benchmark::kMillisecond);

void sortNameListNaturally(benchmark::State& state)
{
    varnholt::NameList list;
    for (const auto& name : largeNames())
        list.push_back(name);
    for (auto _ : state) {
        state.PauseTiming();
        varnholt::NameList names = list;
        state.ResumeTiming();
        varnholt::sortNaturally(names);
        benchmark::DoNotOptimize(names.size());
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(sortNameListNaturally)->Unit(benchmark::kMillisecond);

// The floor the natural sort is measured against: std::sort on the raw bytes.
void sortByBytes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> names = largeNames();
        state.ResumeTiming();
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(sortByBytes)->Unit(benchmark::kMillisecond);

void filterByPattern(benchmark::State& state)
{
    const varnholt::NamePattern pattern("*.jpg; report-1?-*");
    for (auto _ : state) {
        std::size_t matched = 0;
        for (const auto& name : largeNames())
            matched += pattern.matches(name) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(filterByPattern)->Unit(benchmark::kMillisecond);

void fileListSetPath(benchmark::State& state)
{
    varnholt::FileListBox box;
    for (auto _ : state)
        box.setPath(largeDirectory());
    if (box.listCount() != fileCount)
        state.SkipWithError("the list does not hold every file");
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(fileListSetPath)->Unit(benchmark::kMillisecond);

// Two lists on one folder, as the window's panes start: each reading it, then both
// started on one read.
void twoFileListsReadingApart(benchmark::State& state)
{
    varnholt::FileListBox source, target;
    for (auto _ : state) {
        source.setPath(largeDirectory());
        target.setPath(largeDirectory());
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(twoFileListsReadingApart)->Unit(benchmark::kMillisecond);

void twoFileListsOnOneRead(benchmark::State& state)
{
    for (auto _ : state) {
        const varnholt::FolderListing listing = varnholt::readFolderListing(largeDirectory());
        varnholt::FileListBox source(listing), target(listing);
        benchmark::DoNotOptimize(target.listCount());
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(twoFileListsOnOneRead)->Unit(benchmark::kMillisecond);

// What the user waits for: the list read, laid out and painted in a shown window.
void fileListSetPathAndShow(benchmark::State& state)
{
    varnholt::FileListBox box;
    box.resize(300, 400);
    box.show();
    for (auto _ : state) {
        box.setPath(largeDirectory());
        box.doItemsLayout();
        box.repaint();
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(fileListSetPathAndShow)->Unit(benchmark::kMillisecond);

void fileListSelectAllAndCount(benchmark::State& state)
{
    varnholt::FileListBox box;
    box.setPath(largeDirectory());
    for (auto _ : state) {
        state.PauseTiming();
        box.selectionModel()->clear();
        state.ResumeTiming();
        box.selectAll();
        benchmark::DoNotOptimize(box.selectedCount());
    }
}
BENCHMARK(fileListSelectAllAndCount)->Unit(benchmark::kMillisecond);

// How a run reads the selection: entry by entry, here over a selection of 33,334
// separate ranges (every third entry), made in one step.
void fileListSelectedOneByOne(benchmark::State& state)
{
    varnholt::FileListBox box;
    box.setPath(largeDirectory());
    QItemSelection selection;
    for (int i = 0; i < fileCount; i += 3)
        selection.select(box.model()->index(i, 0), box.model()->index(i, 0));
    box.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    for (auto _ : state) {
        int count = 0;
        for (int i = 0; i < box.listCount(); ++i)
            count += box.selected(i) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(fileListSelectedOneByOne)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    largeNames(); // read once before anything is timed
    return varnholt::bench::runBenchmarks(argc, argv);
}

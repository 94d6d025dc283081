// How fast the plan of a large run is made: 100,000 selected names, in place, each rule's
// new name computed and checked against the run's own names and a set of names that stand
// for the target folder. A preview recomputes it after every change of the fields, so it
// must stay well under a second.
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "convert/naming_modes.h"
#include "convert/run_plan.h"

namespace {

using namespace varnholt;

constexpr int kEntries = 100000;

// 1.dat, 2.dat, ...: every new name of a numbering from 2 is the next file's old name.
std::vector<std::string> manyNames()
{
    std::vector<std::string> names;
    names.reserve(kEntries);
    char name[32];
    for (int i = 1; i <= kEntries; ++i) {
        std::snprintf(name, sizeof name, "%d.dat", i);
        names.emplace_back(name);
    }
    return names;
}

void planWithModes(benchmark::State& state, std::unique_ptr<NamingMode> (*make)())
{
    const std::vector<std::string> names = manyNames();
    RunRequest request;
    request.selectAll(names);
    request.deleteSource = true;
    PlanFolders folders;
    folders.sameDirectory = true;
    const std::unordered_set<std::string> existing(names.begin(), names.end());
    folders.targetHas = [&existing](const std::string& name) { return existing.count(name) > 0; };
    const auto mode = make();
    for (auto _ : state) {
        const RunPlan plan = planRun(*mode, request, folders);
        benchmark::DoNotOptimize(plan.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void planChainOfNumbers(benchmark::State& state)
{
    planWithModes(state, [] { return makeSequentialNumbering("", "2", ""); });
}
BENCHMARK(planChainOfNumbers)->Unit(benchmark::kMillisecond);

void planPrefixRenames(benchmark::State& state)
{
    planWithModes(state, [] { return makeFixedLengthPrefix("0", "x", false); });
}
BENCHMARK(planPrefixRenames)->Unit(benchmark::kMillisecond);

void planFillAddition(benchmark::State& state)
{
    planWithModes(state, [] { return makeCharacterFillAddition("8", "0", false); });
}
BENCHMARK(planFillAddition)->Unit(benchmark::kMillisecond);

// A regular expression with a group, compiled once for the plan as the preview does; to be
// within 1.5 times the prefix plan above.
void planRegexReplace(benchmark::State& state)
{
    planWithModes(state, [] {
        FindAndReplaceFields fields{"([0-9]+)", "x$1", true};
        return makeFindAndReplace(fields);
    });
}
BENCHMARK(planRegexReplace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

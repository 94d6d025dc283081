// How fast the plan of a large run is made: 100,000 selected names, in place, each rule's
// new name computed and checked against the run's own names and a set of names that stand
// for the target folder. A preview recomputes it after every change of the fields, so it
// must stay well under a second.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "convert/mode_catalog.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "convert/step_list.h"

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
    // A plan the fields stop, or one of problems, would time something else than renames.
    const RunPlan first = planRun(*mode, request, folders);
    if (first.hasProblems()) {
        state.SkipWithError(("the plan has problems: " + first.fieldProblem).c_str());
        return;
    }
    state.SetLabel(first.rows.back().oldName + " -> " + first.rows.back().newName);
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

// A step of the mode called `mode` on the command line: the window's start values, with
// `fields` set over them.
Step stepOf(const std::string& mode,
            std::initializer_list<std::pair<const char*, const char*>> fields = {})
{
    const auto& rows = modeCatalog();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const ModeRow& each) { return each.terminalName == mode; });
    Step step{mode, row == rows.end() ? FieldValues{} : row->initialValues()};
    for (const auto& [key, value] : fields)
        step.values.set(key, value);
    return step;
}

// Several changes in one run: each name goes through five steps, each working on what the
// one before gave ("7.dat", "7_photo.dat", "7_PHOTO.dat", "PHOTO-7.dat", "PHOTO-7.007.dat",
// "trip_7.007.dat"). To be within 3 times the plan of one Fixed length prefix step below.
void planFiveSteps(benchmark::State& state)
{
    planWithModes(state, [] {
        return std::unique_ptr<NamingMode>(makeStepList({
            stepOf("replace", {{"find", ".dat"}, {"with", "_photo.dat"}, {"whole-name", "1"}}),
            stepOf("case", {{"to", "upper"}}),
            stepOf("replace", {{"find", "([0-9]+)_(PHOTO)"}, {"with", "$2-$1"}, {"regex", "1"}}),
            stepOf("template", {{"template", "{name}.{n:3}{ext}"}}),
            stepOf("sequence", {{"prefix", "trip_"}, {"start", "1"}}),
        }));
    });
}
BENCHMARK(planFiveSteps)->Unit(benchmark::kMillisecond);

// The yardstick of the five steps: the same names through a list of one step.
void planOnePrefixStep(benchmark::State& state)
{
    planWithModes(state, [] {
        return std::unique_ptr<NamingMode>(
            makeStepList({stepOf("prefix", {{"size", "0"}, {"replacement", "x"}})}));
    });
}
BENCHMARK(planOnePrefixStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

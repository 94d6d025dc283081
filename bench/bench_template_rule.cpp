// The name template's rule over 1,000,000 names next to the Fixed length prefix rule over the
// same names, each through its mode as a run calls it: {name}_{n:3}{ext} must cost at most
// twice what the prefix rule costs, for a run over a large folder spends its time on the
// file system, not on making names.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "convert/file_facts.h"
#include "convert/naming_modes.h"

namespace {

using namespace varnholt;

constexpr int kNames = 1000000;

// IMG_0000001.jpg, IMG_0000002.jpg, ...: names as a camera's folder holds them.
const std::vector<std::string>& cameraNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        made.reserve(kNames);
        char name[32];
        for (int i = 1; i <= kNames; ++i) {
            std::snprintf(name, sizeof name, "IMG_%07d.jpg", i);
            made.emplace_back(name);
        }
        return made;
    }();
    return names;
}

void renameAll(benchmark::State& state, NamingMode& mode)
{
    const auto& names = cameraNames();
    FileFacts facts;
    if (!mode.checkFieldTexts(kNames).message.empty()) {
        state.SkipWithError("the fields do not pass their checks");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kNames; ++i) {
            EntryPlan plan = mode.rule(names[static_cast<std::size_t>(i)], i, facts);
            benchmark::DoNotOptimize(plan.newName.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void prefixRule(benchmark::State& state)
{
    const auto mode = makeFixedLengthPrefix("4", "x", false);
    renameAll(state, *mode);
}
BENCHMARK(prefixRule)->Unit(benchmark::kMillisecond);

void templateRule(benchmark::State& state)
{
    const auto mode = makeNameTemplate("{name}_{n:3}{ext}", "1", "1", false);
    renameAll(state, *mode);
}
BENCHMARK(templateRule)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

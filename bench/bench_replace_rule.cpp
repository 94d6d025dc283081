// How fast Find and replace's rule goes over 1,000,000 names, plain text and a regular
// expression with a group, to set beside perl doing the same to the same names:
//
//     build/bench/bench_replace_rule --write-names names.txt
//     time perl -pe 's/IMG_/Trip_/g' names.txt > /dev/null
//     time perl -pe 's/IMG_(\d+)/$1_trip/g' names.txt > /dev/null
//     build/bench/bench_replace_rule
//
// Most names are a camera's (IMG_000001.JPG); one in eight holds letters beyond ASCII, and
// one in sixteen has no match at all.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "convert/naming_modes.h"

namespace {

using namespace varnholt;

constexpr int kNames = 1000000;

std::vector<std::string> manyNames()
{
    std::vector<std::string> names;
    names.reserve(kNames);
    char name[64];
    for (int i = 0; i < kNames; ++i) {
        if (i % 16 == 3)
            std::snprintf(name, sizeof name, "notes_%06d.txt", i);
        else if (i % 8 == 1)
            std::snprintf(name, sizeof name, "\xc3\x84rger_IMG_%06d_\xe6\x97\xa5\xe6\x9c\xac.JPG",
                          i); // "Ärger_IMG_000001_日本.JPG"
        else
            std::snprintf(name, sizeof name, "IMG_%06d.JPG", i);
        names.emplace_back(name);
    }
    return names;
}

const std::vector<std::string>& names()
{
    static const std::vector<std::string> all = manyNames();
    return all;
}

void replaceInEveryName(benchmark::State& state, const FindAndReplaceFields& fields)
{
    const auto mode = makeFindAndReplace(fields);
    if (!mode->checkFieldTexts(kNames).message.empty()) {
        state.SkipWithError("the fields do not pass their checks");
        return;
    }
    FileFacts facts;
    for (auto _ : state) {
        for (const std::string& name : names()) {
            EntryPlan plan = mode->rule(name, 0, facts);
            benchmark::DoNotOptimize(plan.newName.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void plainText(benchmark::State& state)
{
    replaceInEveryName(state, {"IMG_", "Trip_"});
}
BENCHMARK(plainText)->Unit(benchmark::kMillisecond);

void plainTextWholeName(benchmark::State& state)
{
    replaceInEveryName(state, {"IMG_", "Trip_", false, false, false, true});
}
BENCHMARK(plainTextWholeName)->Unit(benchmark::kMillisecond);

void regexWithGroup(benchmark::State& state)
{
    replaceInEveryName(state, {"IMG_(\\d+)", "$1_trip", true});
}
BENCHMARK(regexWithGroup)->Unit(benchmark::kMillisecond);

void plainTextIgnoringCase(benchmark::State& state)
{
    replaceInEveryName(state, {"img_", "Trip_", false, true});
}
BENCHMARK(plainTextIgnoringCase)->Unit(benchmark::kMillisecond);

// The names one a line, for perl to work on the same names.
bool writeNames(const char* path)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string& name : names())
        out << name << '\n';
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-names") == 0)
        return writeNames(argv[2]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// How fast Change case puts 1,000,000 names in upper or lower case, the whole name: mostly
// camera names in ASCII ("IMG_000123.JPG"), one in eight with letters beyond ASCII. The same
// names, one a line, are what perl is measured on:
//     build/bench/bench_case_rule --names-file=/tmp/case-names.txt
//     perl -CS -pe '$_=uc' /tmp/case-names.txt >/dev/null
// (--names-file writes the file, then the benchmarks run as usual.)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "convert/file_facts.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"

namespace {

using namespace varnholt;

constexpr int kNames = 1000000;

// Names a person gives beside a camera's: German, Greek, Russian and Turkish letters.
const char* const kOtherStems[] = {"Stra\xc3\x9f"
                                   "e",
                                   "\xce\xa3\xce\xb1\xcf\x82",
                                   "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                                   "\xc4\xb0stanbul"};

std::string nameOf(int i)
{
    char name[64];
    if (i % 8 == 7)
        std::snprintf(name, sizeof name, "%s_%06d.jpg", kOtherStems[(i / 8) % 4], i);
    else
        std::snprintf(name, sizeof name, "IMG_%06d.JPG", i);
    return name;
}

const std::vector<std::string>& names()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> result;
        result.reserve(kNames);
        for (int i = 0; i < kNames; ++i)
            result.push_back(nameOf(i));
        return result;
    }();
    return list;
}

void changeEveryName(benchmark::State& state, const char* to)
{
    const auto mode = makeChangeCase(to, "both");
    FileFacts facts;
    const auto& list = names();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& name : list)
            bytes += mode->rule(name, 0, facts).newName.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void upperCaseWholeNames(benchmark::State& state)
{
    changeEveryName(state, "upper");
}
BENCHMARK(upperCaseWholeNames)->Unit(benchmark::kMillisecond);

void lowerCaseWholeNames(benchmark::State& state)
{
    changeEveryName(state, "lower");
}
BENCHMARK(lowerCaseWholeNames)->Unit(benchmark::kMillisecond);

void titleCaseWholeNames(benchmark::State& state)
{
    changeEveryName(state, "title");
}
BENCHMARK(titleCaseWholeNames)->Unit(benchmark::kMillisecond);

// Writes the names, one a line, for the measure of perl on the same names.
bool writeNames(const char* path)
{
    std::ofstream file(path, std::ios::binary);
    for (const std::string& name : names())
        file << name << '\n';
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    constexpr char kOption[] = "--names-file=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0) {
            if (!writeNames(argv[i] + sizeof kOption - 1)) {
                std::perror(argv[i] + sizeof kOption - 1);
                return 1;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    names(); // made before anything is timed
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

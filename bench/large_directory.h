// The directory of 100,000 empty files the large-directory benchmarks share. It is made
// once in /tmp and kept for later runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "names/directory_reader.h"

namespace varnholt::bench {

inline constexpr int fileCount = 100000;

// Names of the kinds a camera, a scanner and a person make, so that runs of digits,
// case and leading zeros all take part in the order.
inline std::string nameOf(int i)
{
    switch (i % 4) {
    case 0:
        return "IMG_" + std::to_string(i) + ".JPG";
    case 1:
        return "scan " + std::to_string(i % 977) + " page " + std::to_string(i) + ".pdf";
    case 2:
        return "Report-" + std::to_string(i / 10) + "-v" + std::to_string(i % 10) + ".txt";
    default: {
        char padded[32];
        std::snprintf(padded, sizeof padded, "track%07d.ogg", i);
        return padded;
    }
    }
}

inline const std::filesystem::path& largeDirectory()
{
    static const std::filesystem::path directory = [] {
        const std::filesystem::path path = "/tmp/varnholt-bench-100k";
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (varnholt::readFileNames(path).size() != fileCount) {
            for (int i = 0; i < fileCount; ++i) {
                const int fd =
                    ::open((path / nameOf(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0) {
                    std::perror("creating the benchmark directory");
                    std::exit(1);
                }
                ::close(fd);
            }
        }
        return path;
    }();
    return directory;
}

// The main of a benchmark program with widgets: an offscreen application unless a
// platform is named, the large directory made before anything is timed.
inline int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    largeDirectory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace varnholt::bench

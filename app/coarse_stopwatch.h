// Time since a start, read from the system's coarse monotonic clock: it moves in steps of a
// few milliseconds, and reading it costs next to nothing, where the precise clock costs
// some hundred nanoseconds under a hypervisor. A run looks at the time after every file to
// paint about ten times a second, a million times in a run over a million files.
#pragma once

#include <cstdint>
#include <ctime>

namespace varnholt {

class CoarseStopwatch {
public:
    CoarseStopwatch() : m_start(now()) {}

    void restart() { m_start = now(); }
    std::int64_t elapsedMilliseconds() const { return now() - m_start; }

private:
    static std::int64_t now()
    {
        timespec time{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &time);
        return std::int64_t{time.tv_sec} * 1000 + time.tv_nsec / 1'000'000;
    }

    std::int64_t m_start;
};

} // namespace varnholt

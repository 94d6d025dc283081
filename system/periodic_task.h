// A task run again and again on a thread of its own, so that the caller never waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace varnholt {

class PeriodicTask {
public:
    // Runs `task` every `interval`, the first time one interval from now.
    PeriodicTask(std::chrono::milliseconds interval, std::function<void()> task);
    // Stops: a task under way is finished first, and none begins afterwards.
    ~PeriodicTask();
    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;

private:
    void runUntilStopped();

    std::chrono::milliseconds m_interval;
    std::function<void()> m_task;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once everything it reads is ready
};

} // namespace varnholt

#include "system/periodic_task.h"

#include <utility>

#include <pthread.h>
#include <signal.h>

namespace varnholt {
namespace {

// Signals sent to the program (Ctrl+C, SIGTERM) go to the thread that does the work, never
// to a helper; faults that the helper itself causes still reach it.
void leaveSignalsToTheMainThread()
{
    sigset_t signals;
    sigfillset(&signals);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace

PeriodicTask::PeriodicTask(std::chrono::milliseconds interval, std::function<void()> task)
    : m_interval(interval), m_task(std::move(task)), m_thread([this] { runUntilStopped(); })
{
}

PeriodicTask::~PeriodicTask()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void PeriodicTask::runUntilStopped()
{
    leaveSignalsToTheMainThread();
    std::unique_lock lock(m_lock);
    auto next = std::chrono::steady_clock::now() + m_interval;
    while (!m_wake.wait_until(lock, next, [this] { return m_stopping; })) {
        lock.unlock();
        m_task();
        lock.lock();
        next = std::chrono::steady_clock::now() + m_interval;
    }
}

} // namespace varnholt

// The journal's flush runs beside the run: it must come again and again, and never after
// it is stopped, as what it flushes goes away then.
#include <atomic>
#include <chrono>
#include <thread>

#include <QTest>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/periodic_task.h"

using namespace varnholt;
using namespace std::chrono_literals;

namespace {

std::atomic<pthread_t> signalReceiver{};

void noteReceiver(int)
{
    signalReceiver = pthread_self();
}

// 0 when a signal that the main thread holds back waits for it, and then reaches it, while a
// PeriodicTask runs; 1 when the task's thread took it, 2 when it never came.
int whoTakesASignalBesideATask()
{
    struct sigaction note {};
    note.sa_handler = noteReceiver;
    sigaction(SIGUSR1, &note, nullptr);
    std::atomic<int> runs = 0;
    PeriodicTask task(1ms, [&] {
        ++runs;
        runs.notify_all();
    });
    runs.wait(0);

    sigset_t held, mask;
    sigemptyset(&held);
    sigaddset(&held, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &held, &mask);
    ::kill(::getpid(), SIGUSR1);
    // The task's thread, if it could take the signal, takes it when it next comes back from
    // the kernel: by the time the task has run twice more, it would have.
    for (const int sent = runs; runs < sent + 2;)
        runs.wait(runs.load());
    if (signalReceiver.load() != pthread_t{})
        return 1;
    // A signal held back and let through is handled before pthread_sigmask returns.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    return pthread_equal(signalReceiver.load(), pthread_self()) ? 0 : 2;
}

} // namespace

class TestPeriodicTask : public QObject {
    Q_OBJECT

private slots:
    void runsAgainAndAgainUntilStopped()
    {
        std::atomic<int> runs = 0;
        {
            PeriodicTask task(5ms, [&] { ++runs; });
            QTRY_VERIFY_WITH_TIMEOUT(runs >= 3, 5000);
        }
        const int atStop = runs;
        std::this_thread::sleep_for(30ms);
        QCOMPARE(runs.load(), atStop);
    }

    void aTaskUnderWayFinishesBeforeTheStop()
    {
        std::atomic<bool> started = false;
        std::atomic<bool> finished = false;
        {
            PeriodicTask task(1ms, [&] {
                started = true;
                std::this_thread::sleep_for(50ms);
                finished = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(started, 5000);
        }
        QVERIFY(finished);
    }

    // varnholt-batch stops at Ctrl+C or SIGTERM through a flag its main thread reads; the
    // signal must not be spent on the flushing thread.
    void signalsToTheProgramReachTheMainThread()
    {
        // In a child of its own, whose only other thread is the task's: the test framework
        // runs threads that would take the signal as well.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(whoTakesASignalBesideATask());
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void stoppedBeforeItsFirstTurnItNeverRuns()
    {
        std::atomic<int> runs = 0;
        {
            PeriodicTask task(1h, [&] { ++runs; });
        }
        QCOMPARE(runs.load(), 0);
    }
};

QTEST_APPLESS_MAIN(TestPeriodicTask)
#include "test_periodic_task.moc"

// The journal's flush runs beside the run: it must come again and again, and never after
// it is stopped, as what it flushes goes away then.
#include <atomic>
#include <chrono>
#include <thread>

#include <QTest>

#include "platform/periodic_task.h"

using namespace varnholt;
using namespace std::chrono_literals;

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

    void stoppedBeforeItsFirstTurnItNeverRuns()
    {
        std::atomic<int> runs = 0;
        {
            PeriodicTask task(1h, [&] { ++runs; });
        }
        QCOMPARE(runs.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPeriodicTask)
#include "test_periodic_task.moc"

// varnholt-batch as a script sees it: its exit status tells whether every selected file was
// done or deliberately left alone, whatever the mode and however the mode reports failures.
#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>
#include <QTest>

#include "support/test_dir.h"

using varnholt::test::TestDir;
namespace fs = std::filesystem;

class TestBatchDriver : public QObject {
    Q_OBJECT

private slots:
    void exitStatusTellsWhetherEveryFileWasDone_data();
    void exitStatusTellsWhetherEveryFileWasDone();
};

void TestBatchDriver::exitStatusTellsWhetherEveryFileWasDone_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("blocked"); // a folder in the target's place, or ""
    QTest::addColumn<int>("status");

    const QStringList letters{QStringLiteral("a1.txt"), QStringLiteral("a2.txt"),
                              QStringLiteral("a3.txt")};
    const QStringList numbers{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                              QStringLiteral("3.txt")};
    const QStringList padded{QStringLiteral("01.txt"), QStringLiteral("02.txt"),
                             QStringLiteral("03.txt")};
    const QStringList prefix{QStringLiteral("prefix"), QStringLiteral("--size=1"),
                             QStringLiteral("--replacement=b")};
    const QStringList fillAdd{QStringLiteral("fill-add"), QStringLiteral("--length=2"),
                              QStringLiteral("--fill=0")};
    const QStringList fillSub{QStringLiteral("fill-sub"), QStringLiteral("--fill=0")};
    const QStringList sequence{QStringLiteral("sequence"), QStringLiteral("--prefix=n"),
                               QStringLiteral("--start=1")};

    QTest::newRow("prefix, all done") << letters << prefix << QString() << 0;
    QTest::newRow("prefix, one file failed") << letters << prefix << QStringLiteral("b2.txt") << 2;
    QTest::newRow("fill-add, all done") << numbers << fillAdd << QString() << 0;
    QTest::newRow("fill-add, one file failed")
        << numbers << fillAdd << QStringLiteral("02.txt") << 2;
    QTest::newRow("fill-sub, all done") << padded << fillSub << QString() << 0;
    QTest::newRow("fill-sub, one file failed") << padded << fillSub << QStringLiteral("2.txt") << 2;
    QTest::newRow("sequence, all done") << letters << sequence << QString() << 0;
    QTest::newRow("sequence, one file failed")
        << letters << sequence << QStringLiteral("n2.txt") << 2;
    QTest::newRow("prefix, a name problem passed over")
        << QStringList{QStringLiteral("abc.txt"), QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("prefix"), QStringLiteral("--size=2"),
                       QStringLiteral("--replacement=b"), QStringLiteral("--ignore")}
        << QString() << 0;
    QTest::newRow("prefix, a name without a dot failed")
        << QStringList{QStringLiteral("abc.txt"), QStringLiteral("abc")} << prefix << QString()
        << 2;
    QTest::newRow("fill-add, a field check stops the run")
        << numbers
        << QStringList{QStringLiteral("fill-add"), QStringLiteral("--length=0"),
                       QStringLiteral("--fill=0")}
        << QString() << 1;
}

void TestBatchDriver::exitStatusTellsWhetherEveryFileWasDone()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, options);
    QFETCH(QString, blocked);
    QFETCH(int, status);

    TestDir dir;
    for (const QString& name : sources)
        dir.write("src/" + name.toStdString(), "content");
    dir.mkdir("dst");
    if (!blocked.isEmpty())
        dir.mkdir("dst/" + blocked.toStdString());

    QStringList arguments{options.first(), QString::fromStdString((dir / "src").string()),
                          QString::fromStdString((dir / "dst").string())};
    arguments += options.mid(1);
    QProcess driver;
    driver.start(qEnvironmentVariable("VARNHOLT_BATCH"), arguments);
    QVERIFY2(driver.waitForFinished(60000), "varnholt-batch did not finish");
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QVERIFY2(driver.exitCode() == status, driver.readAllStandardOutput().constData());
}

QTEST_GUILESS_MAIN(TestBatchDriver)
#include "test_batch_driver.moc"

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

namespace {

struct DriverResult {
    int exitCode = -1;
    QString output;
};

DriverResult runDriver(const QStringList& arguments)
{
    QProcess driver;
    driver.start(qEnvironmentVariable("VARNHOLT_BATCH"), arguments);
    if (!driver.waitForFinished(60000) || driver.exitStatus() != QProcess::NormalExit)
        return {};
    return {driver.exitCode(), QString::fromUtf8(driver.readAllStandardOutput())};
}

} // namespace

class TestBatchDriver : public QObject {
    Q_OBJECT

private slots:
    void exitStatusTellsWhetherEveryFileWasDone_data();
    void exitStatusTellsWhetherEveryFileWasDone();
    void dryRunPrintsThePlanAndChangesNothing_data();
    void dryRunPrintsThePlanAndChangesNothing();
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
    const DriverResult result = runDriver(arguments);
    QVERIFY2(result.exitCode == status, qPrintable(result.output));
}

void TestBatchDriver::dryRunPrintsThePlanAndChangesNothing_data()
{
    QTest::addColumn<QString>("targetFolder"); // "src", a link to it, or "dst"
    QTest::addColumn<QStringList>("extraOptions");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<int>("status");

    const QStringList chain{
        QStringLiteral("1.txt  2.txt  rename, after the file of that name moves"),
        QStringLiteral("2.txt  3.txt  rename"),
        QStringLiteral("2 to rename, 0 unchanged, 0 conflicts")};
    QTest::newRow("chain in place") << QStringLiteral("src") << QStringList() << chain << 0;
    QTest::newRow("one folder through a link")
        << QStringLiteral("link") << QStringList() << chain << 0;
    QTest::newRow("a file outside the run is asked about")
        << QStringLiteral("dst") << QStringList()
        << QStringList{QStringLiteral("1.txt  2.txt  rename"),
                       QStringLiteral("2.txt  3.txt  target exists, will ask"),
                       QStringLiteral("1 to rename, 0 unchanged, 1 conflict")}
        << 2;
    QTest::newRow("fields that stop the run")
        << QStringLiteral("src") << QStringList{QStringLiteral("--start=")}
        << QStringList{QStringLiteral("Sequential start cannot be null.")} << 1;
}

void TestBatchDriver::dryRunPrintsThePlanAndChangesNothing()
{
    QFETCH(QString, targetFolder);
    QFETCH(QStringList, extraOptions);
    QFETCH(QStringList, expectedLines);
    QFETCH(int, status);

    TestDir dir;
    dir.write("src/1.txt", "one");
    dir.write("src/2.txt", "two");
    dir.write("dst/3.txt", "outside");
    fs::create_directory_symlink(dir / "src", dir / "link");
    const auto before = dir.names("src");

    QStringList arguments{QStringLiteral("sequence"),
                          QString::fromStdString((dir / "src").string()),
                          QString::fromStdString((dir / targetFolder.toStdString()).string()),
                          QStringLiteral("--start=2"),
                          QStringLiteral("--delete"),
                          QStringLiteral("--dry-run")};
    arguments += extraOptions;
    const DriverResult result = runDriver(arguments);
    // Columns are padded to the longest name: compared with runs of blanks as one.
    const QString output = result.output.simplified();
    QCOMPARE(result.exitCode, status);
    for (const QString& line : expectedLines)
        QVERIFY2(output.contains(line.simplified()), qPrintable(output));
    QCOMPARE(dir.names("src"), before);
    QCOMPARE(dir.read("dst/3.txt"), std::string("outside"));
}

QTEST_GUILESS_MAIN(TestBatchDriver)
#include "test_batch_driver.moc"

// Runs on real FAT and exFAT drives, as camera cards and USB sticks are: they take names that
// differ only in case for one. Every content must survive, the plan must say what the run
// does, undo must bring back the exact names, and the drive must be left clean. The plan and
// the run are held to each other the same way on an NTFS disk through ntfs-3g, which keeps
// case: the plan, the dry run and the run must agree on which drive they are on.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

#include "convert/name_keys.h"
#include "support/agreeing_prompter.h"
#include "support/batch_driver.h"
#include "support/fake_run_host.h"
#include "support/fuse_volume.h"
#include "support/plan_meets_run.h"
#include "support/test_dir.h"
#include "system/folder_names.h"
#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/run_services.h"
#include "system/run_undo.h"
#include "system/trash.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;
using Kind = FuseVolume::Kind;

Q_DECLARE_METATYPE(varnholt::test::PlanRunCase)
Q_DECLARE_METATYPE(FuseVolume::Kind)
using Names = std::vector<std::string>;
Q_DECLARE_METATYPE(Names)

class TestCaseBlindRuns : public QObject {
    Q_OBJECT

private slots:
    void everyContentSurvivesAndUndoRestoresTheNames_data();
    void everyContentSurvivesAndUndoRestoresTheNames();
    void planAndRunAgreeOnHowTheDriveComparesNames_data();
    void planAndRunAgreeOnHowTheDriveComparesNames();
    void dryRunAndRunAskTheSameQuestions_data();
    void dryRunAndRunAskTheSameQuestions();
};

void TestCaseBlindRuns::everyContentSurvivesAndUndoRestoresTheNames_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<PlanRunCase>("run");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("asks");     // whether the run asks anything
    QTest::addColumn<bool>("fromDisk"); // the source folder lies on the system disk
    QTest::addColumn<bool>("restores"); // undo brings back every source file by its name
    for (const Kind kind : {Kind::Fat, Kind::Exfat}) {
        const auto add = [kind](const char* what, PlanRunCase run, const char* plan, bool asks,
                                bool fromDisk = false, bool restores = true) {
            QTest::addRow("%s, %s", FuseVolume::name(kind), what)
                << kind << run << QString::fromUtf8(plan) << asks << fromDisk << restores;
        };
        add("numbering over names that differ only in case",
            {"sequence|img_|1|", {"a.jpg", "b.jpg", "IMG_1.jpg", "IMG_2.jpg"}, {}},
            "a.jpg>img_1.jpg rename, after the file of that name moves; "
            "b.jpg>img_2.jpg rename, after the file of that name moves; "
            "IMG_1.jpg>img_3.jpg rename; IMG_2.jpg>img_4.jpg rename; ",
            false);
        // The drive takes a rename straight to the new spelling as no change: the run goes
        // by way of a temporary name, and so does the undo.
        add("a case-only new name", {"prefix|1|A", {"a.txt"}, {}}, "a.txt>A.txt rename; ", false);
        add("a case-only new name among others", {"sequence|IMG_|1|", {"img_1.jpg", "b.jpg"}, {}},
            "img_1.jpg>IMG_1.jpg rename; b.jpg>IMG_2.jpg rename; ", false);
        add("a chain that differs only in case", {"sequence||2|", {"1.TXT", "2.txt"}, {}},
            "1.TXT>2.TXT rename, after the file of that name moves; 2.txt>3.txt rename; ", false);
        add("a swap that differs only in case", {"sequence||1|", {"2.txt", "1.TXT"}, {}},
            "2.txt>1.txt rename, after the file of that name moves; 1.TXT>2.TXT rename; ", false);
        add("a character the drive refuses", {"prefix|1|a:", {"xb.txt", "yc.txt"}, {}},
            "xb.txt>a:b.txt invalid new name; yc.txt>a:c.txt invalid new name; ", true);
        add("case twins moved onto the drive",
            {"prefix|0|", {"Img_1.jpg", "IMG_1.jpg"}, {}, false, true},
            "Img_1.jpg>Img_1.jpg rename; "
            "IMG_1.jpg>IMG_1.jpg same new name as another file, will ask; ",
            true, true, false);
        add("a file outside the run in other case",
            {"sequence||1|", {"a.txt"}, {"1.TXT"}, false, true},
            "a.txt>1.txt target exists, will ask; ", true, true);
    }
}

void TestCaseBlindRuns::everyContentSurvivesAndUndoRestoresTheNames()
{
    QFETCH(Kind, kind);
    QFETCH(PlanRunCase, run);
    QFETCH(QString, plan);
    QFETCH(bool, asks);
    QFETCH(bool, fromDisk);
    QFETCH(bool, restores);

    FuseVolume volume(kind);
    if (!volume.mounted())
        QSKIP(volume.skipReason().constData());
    TestDir disk;
    const fs::path source = fromDisk ? disk.path() / "src" : volume.root() / "src";
    const fs::path target = volume.root() / "dst";
    fs::create_directories(source);
    fs::create_directories(target);
    const fs::path journals = disk.path() / "state";
    const NameKeys sourceNames = namesInFolder(source);
    const NameKeys targetNames = namesInFolder(target);
    QVERIFY(targetNames.ignoresCase());
    QCOMPARE(sourceNames.ignoresCase(), !fromDisk);

    PlanRunResult result;
    {
        RunServices services(journals, Trash(disk.path() / "data" / "Trash", ::geteuid()));
        result = planMeetsRun(run, source, target, services.files(), sourceNames, targetNames);
    }
    QVERIFY2(result.differs.empty(), result.differs.c_str());
    QCOMPARE(QString::fromStdString(result.plan), plan);
    QCOMPARE(!result.shown.empty(), asks);
    // A drive without owners and hard links has no trash, and gets no trash folder.
    for (const auto& entry : fs::directory_iterator(volume.root()))
        QVERIFY2(entry.path().filename().string().rfind(".Trash", 0) != 0, entry.path().c_str());

    {
        PosixFileServices files;
        Trash trash(disk.path() / "data" / "Trash", ::geteuid());
        FakeRunHost host(source, target);
        AgreeingPrompter prompter;
        const UndoResult undone =
            undoLastRun(JournalFolder(journals), files, trash, host, prompter);
        // Every file the run renamed is counted and taken back, on a drive that numbers
        // files anew and gives them the time of a rename.
        if (restores)
            QCOMPARE(undone.undone, result.placed);
    }
    Snapshot before;
    for (const auto& name : run.selected)
        before[name] = "content of " + name;
    if (restores)
        QCOMPARE(snapshot(source), before);
    else
        QVERIFY(snapshot(source) != before);
    QVERIFY2(volume.clean(), volume.checkReport().constData());
}

// The same cases on drives that ignore case and on one that keeps it: the plan, made as the
// preview makes it, and the run, through the file services of a real run, must find the
// same drive, and the run must end as the plan's rows say.
void TestCaseBlindRuns::planAndRunAgreeOnHowTheDriveComparesNames_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<PlanRunCase>("run");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("asks");
    for (const Kind kind : {Kind::Fat, Kind::Exfat, Kind::Ntfs}) {
        const bool blind = FuseVolume::ignoresCase(kind);
        const auto add = [kind](const char* what, PlanRunCase run, const char* plan, bool asks) {
            QTest::addRow("%s, %s", FuseVolume::name(kind), what)
                << kind << run << QString::fromUtf8(plan) << asks;
        };
        add("a lone name made capital", {"replace|a|A", {"a.txt"}, {}}, "a.txt>A.txt rename; ",
            false);
        add("a new name that another file has in other case", {"replace|a|b", {"a.txt"}, {"B.txt"}},
            blind ? "a.txt>b.txt target exists, will ask; " : "a.txt>b.txt rename; ", blind);
        // From the disk, which keeps case: the two new names are one on a drive that ignores it.
        add("names that meet only in case, moved in",
            {"replace|b|B", {"ab.jpg", "Ab.jpg"}, {}, false, true},
            blind ? "ab.jpg>aB.jpg rename; Ab.jpg>AB.jpg same new name as another file, will ask; "
                  : "ab.jpg>aB.jpg rename; Ab.jpg>AB.jpg rename; ",
            blind);
    }
    // Only a drive that keeps case holds both: the new name is another file's.
    QTest::newRow("NTFS, a new name that is its case twin's")
        << Kind::Ntfs << PlanRunCase{"replace|x|X", {"x.txt"}, {"X.txt"}}
        << "x.txt>X.txt target exists, will ask; " << true;
}

void TestCaseBlindRuns::planAndRunAgreeOnHowTheDriveComparesNames()
{
    QFETCH(Kind, kind);
    QFETCH(PlanRunCase, run);
    QFETCH(QString, plan);
    QFETCH(bool, asks);

    FuseVolume volume(kind);
    if (!volume.mounted())
        QSKIP(volume.skipReason().constData());
    TestDir disk;
    // A run in place is on the drive; one into another folder comes from the disk.
    const fs::path source = run.inPlace ? volume.root() / "src" : disk.path() / "src";
    const fs::path target = volume.root() / "dst";
    fs::create_directories(source);
    fs::create_directories(target);
    const NameKeys names = FuseVolume::ignoresCase(kind) ? caseBlindNames() : NameKeys();

    PlanRunResult result;
    {
        RunServices services(disk.path() / "state",
                             Trash(disk.path() / "data" / "Trash", ::geteuid()));
        result = planMeetsRun(run, source, target, services.files(),
                              run.inPlace ? names : NameKeys(), names);
    }
    QCOMPARE(result.planIgnoresCase, FuseVolume::ignoresCase(kind));
    QVERIFY2(result.differs.empty(), result.differs.c_str());
    QCOMPARE(QString::fromStdString(result.plan), plan);
    QCOMPARE(!result.shown.empty(), asks);
    for (const auto& shown : result.shown)
        QVERIFY2(shown.find("already exists") != std::string::npos, shown.c_str());
    QVERIFY2(volume.clean(), volume.checkReport().constData());
}

// varnholt-batch's dry run prints the plan, and the run that follows asks what the plan said
// it would ask, no more and no less: answered No, the folder is as it was.
void TestCaseBlindRuns::dryRunAndRunAskTheSameQuestions_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Names>("files");      // in the folder before the run
    QTest::addColumn<QString>("selected"); // the one file renamed, in place
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("status"); // what the dry run says of the file
    QTest::addColumn<Names>("after");    // the folder after the run, answered No
    for (const Kind kind : {Kind::Fat, Kind::Exfat, Kind::Ntfs}) {
        const bool blind = FuseVolume::ignoresCase(kind);
        QTest::addRow("%s, a lone name made capital", FuseVolume::name(kind))
            << kind << Names{"a.txt"} << "a.txt"
            << "a"
            << "A"
            << "rename" << Names{"A.txt"};
        QTest::addRow("%s, a new name that another file has in other case", FuseVolume::name(kind))
            << kind << Names{"B.txt", "a.txt"} << "a.txt"
            << "a"
            << "b" << (blind ? "target exists, will ask" : "rename")
            << (blind ? Names{"B.txt", "a.txt"} : Names{"B.txt", "b.txt"});
    }
    QTest::newRow("NTFS, a new name that is its case twin's")
        << Kind::Ntfs << Names{"X.txt", "x.txt"} << "x.txt"
        << "x"
        << "X"
        << "target exists, will ask" << Names{"X.txt", "x.txt"};
}

void TestCaseBlindRuns::dryRunAndRunAskTheSameQuestions()
{
    QFETCH(Kind, kind);
    QFETCH(Names, files);
    QFETCH(QString, selected);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(QString, status);
    QFETCH(Names, after);

    FuseVolume volume(kind);
    if (!volume.mounted())
        QSKIP(volume.skipReason().constData());
    const fs::path folder = volume.root() / "photos";
    fs::create_directories(folder);
    for (const std::string& file : files)
        writeFile(folder / file, "content of " + file);
    // The options before "--", the file after it.
    const auto run = [&](const QStringList& options) {
        return runDriver(QStringList{QStringLiteral("replace"), text(folder), text(folder),
                                     QStringLiteral("--find"), find, QStringLiteral("--with"), with,
                                     QStringLiteral("--delete")} +
                         options + QStringList{QStringLiteral("--"), selected});
    };

    const DriverResult planned =
        run({QStringLiteral("--dry-run"), QStringLiteral("--format"), QStringLiteral("tsv")});
    // A line of column names, then the file's row.
    const QStringList row =
        planned.output.split(QLatin1Char('\n')).value(1).split(QLatin1Char('\t'));
    QCOMPARE(row.value(0), selected);
    QCOMPARE(row.value(2), status);
    const bool planAsks = status.endsWith(QStringLiteral("will ask"));
    QCOMPARE(planned.exitCode, planAsks ? 2 : 0);

    const DriverResult ran = run({QStringLiteral("--answer"), QStringLiteral("no")});
    // The overwrite question (or, with no trash on the drive, the one in its place), once
    // where the plan said the run would ask, and no question at all where it said it would not.
    const QRegularExpression overwrite(QStringLiteral("^[^:\n]+: File .* already exists"),
                                       QRegularExpression::MultilineOption);
    QCOMPARE(ran.errors.count(overwrite), planAsks ? 1 : 0);
    QVERIFY2(ran.output.contains(QStringLiteral(" 0 asked")) == !planAsks,
             qPrintable(ran.output + ran.errors));
    Names listed;
    for (const auto& entry : fs::directory_iterator(folder))
        listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, after);
    QVERIFY2(volume.clean(), volume.checkReport().constData());
}

QTEST_GUILESS_MAIN(TestCaseBlindRuns)
#include "test_case_blind_runs.moc"

// Runs on real FAT and exFAT drives, as camera cards and USB sticks are: they take names that
// differ only in case for one. Every content must survive, the plan must say what the run
// does, undo must bring back the exact names, and the drive must be left clean.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QTest>

#include <unistd.h>

#include "convert/name_keys.h"
#include "support/agreeing_prompter.h"
#include "support/fake_run_host.h"
#include "support/fuse_volume.h"
#include "support/plan_meets_run.h"
#include "support/test_dir.h"
#include "system/folder_names.h"
#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/run_undo.h"
#include "system/trash.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;
using Kind = FuseVolume::Kind;

Q_DECLARE_METATYPE(varnholt::test::PlanRunCase)
Q_DECLARE_METATYPE(FuseVolume::Kind)

class TestCaseBlindRuns : public QObject {
    Q_OBJECT

private slots:
    void everyContentSurvivesAndUndoRestoresTheNames_data();
    void everyContentSurvivesAndUndoRestoresTheNames();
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
        JournalWriter journal(journals);
        Trash trash(disk.path() / "data" / "Trash", ::geteuid());
        PosixFileServices files;
        files.keepRecords(&journal, &trash);
        result = planMeetsRun(run, source, target, files, sourceNames, targetNames);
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

QTEST_GUILESS_MAIN(TestCaseBlindRuns)
#include "test_case_blind_runs.moc"

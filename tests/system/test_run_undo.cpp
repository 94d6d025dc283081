// Runs on real folders with their journal and trash, then taken back: the folders must end
// as they began, byte for byte, replaced files must come back out of the trash, and what
// can no longer be taken back must be reported and left as it is.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "support/agreeing_prompter.h"
#include "support/fake_run_host.h"
#include "support/killed_runs.h"
#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "support/undo_folders.h"
#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/run_undo.h"
#include "system/trash.h"

using namespace varnholt;
using namespace varnholt::test;

class TestRunUndo : public QObject {
    Q_OBJECT

private slots:
    void everyModesRunIsTakenBack_data();
    void everyModesRunIsTakenBack();
    void aLinkMovedAsItsFileIsMadeAgain();
    void whatChangedIsReportedAndNothingIsOverwritten();
    void aRunIsTakenBackOnce();
    void aRunStillGoingIsLeftAlone();
    void undoGoesBackThroughTheRuns();
    void aDamagedJournalIsNotFollowed_data();
    void aDamagedJournalIsNotFollowed();
};

void TestRunUndo::everyModesRunIsTakenBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("lastNewName");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("deleteSource");

    const std::pair<const char*, const char*> modes[] = {{"prefix", "b3.txt"},
                                                         {"fill-add", "0000x3.txt"},
                                                         {"fill-sub", "3.txt"},
                                                         {"sequence", "5.txt"}};
    for (const auto& [mode, lastNewName] : modes) {
        QTest::addRow("%s, in place", mode) << mode << lastNewName << true << true;
        QTest::addRow("%s, copied to another folder", mode)
            << mode << lastNewName << false << false;
        QTest::addRow("%s, moved to another folder", mode) << mode << lastNewName << false << true;
    }
}

// Each run replaces a file that is not part of it (kept in the trash), and the numbering
// in place is a chain: 2 -> 3 -> 4 -> 5 moves files aside on the way.
void TestRunUndo::everyModesRunIsTakenBack()
{
    QFETCH(QString, mode);
    QFETCH(QString, lastNewName);
    QFETCH(bool, inPlace);
    QFETCH(bool, deleteSource);

    UndoFolders folders;
    const fs::path target = inPlace ? folders.src() : folders.dst();
    const bool numbering = mode == QLatin1String("sequence");
    const std::vector<std::string> names =
        numbering ? std::vector<std::string>{"2.txt", "3.txt", "4.txt"}
                  : std::vector<std::string>{"x1.txt", "x2.txt", "x3.txt"};
    for (const auto& name : names)
        writeFile(folders.src() / name, "content of " + name);
    const auto runMode = makeMode(mode.toStdString());
    if (!inPlace || !numbering)
        writeFile(target / lastNewName.toStdString(), "a file the run replaces");
    writeFile(target / ".hidden", "not part of the run");
    const Snapshot sourceBefore = snapshot(folders.src());
    const Snapshot targetBefore = snapshot(folders.dst());

    FakeRunHost host(folders.src(), target);
    host.setEntries(names);
    host.deleteSource = deleteSource;
    host.overwrite = true;
    QCOMPARE(folders.run(*runMode, host), RunOutcome::Completed);
    QVERIFY(snapshot(folders.src()) != sourceBefore || snapshot(folders.dst()) != targetBefore);
    const auto kept = folders.trashNames("info").size();
    QCOMPARE(kept, std::size_t(!inPlace || !numbering ? 1 : 0));

    std::string report;
    const UndoResult result = folders.undo(&report);
    QVERIFY2(result.skipped.empty(), joined(result.skipped).constData());
    QCOMPARE(report, messages::undoCount(static_cast<int>(names.size())));
    QCOMPARE(result.undone, static_cast<int>(names.size()));
    QCOMPARE(snapshot(folders.src()), sourceBefore);
    QCOMPARE(snapshot(folders.dst()), targetBefore);
    QVERIFY(folders.trashNames("files").empty());
    QVERIFY(folders.trashNames("info").empty());
}

void TestRunUndo::aLinkMovedAsItsFileIsMadeAgain()
{
    UndoFolders folders;
    writeFile(folders.src() / "data.txt", "the linked file");
    fs::create_symlink("data.txt", folders.src() / "link.txt");
    const Snapshot before = snapshot(folders.src());

    FakeRunHost host(folders.src(), folders.dst());
    host.setEntries({"link.txt"});
    host.deleteSource = true;
    const auto mode = makeMode("prefix");
    QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    QVERIFY(!fs::is_symlink(folders.src() / "link.txt"));
    QCOMPARE(readFile(folders.dst() / "bink.txt"), std::string("the linked file"));

    QVERIFY(folders.undo().skipped.empty());
    QCOMPARE(snapshot(folders.src()), before);
    QVERIFY(fs::is_empty(folders.dst()));
}

// Moves to another folder, then the user works on: one new name's file is changed, one is
// removed, and one old name is taken by a new file. Each is reported and left; the rest,
// and nothing more, is taken back, and a later undo takes back what was freed meanwhile.
void TestRunUndo::whatChangedIsReportedAndNothingIsOverwritten()
{
    UndoFolders folders;
    for (const char* name : {"x1.txt", "x2.txt", "x3.txt", "x4.txt"})
        writeFile(folders.src() / name, std::string("content of ") + name);
    writeFile(folders.dst() / "b1.txt", "the old b1");
    FakeRunHost host(folders.src(), folders.dst());
    host.setEntries({"x1.txt", "x2.txt", "x3.txt", "x4.txt"});
    host.deleteSource = true;
    host.overwrite = true;
    const auto mode = makeMode("prefix");
    QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);

    writeFile(folders.dst() / "b1.txt", "changed after the run");
    fs::remove(folders.dst() / "b2.txt");
    writeFile(folders.src() / "x3.txt", "a new file under an old name");

    std::string report;
    const UndoResult result = folders.undo(&report);
    // Listed in the run's order.
    const std::vector<std::string> expected{
        messages::undoSkipLine((folders.dst() / "b1.txt").string(), messages::kUndoChanged),
        messages::undoSkipLine((folders.dst() / "b1.txt").string(), messages::kUndoNameTaken),
        messages::undoSkipLine((folders.dst() / "b2.txt").string(), messages::kUndoGone),
        messages::undoSkipLine((folders.src() / "x3.txt").string(), messages::kUndoNameTaken),
    };
    QCOMPARE(result.skipped, expected);
    QCOMPARE(result.undone, 1);
    QVERIFY(report.starts_with(messages::undoCount(1) + "\r\n" + messages::kUndoLeftIntro));

    const Snapshot afterUndo{{"x3.txt", "a new file under an old name"},
                             {"x4.txt", "content of x4.txt"}};
    QCOMPARE(snapshot(folders.src()), afterUndo);
    const Snapshot leftInTarget{{"b1.txt", "changed after the run"},
                                {"b3.txt", "content of x3.txt"}};
    QCOMPARE(snapshot(folders.dst()), leftInTarget);
    QCOMPARE(folders.trashNames("files"), std::vector<std::string>{"b1.txt"});
    QCOMPARE(readFile(folders.homeTrash() / "files" / "b1.txt"), std::string("the old b1"));

    // The user frees the old name: the skipped step goes through, the others are still
    // skipped, and what was taken back stays so.
    fs::rename(folders.src() / "x3.txt", folders.src() / "x3 (mine).txt");
    const UndoResult again = folders.undo();
    QCOMPARE(again.undone, 1);
    QCOMPARE(again.skipped.size(), std::size_t(3));
    QCOMPARE(readFile(folders.src() / "x3.txt"), std::string("content of x3.txt"));
    QVERIFY(!fs::exists(folders.dst() / "b3.txt"));
}

void TestRunUndo::aRunIsTakenBackOnce()
{
    UndoFolders folders;
    std::string report;
    QCOMPARE(folders.undo(&report).kind, UndoResult::Kind::NothingToUndo);
    QCOMPARE(report, std::string(messages::kNothingToUndo));

    writeFile(folders.src() / "x1.txt", "one");
    FakeRunHost host(folders.src(), folders.src());
    host.setEntries({"x1.txt"});
    host.deleteSource = true;
    const auto mode = makeMode("prefix");
    QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    QCOMPARE(folders.undo().kind, UndoResult::Kind::Undone);
    // A run of the window: wait cursor, progress, and both lists re-read at its end.
    const std::vector<std::string> calls = folders.undoCalls();
    QCOMPARE(calls.front(), std::string("beginWait"));
    QCOMPARE(calls.back(), std::string("endWait"));
    for (const char* call : {"showProgress", "tick", "rereadSource", "rereadTarget", "writeTotals",
                             "recount", "hideProgress"})
        QVERIFY2(std::find(calls.begin(), calls.end(), call) != calls.end(), call);

    writeFile(folders.src() / "b1.txt", "not the run's");
    QCOMPARE(folders.undo(&report).kind, UndoResult::Kind::NothingToUndo);
    QCOMPARE(report, std::string(messages::kNothingToUndo));
    QCOMPARE(readFile(folders.src() / "x1.txt"), std::string("one"));
    QCOMPARE(readFile(folders.src() / "b1.txt"), std::string("not the run's"));

    // A run that changes nothing leaves no journal: the undo still finds nothing to do.
    FakeRunHost idle(folders.src(), folders.src());
    idle.setEntries({"x1.txt"}, false);
    QCOMPARE(folders.run(*mode, idle), RunOutcome::EarlyStop);
    QCOMPARE(folders.undo().kind, UndoResult::Kind::NothingToUndo);

    // Nor does a run whose only placement found its name taken.
    {
        JournalWriter journal(folders.journals());
        PosixFileServices files;
        files.keepRecords(&journal, nullptr);
        files.beginRun(folders.src(), folders.src());
        QCOMPARE(files.move(folders.src() / "x1.txt", folders.src() / "b1.txt", false),
                 Placement::NameTaken);
        files.endRun();
    }
    QCOMPARE(JournalFolder(folders.journals()).journals().size(), std::size_t(1));
    QCOMPARE(folders.undo(&report).kind, UndoResult::Kind::NothingToUndo);
    QCOMPARE(report, std::string(messages::kNothingToUndo));
}

// A journal still held by its run (in another program, say) is not touched.
void TestRunUndo::aRunStillGoingIsLeftAlone()
{
    UndoFolders folders;
    writeFile(folders.src() / "x1.txt", "one");
    JournalWriter journal(folders.journals());
    Trash trash(folders.homeTrash(), ::geteuid());
    PosixFileServices files;
    files.keepRecords(&journal, &trash);
    files.beginRun(folders.src(), folders.src());
    QCOMPARE(files.move(folders.src() / "x1.txt", folders.src() / "y1.txt", false),
             Placement::Done);

    std::string report;
    QCOMPARE(folders.undo(&report).kind, UndoResult::Kind::StillRunning);
    QCOMPARE(report, std::string(messages::kRunStillGoing));
    QVERIFY(fs::exists(folders.src() / "y1.txt"));

    files.endRun();
    QVERIFY(folders.undo().skipped.empty());
    QCOMPARE(readFile(folders.src() / "x1.txt"), std::string("one"));
}

void TestRunUndo::undoGoesBackThroughTheRuns()
{
    UndoFolders folders;
    writeFile(folders.src() / "x1.txt", "in the first folder");
    writeFile(folders.dst() / "x1.txt", "in the second folder");
    const auto mode = makeMode("prefix");
    for (const fs::path& folder : {folders.src(), folders.dst()}) {
        FakeRunHost host(folder, folder);
        host.setEntries({"x1.txt"});
        host.deleteSource = true;
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    }

    for (const fs::path& folder : {folders.dst(), folders.src()}) {
        std::string report;
        const UndoResult result = folders.undo(&report);
        QCOMPARE(result.kind, UndoResult::Kind::Undone);
        QCOMPARE(result.target, folder);
        QCOMPARE(folders.shown().size(), std::size_t(2));
        const std::string question = folders.shown().front();
        QVERIFY2(question.starts_with("Take back the run of ") &&
                     question.ends_with(" in " + folder.string() + ": 1 file?"),
                 question.c_str());
        QCOMPARE(question, messages::undoQuestion(runTime(result.started), folder.string(), 1));
        QCOMPARE(report, messages::undoCount(1));
        QCOMPARE(
            readFile(folder / "x1.txt"),
            std::string(folder == folders.src() ? "in the first folder" : "in the second folder"));
        QVERIFY(!fs::exists(folder / "b1.txt"));
    }
    QCOMPARE(folders.undo().kind, UndoResult::Kind::NothingToUndo);
}

void TestRunUndo::aDamagedJournalIsNotFollowed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a name with ..") << QStringLiteral("dots");
    QTest::newRow("a file outside the run's folders") << QStringLiteral("outside");
    QTest::newRow("a kept file outside the trash") << QStringLiteral("trash");
}

// A journal whose steps, if followed, would move a file outside the run's folders: the undo
// says that it is damaged and changes nothing, the journal included.
void TestRunUndo::aDamagedJournalIsNotFollowed()
{
    QFETCH(QString, damage);
    UndoFolders folders;
    const fs::path outside = folders.root() / "outside";
    fs::create_directories(outside);
    writeFile(folders.dst() / "g.txt", "a file of the target folder");
    writeFile(outside / "stolen.txt", "a file elsewhere");
    const auto identityOf = [](const fs::path& path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        return FileIdentity::of(status);
    };
    {
        JournalWriter journal(folders.journals());
        journal.begin(folders.src(), folders.dst());
        if (damage == QLatin1String("dots")) {
            journal.intend(StepKind::Move, folders.src() / "../outside/f.txt",
                           folders.dst() / "g.txt", identityOf(folders.dst() / "g.txt"));
        } else if (damage == QLatin1String("outside")) {
            journal.intend(StepKind::Move, outside / "f.txt", folders.dst() / "g.txt",
                           identityOf(folders.dst() / "g.txt"));
        } else {
            journal.kept(folders.dst() / "victim.txt",
                         TrashEntry{outside / "stolen.txt", outside / "stolen.txt.trashinfo"},
                         identityOf(outside / "stolen.txt"));
            // The replace the kept file made room for.
            journal.intend(StepKind::Move, folders.src() / "h.txt", folders.dst() / "victim.txt",
                           identityOf(folders.dst() / "g.txt"));
        }
        journal.end();
    }
    const auto latest = JournalFolder(folders.journals()).latest();
    QVERIFY(latest);
    const fs::path file = *latest;
    const std::string journalBefore = readFile(file);
    const Snapshot targetBefore = snapshot(folders.dst());
    const Snapshot outsideBefore = snapshot(outside);

    std::string report;
    const UndoResult result = folders.undo(&report);
    QCOMPARE(result.kind, UndoResult::Kind::Damaged);
    QCOMPARE(report, messages::journalDamaged(file.string()));
    QCOMPARE(folders.shown().size(), std::size_t(1)); // no question first
    QCOMPARE(snapshot(folders.dst()), targetBefore);
    QCOMPARE(snapshot(outside), outsideBefore);
    QCOMPARE(readFile(file), journalBefore);
}

QTEST_APPLESS_MAIN(TestRunUndo)
#include "test_run_undo.moc"

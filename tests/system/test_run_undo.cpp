// Runs on real folders with their journal and trash, then taken back: the folders must end
// as they began, byte for byte, replaced files must come back out of the trash, and what
// can no longer be taken back must be reported and left as it is.
#include <chrono>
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
#include "system/run_services.h"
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
    void aFailingRefreshStillGivesTheWindowBack();
    void aRunStillGoingIsLeftAlone();
    void undoGoesBackThroughTheRuns();
    void aDamagedJournalIsSetAsideAndTheRunBeforeIsTakenBack_data();
    void aDamagedJournalIsSetAsideAndTheRunBeforeIsTakenBack();
    void oldJournalsSpellingPathsWithDotsAreReadNormalised();
    void aRunWhoseFolderWasReplacedIsPassedOver();
    void anUnfinishedRunDoesNotHideTheRunsBefore();
    void aFileWhoseOldNameIsTakenIsNotLeftHidden();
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
        RunServices services(folders.journals(), Trash(folders.homeTrash(), ::geteuid()));
        FileServices& files = services.files();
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
// The lists are re-read after the files are back; a list that cannot be re-read (its
// folder gone, say) still leaves the wait cursor and the progress put away, once.
void TestRunUndo::aFailingRefreshStillGivesTheWindowBack()
{
    UndoFolders folders;
    writeFile(folders.src() / "x1.txt", "one");
    FakeRunHost host(folders.src(), folders.src());
    host.setEntries({"x1.txt"});
    host.deleteSource = true;
    QCOMPARE(folders.run(*makeMode("prefix"), host), RunOutcome::Completed);

    FakeRunHost undoHost(folders.src(), folders.src());
    undoHost.onRereadSource = [] { throw FileError("No such file or directory", "/gone"); };
    PosixFileServices files;
    Trash trash(folders.homeTrash(), ::geteuid());
    AgreeingPrompter prompter;
    QCOMPARE(undoLastRun(JournalFolder(folders.journals()), files, trash, undoHost, prompter).kind,
             UndoResult::Kind::Undone);
    QCOMPARE(readFile(folders.src() / "x1.txt"), std::string("one"));
    QCOMPARE(undoHost.calls.front(), std::string("beginWait"));
    QCOMPARE(undoHost.count("rereadSource"), 1);
    QCOMPARE(undoHost.count("endWait"), 1);
    QCOMPARE(undoHost.count("hideProgress"), 1);
}

void TestRunUndo::aRunStillGoingIsLeftAlone()
{
    UndoFolders folders;
    writeFile(folders.src() / "x1.txt", "one");
    RunServices services(folders.journals(), Trash(folders.homeTrash(), ::geteuid()));
    FileServices& files = services.files();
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

void TestRunUndo::aDamagedJournalIsSetAsideAndTheRunBeforeIsTakenBack_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("window");
    for (const bool window : {true, false}) {
        const char* where = window ? "window" : "terminal";
        QTest::addRow("%s: a name with ..", where) << QStringLiteral("dots") << window;
        QTest::addRow("%s: a file outside the run's folders", where)
            << QStringLiteral("outside") << window;
        QTest::addRow("%s: a kept file outside the trash", where)
            << QStringLiteral("trash") << window;
        QTest::addRow("%s: no journal's head", where) << QStringLiteral("head") << window;
    }
}

// A journal whose steps, if followed, would move a file outside the run's folders: it is
// told once, by its path and what is wrong, and set aside untouched. The terminal's undo
// ends there and the next one takes back the run before; the window's goes on to the run
// before in one question that names the set-aside journal.
void TestRunUndo::aDamagedJournalIsSetAsideAndTheRunBeforeIsTakenBack()
{
    QFETCH(QString, damage);
    QFETCH(bool, window);
    UndoFolders folders;
    const fs::path outside = folders.root() / "outside";
    fs::create_directories(outside);
    writeFile(folders.src() / "x1.txt", "the earlier run's file");
    writeFile(folders.dst() / "g.txt", "a file of the target folder");
    writeFile(outside / "stolen.txt", "a file elsewhere");
    {
        FakeRunHost host(folders.src(), folders.src());
        host.setEntries({"x1.txt"});
        host.deleteSource = true;
        QCOMPARE(folders.run(*makeMode("prefix"), host), RunOutcome::Completed);
    }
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
        } else if (damage == QLatin1String("outside") || damage == QLatin1String("head")) {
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
    const auto journals = JournalFolder(folders.journals()).journals();
    QCOMPARE(journals.size(), std::size_t(2));
    const fs::path file = journals.back();
    if (damage == QLatin1String("head")) {
        std::string text = readFile(file);
        text.replace(0, text.find('\n'), "not a journal");
        writeFile(file, text);
    }
    const std::string journalBefore = readFile(file);
    const Snapshot targetBefore = snapshot(folders.dst());
    const Snapshot outsideBefore = snapshot(outside);
    const fs::path aside = file.string() + ".damaged";
    const std::string reason = damage == QLatin1String("head") ? messages::kJournalNoHead
                                                               : messages::kJournalOutsideFolders;
    const std::string note = messages::journalSetAside(file.string(), reason, aside.string());

    std::string report;
    const UndoResult result = folders.undo(&report, window);
    QCOMPARE(snapshot(folders.dst()), targetBefore);
    QCOMPARE(snapshot(outside), outsideBefore);
    QVERIFY(!fs::exists(file));
    QCOMPARE(readFile(aside), journalBefore);
    if (window) {
        QCOMPARE(result.kind, UndoResult::Kind::Undone);
        const std::string question =
            messages::undoQuestion(runTime(result.started), folders.src().string(), 1);
        QCOMPARE(folders.shown().back(), note + "\r\n" + messages::undoCount(1));
        QVERIFY2(std::find(folders.shown().begin(), folders.shown().end(),
                           note + "\r\n" + question) != folders.shown().end(),
                 joined(folders.shown()).constData());
    } else {
        QCOMPARE(result.kind, UndoResult::Kind::Damaged);
        QCOMPARE(report, note);
        QCOMPARE(folders.shown().size(), std::size_t(1)); // no question first
        QVERIFY(fs::exists(folders.src() / "b1.txt"));
        // Told once: the next undo takes back the run before.
        QCOMPARE(folders.undo(&report, false).kind, UndoResult::Kind::Undone);
        QCOMPARE(report, messages::undoCount(1));
    }
    QCOMPARE(readFile(folders.src() / "x1.txt"), std::string("the earlier run's file"));
    QVERIFY(!fs::exists(folders.src() / "b1.txt"));
    QCOMPARE(folders.undo(nullptr, window).kind, UndoResult::Kind::NothingToUndo);
}

// A journal of an older version named a file as its terminal tool spelt it: "/a/./x.txt".
// It is read as the system knows the path, so the run is taken back.
void TestRunUndo::oldJournalsSpellingPathsWithDotsAreReadNormalised()
{
    UndoFolders folders;
    writeFile(folders.src() / "b1.txt", "renamed by the run");
    struct stat status {};
    QCOMPARE(::lstat((folders.src() / "b1.txt").c_str(), &status), 0);
    const FileIdentity file = FileIdentity::of(status);
    const auto escaped = [](const fs::path& path) {
        std::string text;
        for (const char c : path.native())
            text += c == ' ' ? std::string("%20") : std::string(1, c);
        return text;
    };
    fs::create_directories(folders.journals());
    const fs::path journal = folders.journals() / "20200101-000000-000000000-1.journal";
    // Begun after the file was last written, as the run that renamed it was.
    const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count() +
                         1000000000;
    writeFile(journal, "varnholt-journal 1\nW " + std::to_string(started) + "\nS " +
                           escaped(folders.src()) + "\nT " + escaped(folders.src()) +
                           "\nI 1 move a" + escaped(folders.src() / "." / "x1.txt") + " a" +
                           escaped(folders.src() / "sub" / ".." / "b1.txt") + " " +
                           std::to_string(file.device) + " " + std::to_string(file.inode) +
                           " - -\nE\n");
    const RunJournal read = JournalFolder::read(journal);
    QCOMPARE(read.steps.size(), std::size_t(1));
    QCOMPARE(read.step(0).from, folders.src() / "x1.txt");
    QCOMPARE(read.step(0).to, folders.src() / "b1.txt");

    std::string report;
    const UndoResult result = folders.undo(&report);
    QCOMPARE(result.kind, UndoResult::Kind::Undone);
    QCOMPARE(report, messages::undoCount(1));
    QCOMPARE(readFile(folders.src() / "x1.txt"), std::string("renamed by the run"));
}

// The run's folder moved away and another took its path, holding the same names: nothing
// of it is touched, the run is passed over with the reason, and the run before is taken
// back.
void TestRunUndo::aRunWhoseFolderWasReplacedIsPassedOver()
{
    UndoFolders folders;
    const auto mode = makeMode("prefix");
    writeFile(folders.dst() / "x1.txt", "in the first run's folder");
    {
        FakeRunHost host(folders.dst(), folders.dst());
        host.setEntries({"x1.txt"});
        host.deleteSource = true;
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    }
    writeFile(folders.src() / "x1.txt", "in the second run's folder");
    {
        FakeRunHost host(folders.src(), folders.src());
        host.setEntries({"x1.txt"});
        host.deleteSource = true;
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    }
    const fs::path moved = folders.root() / "moved";
    fs::rename(folders.src(), moved);
    fs::create_directories(folders.src());
    writeFile(folders.src() / "b1.txt", "another folder's file");

    std::string report;
    const UndoResult result = folders.undo(&report);
    QCOMPARE(result.kind, UndoResult::Kind::Undone);
    QCOMPARE(result.target, folders.dst());
    QCOMPARE(readFile(folders.dst() / "x1.txt"), std::string("in the first run's folder"));
    QCOMPARE(readFile(folders.src() / "b1.txt"), std::string("another folder's file"));
    QVERIFY(!fs::exists(folders.src() / "x1.txt"));
    QCOMPARE(readFile(moved / "b1.txt"), std::string("in the second run's folder"));
    QVERIFY2(report.starts_with("The run of ") &&
                 report.find(messages::folderReplaced(folders.src().string())) != std::string::npos,
             report.c_str());
}

// An undo that found a file of the newest run in the way leaves that run unfinished: the
// next undo takes back the run before it, naming the unfinished one, and once none is left
// before it, the unfinished run is offered again.
void TestRunUndo::anUnfinishedRunDoesNotHideTheRunsBefore()
{
    UndoFolders folders;
    const auto mode = makeMode("prefix");
    writeFile(folders.dst() / "x1.txt", "first run");
    writeFile(folders.src() / "x1.txt", "second run");
    for (const fs::path& folder : {folders.dst(), folders.src()}) {
        FakeRunHost host(folder, folder);
        host.setEntries({"x1.txt"});
        host.deleteSource = true;
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    }
    writeFile(folders.src() / "x1.txt", "the user's new file");

    std::string report;
    UndoResult result = folders.undo(&report, false);
    QCOMPARE(result.target, folders.src());
    QCOMPARE(result.skipped.size(), std::size_t(1));

    result = folders.undo(&report, false);
    QCOMPARE(result.kind, UndoResult::Kind::Undone);
    QCOMPARE(result.target, folders.dst());
    QVERIFY(result.skipped.empty());
    QCOMPARE(readFile(folders.dst() / "x1.txt"), std::string("first run"));
    QCOMPARE(result.notes.size(), std::size_t(1));
    QVERIFY2(result.notes[0].find(" could not be taken back whole: 1 file was left") !=
                 std::string::npos,
             result.notes[0].c_str());

    fs::rename(folders.src() / "x1.txt", folders.src() / "mine.txt");
    result = folders.undo(&report, false);
    QCOMPARE(result.kind, UndoResult::Kind::Undone);
    QCOMPARE(result.target, folders.src());
    QVERIFY(result.skipped.empty());
    QVERIFY(result.notes.empty());
    QCOMPARE(readFile(folders.src() / "x1.txt"), std::string("second run"));
    QCOMPARE(folders.undo(&report, false).kind, UndoResult::Kind::NothingToUndo);
}

// A chain in place moves files aside under hidden names. When an old name is taken by
// the time of the undo, the file that should get it back is not left hidden: it keeps a
// visible name that says whose it is, and the undo lists it.
void TestRunUndo::aFileWhoseOldNameIsTakenIsNotLeftHidden()
{
    UndoFolders folders;
    for (const char* name : {"2.txt", "3.txt", "4.txt"})
        writeFile(folders.src() / name, std::string("content of ") + name);
    FakeRunHost host(folders.src(), folders.src());
    host.setEntries({"2.txt", "3.txt", "4.txt"});
    host.deleteSource = true;
    QCOMPARE(folders.run(*makeSequentialNumbering("", "3", ""), host), RunOutcome::Completed);
    QCOMPARE(readFile(folders.src() / "3.txt"), std::string("content of 2.txt"));
    writeFile(folders.src() / "2.txt", "the user's new file");

    std::string report;
    const UndoResult result = folders.undo(&report, false);
    QCOMPARE(result.kind, UndoResult::Kind::Undone);
    const Snapshot after = snapshot(folders.src());
    for (const auto& [name, content] : after)
        QVERIFY2(!isTemporaryName(name), name.c_str());
    const Snapshot expected{{"2.txt", "the user's new file"},
                            {"3.txt", "content of 2.txt"},
                            {"3 (kept by Varnholt).txt", "content of 3.txt"},
                            {"4.txt", "content of 4.txt"}};
    QCOMPARE(after, expected);
    // In the run's order: 3.txt went aside before 2.txt took its name.
    const std::vector<std::string> skipped{
        messages::undoSkipLine((folders.src() / "3.txt").string(),
                               messages::undoKeptAs("3 (kept by Varnholt).txt")),
        messages::undoSkipLine((folders.src() / "2.txt").string(), messages::kUndoNameTaken)};
    QCOMPARE(result.skipped, skipped);
}

QTEST_APPLESS_MAIN(TestRunUndo)
#include "test_run_undo.moc"

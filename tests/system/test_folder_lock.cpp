// One run per folder at a time: a run or an undo whose folder another run holds changes
// nothing and names that run; the hold lasts as long as the run and goes when its holder
// dies; every spelling of a folder meets the same lock.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include <unistd.h>

#include "convert/messages.h"
#include "convert/naming_modes.h"
#include "support/agreeing_prompter.h"
#include "support/fake_run_host.h"
#include "support/other_run.h"
#include "support/private_user_folders.h"
#include "support/test_dir.h"
#include "system/folder_lock.h"
#include "system/run_services.h"
#include "system/run_undo.h"

using namespace varnholt;
using namespace varnholt::test;

namespace fs = std::filesystem;

namespace {

// 1.txt, 2.txt and 3.txt in src/, an empty dst/ and a link to src/: numbered from 2 in
// place, each file's new name is the next one's old name, so the run moves files aside.
class LockDirs {
public:
    // The snapshots and name checks in the tests below start from this layout.
    LockDirs()
    {
        // Each file holds different text, such as "content of 1.txt", so its content still tells
        // which file it was after the names have shifted.
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            m_dir.write(std::string("src/") + name, std::string("content of ") + name);
        m_dir.mkdir("dst");
        // The link's target is the relative "src", which resolves from the folder holding the
        // link, so it leads to the src/ beside it wherever the test folder lies.
        fs::create_directory_symlink("src", m_dir / "link");
    }

    // Takes the QString values fetched from the data tables and passes them on to the std::string
    // overload.
    fs::path path(const QString& name) const { return path(name.toStdString()); }
    fs::path path(const std::string& name) const { return m_dir / name; }
    // An exact match for string literals, which could otherwise be ambiguous between the
    // std::string and QString overloads.
    fs::path path(const char* name) const { return m_dir / name; }
    fs::path src() const { return m_dir / "src"; }
    fs::path dst() const { return m_dir / "dst"; }

    std::vector<std::string> names(const std::string& folder) const { return m_dir.names(folder); }

private:
    TestDir m_dir;
};

// Turns 1.txt into 2.txt, 2.txt into 3.txt and 3.txt into 4.txt, so at the start only 4.txt is a
// free name. Callers dereference the returned pointer inside the call to run(); the temporary
// lives until that whole expression ends, so the mode outlasts the call.
std::unique_ptr<NamingMode> numberingFromTwo()
{
    return makeSequentialNumbering("", "2", "");
}

// Looks only at the first character of each snapshot key; an empty snapshot gives false.
bool anyHidden(const Snapshot& files)
{
    return std::any_of(files.begin(), files.end(),
                       [](const auto& file) { return file.first.starts_with('.'); });
}

// Lists plain names in whatever order the system returns them, so a result with several entries
// needs sorting before it is compared.
std::vector<std::string> entriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    // With an error code the iterator does not throw for a folder that cannot be opened but equals
    // the end iterator. A lock folder that was never made therefore gives the same empty list as
    // one that has been emptied.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// Each test builds its own user folders and its own src/, dst/ and link, so no test depends on
// what another left behind. The competing run is either an OtherRun with its own process id or,
// where the moment matters, a second hold tried from inside this process.
class TestFolderLock : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and calls the latter
    // once for each row.
    void aRunInAFolderAnotherRunHoldsChangesNothing_data();
    void aRunInAFolderAnotherRunHoldsChangesNothing();
    void theHoldGoesWhenItsHolderIsKilled();
    void aRunAndAnUndoHoldTheirFoldersUntilTheyEnd_data();
    void aRunAndAnUndoHoldTheirFoldersUntilTheyEnd();
    void anUndoIsRefusedWhileAnotherRunHoldsTheFolder();
    void aRefusedRunHoldsNoneOfItsFolders_data();
    void aRefusedRunHoldsNoneOfItsFolders();
    void withoutAStateFolderNothingIsHeld();
};

// The held columns are the folders the other run locks, the run columns those the refused run asks
// for. Paths are relative to the test folder.
void TestFolderLock::aRunInAFolderAnotherRunHoldsChangesNothing_data()
{
    QTest::addColumn<QString>("heldSource");
    QTest::addColumn<QString>("heldTarget");
    QTest::addColumn<QString>("runSource");
    QTest::addColumn<QString>("runTarget");
    QTest::addColumn<bool>("deleteSource");
    // The folder the refusal names, as the refused run spelt it.
    QTest::addColumn<QString>("named");

    QTest::newRow("in place") << "src"
                              << "src"
                              << "src"
                              << "src" << true << "src";
    // The two runs spell the folder differently, so the refusal comes only if the link and the
    // real folder lead to one lock.
    QTest::newRow("held through a link to the folder") << "link"
                                                       << "link"
                                                       << "src"
                                                       << "src" << true << "src";
    // The reverse of the row above: the refusal has to say "link", as the refused run wrote it,
    // not the folder behind it.
    QTest::newRow("run through a link to the folder") << "src"
                                                      << "src"
                                                      << "link"
                                                      << "link" << true << "link";
    // The holder's own source and target are also two spellings of one folder, so its hold must
    // not collide with itself.
    QTest::newRow("run in place, folder held as a trailing-slash path") << "src/"
                                                                        << "src/."
                                                                        << "src"
                                                                        << "src" << true << "src";
    // The source is free here, so a check of the source alone would let the copy through.
    QTest::newRow("copy whose target is held") << "dst"
                                               << "dst"
                                               << "src"
                                               << "dst" << false << "dst";
    QTest::newRow("move whose source is held") << "src"
                                               << "src"
                                               << "src"
                                               << "dst" << true << "src";
    // Two runs that want the same pair in opposite roles. Both folders are taken, so the name is
    // left empty and either one is accepted.
    QTest::newRow("move, both held the other way round") << "dst"
                                                         << "src"
                                                         << "src"
                                                         << "dst" << true << "";
}

void TestFolderLock::aRunInAFolderAnotherRunHoldsChangesNothing()
{
    QFETCH(QString, heldSource);
    QFETCH(QString, heldTarget);
    QFETCH(QString, runSource);
    QFETCH(QString, runTarget);
    QFETCH(bool, deleteSource);
    QFETCH(QString, named);

    const PrivateUserFolders user;
    const LockDirs dirs;
    // Taken before the other run starts, so anything that it or the refused run leaves in the
    // folders would show as a difference.
    const Snapshot srcBefore = snapshot(dirs.src());
    const Snapshot dstBefore = snapshot(dirs.dst());
    const OtherRun other(dirs.path(heldSource), dirs.path(heldTarget));
    // Without this check, a holder that failed to get its lock would show up later as a run that
    // wrongly went ahead.
    QVERIFY(other.holding());

    RunServices runs;
    FakeRunHost host(dirs.path(runSource), dirs.path(runTarget));
    host.deleteSource = deleteSource;
    host.listSource();
    AgreeingPrompter prompter;
    QCOMPARE(runs.run(*numberingFromTwo(), host.request(), host, prompter), RunOutcome::EarlyStop);

    // Both folders are held: the refusal names whichever comes first in the locks' order.
    const std::vector<std::string> refusal{other.refusal(dirs.path(runSource)),
                                           other.refusal(dirs.path(runTarget))};
    // Also guards the lines below: a failed comparison leaves the test before shown[0] is read
    // from an empty list.
    QCOMPARE(prompter.shown.size(), std::size_t{1});
    if (named.isEmpty())
        QVERIFY2(prompter.shown[0] == refusal[0] || prompter.shown[0] == refusal[1],
                 prompter.shown[0].c_str());
    else
        QCOMPARE(prompter.shown[0], other.refusal(dirs.path(named)));
    // Looks for the holder's program and process id in the text itself, so the test does not rest
    // only on the expected message built by the helper. The start time is left open.
    QVERIFY2(prompter.shown[0].find("(varnholt-batch, process " + std::to_string(other.pid()) +
                                    ", started ") != std::string::npos,
             prompter.shown[0].c_str());

    // Nothing changed, nothing lies under a hidden name, and there is no run to take back.
    QCOMPARE(snapshot(dirs.src()), srcBefore);
    QCOMPARE(snapshot(dirs.dst()), dstBefore);
    QVERIFY(!anyHidden(snapshot(dirs.src())));
    QCOMPARE(user.journalFiles(), std::vector<std::string>{});
    // The refusal has to come before the run makes any call that the host records.
    QVERIFY(host.calls.empty());
}

void TestFolderLock::theHoldGoesWhenItsHolderIsKilled()
{
    const PrivateUserFolders user;
    const LockDirs dirs;
    OtherRun other(dirs.src(), dirs.src());
    QVERIFY(other.holding());
    // A killed process gets no chance to clean up, so the folder can only become free if the hold
    // ends with the process itself.
    other.kill();

    RunServices runs;
    FakeRunHost host(dirs.src(), dirs.src());
    host.deleteSource = true;
    host.listSource();
    AgreeingPrompter prompter;
    QCOMPARE(runs.run(*numberingFromTwo(), host.request(), host, prompter), RunOutcome::Completed);
    // Taking over from a dead holder is silent: the user sees no message and no question.
    QCOMPARE(prompter.shown, std::vector<std::string>{});
    QCOMPARE(dirs.names("src"), (std::vector<std::string>{"2.txt", "3.txt", "4.txt"}));
    // The lock file the killed run left is taken over, then removed when the run ends.
    QCOMPARE(entriesOf(FolderLocks::standard()), std::vector<std::string>{});
}

void TestFolderLock::aRunAndAnUndoHoldTheirFoldersUntilTheyEnd_data()
{
    QTest::addColumn<bool>("undo");
    QTest::newRow("run") << false;
    QTest::newRow("undo") << true;
}

// Another run trying the folder while this one re-reads its lists at the end is refused,
// and names this one; once it has ended, the folder is free.
void TestFolderLock::aRunAndAnUndoHoldTheirFoldersUntilTheyEnd()
{
    QFETCH(bool, undo);

    const PrivateUserFolders user;
    const LockDirs dirs;
    RunServices runs;
    FakeRunHost host(dirs.src(), dirs.src());
    host.deleteSource = true;
    host.listSource();
    AgreeingPrompter prompter;
    // This second attempt comes from the same process as the run, so a hold has to conflict with
    // another hold of its own process too, not just with other processes.
    const FolderLocks locks(FolderLocks::standard());
    std::string refusedMeanwhile;
    const auto tryTheFolder = [&] {
        // Only the target collides, through the link, while dst/ is free. The hold is a temporary
        // that ends with this statement; just its message is kept. If the callback never ran, the
        // string would stay empty and fail the check at the end.
        refusedMeanwhile = locks.hold(dirs.dst(), dirs.path("link"), "varnholt-batch").refusal();
    };
    if (undo) {
        QCOMPARE(runs.run(*numberingFromTwo(), host.request(), host, prompter),
                 RunOutcome::Completed);
        // Set only after the first run has completed, so the attempt falls within the undo and not
        // within the run that prepares it.
        host.onRereadSource = tryTheFolder;
        UndoOptions options;
        options.ask = false;
        QCOMPARE(runs.undo(host, prompter, options).kind, UndoResult::Kind::Undone);
        QCOMPARE(dirs.names("src"), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
    } else {
        host.onRereadSource = tryTheFolder;
        QCOMPARE(runs.run(*numberingFromTwo(), host.request(), host, prompter),
                 RunOutcome::Completed);
        QCOMPARE(dirs.names("src"), (std::vector<std::string>{"2.txt", "3.txt", "4.txt"}));
    }
    // The holder named must be this very process, under the program name the run services use.
    const std::string holder = "(Varnholt, process " + std::to_string(::getpid()) + ", started ";
    QVERIFY2(refusedMeanwhile.starts_with("The folder " + dirs.path("link").string() +
                                          " is in use by another run of Varnholt " + holder),
             refusedMeanwhile.c_str());

    // Taken with dst/ as source and the link as target, then asked about src/ and dst/ the other
    // way round: holds() has to go by the folders, not by their spelling or role.
    const FolderHold after = locks.hold(dirs.dst(), dirs.path("link"), "varnholt-batch");
    QVERIFY(!after.refused());
    QVERIFY(after.holds(dirs.src(), dirs.dst()));
}

void TestFolderLock::anUndoIsRefusedWhileAnotherRunHoldsTheFolder()
{
    const PrivateUserFolders user;
    const LockDirs dirs;
    RunServices runs;
    FakeRunHost host(dirs.src(), dirs.src());
    host.deleteSource = true;
    host.listSource();
    AgreeingPrompter prompter;
    QCOMPARE(runs.run(*numberingFromTwo(), host.request(), host, prompter), RunOutcome::Completed);
    // The state every refused undo must leave as it is: 2.txt, 3.txt and 4.txt.
    const Snapshot afterRun = snapshot(dirs.src());

    OtherRun other(dirs.path("link"), dirs.path("link"), "Varnholt");
    QVERIFY(other.holding());
    for (const bool ask : {true, false}) {
        // A fresh prompter and host for each pass, so the messages and calls checked below belong
        // to one undo only.
        AgreeingPrompter undoPrompter;
        FakeRunHost undoHost(dirs.src(), dirs.src());
        UndoOptions options;
        options.ask = ask;
        const UndoResult refused = runs.undo(undoHost, undoPrompter, options);
        QCOMPARE(refused.kind, UndoResult::Kind::FolderInUse);
        // Nothing is asked: the refusal is all the user sees.
        QCOMPARE(undoPrompter.shown, std::vector<std::string>{other.refusal(dirs.src())});
        // The report on the result has to give the same text that the prompter showed.
        QCOMPARE(undoReport(refused, 20), other.refusal(dirs.src()));
        QCOMPARE(snapshot(dirs.src()), afterRun);
        QVERIFY(undoHost.calls.empty());
    }

    // The two refusals must not have used up the recorded run: once the holder is gone, the same
    // services can still undo it.
    other.kill();
    UndoOptions options;
    options.ask = false;
    QCOMPARE(runs.undo(host, prompter, options).kind, UndoResult::Kind::Undone);
    QCOMPARE(dirs.names("src"), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
}

void TestFolderLock::aRefusedRunHoldsNoneOfItsFolders_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("free");
    // Together the two rows cover both cases: in one of them the free folder comes first in the
    // locks' order and has to be let go, in the other the refusal comes before it is reached.
    QTest::newRow("source held") << "src"
                                 << "dst";
    QTest::newRow("target held") << "dst"
                                 << "src";
}

// Whichever of the two folders comes first in the locks' order, the one taken before the
// refusal is let go again.
void TestFolderLock::aRefusedRunHoldsNoneOfItsFolders()
{
    QFETCH(QString, held);
    QFETCH(QString, free);

    const PrivateUserFolders user;
    const LockDirs dirs;
    const OtherRun other(dirs.path(held), dirs.path(held));
    QVERIFY(other.holding());
    const FolderLocks locks(FolderLocks::standard());
    const FolderHold refused = locks.hold(dirs.src(), dirs.dst(), "Varnholt");
    QCOMPARE(refused.refusal(), other.refusal(dirs.path(held)));
    // The refused hold also gives its holder as data, so callers need not parse the message.
    QCOMPARE(refused.holder().pid, static_cast<long>(other.pid()));
    QCOMPARE(refused.holder().program, std::string("varnholt-batch"));
    QVERIFY(!refused.holds(dirs.path(free), dirs.path(free)));

    // The refused hold is still alive here, so this succeeds only if the free folder was released
    // at the refusal and not when that object is destroyed.
    const FolderHold alone = locks.hold(dirs.path(free), dirs.path(free), "Varnholt");
    QVERIFY(!alone.refused());
    QVERIFY(alone.holds(dirs.path(free), dirs.path(free)));
}

// A user without a home keeps no journal, and holds no folder either: runs go on as they
// always did.
void TestFolderLock::withoutAStateFolderNothingIsHeld()
{
    const PrivateUserFolders user;
    const LockDirs dirs;
    // A real holder exists, so the hold below is let through because there is no lock folder, not
    // because src/ happens to be free.
    const OtherRun other(dirs.src(), dirs.src());
    QVERIFY(other.holding());
    const FolderLocks none({});
    const FolderHold hold = none.hold(dirs.src(), dirs.src(), "Varnholt");
    // A third state beside held and refused: the run may go on although it holds nothing. Code
    // that needs the lock must ask holds(), since a hold that is not refused does not prove one.
    QVERIFY(!hold.refused());
    QVERIFY(!hold.holds(dirs.src(), dirs.src()));
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFolderLock)
#include "test_folder_lock.moc"

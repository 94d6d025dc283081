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
#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/run_undo.h"
#include "system/trash.h"

using namespace varnholt;
using varnholt::test::AgreeingPrompter;
using varnholt::test::FakeRunHost;
using varnholt::test::readFile;
using varnholt::test::TestDir;
using varnholt::test::TmpfsMount;
using varnholt::test::writeFile;
namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>;

// Every file in the folder, hidden ones included, by name, with its content.
Snapshot snapshot(const fs::path& folder)
{
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_symlink())
            files[entry.path().filename().string()] = "-> " + fs::read_symlink(entry).string();
        else if (!entry.is_directory())
            files[entry.path().filename().string()] = readFile(entry.path());
    }
    return files;
}

std::unique_ptr<NamingMode> makeMode(const std::string& name)
{
    if (name == "prefix")
        return makeFixedLengthPrefix("1", "b", false);
    if (name == "fill-add")
        return makeCharacterFillAddition("6", "0", false);
    if (name == "fill-sub")
        return makeCharacterFillSubtraction("x");
    return makeSequentialNumbering("", "3", "");
}

// The source and target folders of a run, with the state and data folders of the user
// that runs it.
class UndoFolders {
public:
    UndoFolders()
    {
        for (const char* folder : {"src", "dst", "state", "data"})
            fs::create_directories(m_root / folder);
    }

    fs::path src() const { return m_root / "src"; }
    fs::path dst() const { return m_root / "dst"; }
    fs::path journals() const { return m_root / "state" / "varnholt"; }
    fs::path homeTrash() const { return m_root / "data" / "Trash"; }

    std::vector<std::string> trashNames(const std::string& part) const
    {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(homeTrash() / part, missing))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // A run with its own journal and trash, as the program makes one.
    RunOutcome run(NamingMode& mode, FakeRunHost& host)
    {
        JournalWriter journal(journals());
        Trash trash(homeTrash(), ::geteuid());
        PosixFileServices files;
        files.keepRecords(&journal, &trash);
        AgreeingPrompter prompter;
        return runBatch(mode, host.request(), host, files, prompter);
    }

    // The undo as after a restart: nothing shared with the run but the folders.
    UndoResult undo(std::string* report = nullptr)
    {
        PosixFileServices files;
        Trash trash(homeTrash(), ::geteuid());
        FakeRunHost host(src(), dst());
        AgreeingPrompter prompter;
        const UndoResult result =
            undoLastRun(JournalFolder(journals()), files, trash, host, prompter);
        if (report && !prompter.shown.empty())
            *report = prompter.shown.back();
        m_undoCalls = host.calls;
        m_shown = prompter.shown;
        return result;
    }

    // What the last undo showed: its question, if it asked, then its report.
    const std::vector<std::string>& shown() const { return m_shown; }
    fs::path root() const { return m_root; }

    const std::vector<std::string>& undoCalls() const { return m_undoCalls; }

private:
    TestDir m_dir;
    fs::path m_root = m_dir.path();
    std::vector<std::string> m_undoCalls;
    std::vector<std::string> m_shown;
};

QByteArray joined(const std::vector<std::string>& lines)
{
    QByteArray text;
    for (const auto& line : lines)
        text += QByteArray::fromStdString(line) + "\n";
    return text;
}

} // namespace

class TestRunUndo : public QObject {
    Q_OBJECT

private slots:
    void everyModesRunIsTakenBack_data();
    void everyModesRunIsTakenBack();
    void aLinkMovedAsItsFileIsMadeAgain();
    void whatChangedIsReportedAndNothingIsOverwritten();
    void aRunIsTakenBackOnce();
    void aRunStillGoingIsLeftAlone();
    void aKilledRunIsTakenBack_data();
    void aKilledRunIsTakenBack();
    void aKillAtEveryStepBetweenFileSystemsIsTakenBack_data();
    void aKillAtEveryStepBetweenFileSystemsIsTakenBack();
    void undoGoesBackThroughTheRuns();
    void aKilledChainStaysWithinReach_data();
    void aKilledChainStaysWithinReach();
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

namespace {

constexpr int kKilledFiles = 12;
constexpr int kKills = 12;

std::string twoDigits(int i)
{
    return (i < 10 ? "0" : "") + std::to_string(i);
}

// Large enough that a kill lands inside a copy.
std::string bigContent(int i)
{
    return std::string(160 * 1024, static_cast<char>('A' + i));
}

void prepareKilledRun(UndoFolders& folders)
{
    for (const auto& folder :
         {folders.src(), folders.dst(), folders.journals(), folders.homeTrash()})
        fs::remove_all(folder);
    fs::create_directories(folders.src());
    fs::create_directories(folders.dst());
    for (int i = 1; i <= kKilledFiles; ++i) {
        writeFile(folders.src() / ("a" + twoDigits(i) + ".bin"), bigContent(i));
        writeFile(folders.dst() / ("b" + twoDigits(i) + ".bin"), "old b" + twoDigits(i));
    }
}

bool runReplacingTargets(UndoFolders& folders, bool deleteSource)
{
    FakeRunHost host(folders.src(), folders.dst());
    host.listSource();
    host.overwrite = true;
    host.deleteSource = deleteSource;
    const auto mode = makeMode("prefix");
    return folders.run(*mode, host) == RunOutcome::Completed;
}

} // namespace

void TestRunUndo::aKilledRunIsTakenBack_data()
{
    QTest::addColumn<bool>("deleteSource");
    QTest::newRow("copies replacing targets") << false;
    QTest::newRow("moves replacing targets") << true;
}

// Killed with SIGKILL at random points, then undone: every content ends under its
// original name, and the folders hold nothing else but hidden leftovers of the copy in
// progress.
void TestRunUndo::aKilledRunIsTakenBack()
{
    QFETCH(bool, deleteSource);
    UndoFolders folders;

    Snapshot sourceBefore;
    Snapshot targetBefore;
    const auto prepare = [&] {
        prepareKilledRun(folders);
        sourceBefore = snapshot(folders.src());
        targetBefore = snapshot(folders.dst());
    };
    const auto check = [&](const QByteArray& kill) {
        const UndoResult result = folders.undo();
        const QByteArray where = kill + ": " + joined(result.skipped);
        QVERIFY2(result.skipped.empty(), where.constData());
        QVERIFY2(snapshot(folders.src()) == sourceBefore, where.constData());
        Snapshot target = snapshot(folders.dst());
        std::erase_if(target, [](const auto& file) { return isTemporaryName(file.first); });
        QVERIFY2(target == targetBefore, where.constData());
    };
    QVERIFY2(
        test::killAtRandomPoints(
            kKills, prepare, [&] { return runReplacingTargets(folders, deleteSource); }, check),
        "an undisturbed run failed");
}

namespace {

constexpr int kKilledExit = 9;

// System calls that end the program, as a kill would, just before the `at`-th of them.
class KillingCalls : public SystemCalls {
public:
    explicit KillingCalls(int at) : m_at(at) {}
    int fsync(int fd) override { return stop(), SystemCalls::fsync(fd); }
    int close(int fd) override { return stop(), SystemCalls::close(fd); }
    int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
               int flags) override
    {
        return stop(), SystemCalls::linkat(fromDirectory, from, toDirectory, to, flags);
    }
    int unlinkat(int directory, const char* name, int flags) override
    {
        return stop(), SystemCalls::unlinkat(directory, name, flags);
    }

private:
    void stop()
    {
        if (++m_calls == m_at)
            ::_exit(kKilledExit);
    }
    int m_at;
    int m_calls = 0;
};

// Runs `work` in a child process; its exit status.
template <typename Work> int inChild(Work work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void emptyFolder(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

} // namespace

void TestRunUndo::aKillAtEveryStepBetweenFileSystemsIsTakenBack_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("replace");
    QTest::newRow("a move to a free name") << true << false;
    QTest::newRow("a move replacing a file") << true << true;
    QTest::newRow("a copy to a free name") << false << false;
    QTest::newRow("a copy replacing a file") << false << true;
}

// A file moved or copied to a tmpfs of the test's own, the program ended just before each
// system call of the step in turn, then the undo: the folders are as before, hidden names
// included, and the undo left nothing of the run.
void TestRunUndo::aKillAtEveryStepBetweenFileSystemsIsTakenBack()
{
    QFETCH(bool, move);
    QFETCH(bool, replace);
    UndoFolders folders;
    const fs::path other = folders.root() / "other";
    TmpfsMount mount(other, "size=4m");
    if (!mount.mounted())
        QSKIP(mount.skipReason());
    const auto prepare = [&] {
        for (const fs::path& folder : {folders.journals(), folders.homeTrash()})
            fs::remove_all(folder);
        emptyFolder(folders.src());
        emptyFolder(other);
        writeFile(folders.src() / "a.bin", std::string(100 * 1024, 'a'));
        if (replace)
            writeFile(other / "b.bin", "the file the step replaces");
    };
    bool completed = false;
    for (int at = 1; !completed && at < 20; ++at) {
        prepare();
        const Snapshot sourceBefore = snapshot(folders.src());
        const Snapshot targetBefore = snapshot(other);
        const int status = inChild([&] {
            JournalWriter journal(folders.journals());
            Trash trash(folders.homeTrash(), ::geteuid());
            KillingCalls calls(at);
            PosixFileServices files(calls);
            files.keepRecords(&journal, &trash);
            files.beginRun(folders.src(), other);
            const EntryPath from(folders.src() / "a.bin");
            const EntryPath to(other / "b.bin");
            const Placement placed =
                move ? files.move(from, to, replace) : files.copy(from, to, replace);
            files.endRun();
            return placed == Placement::Done;
        });
        QVERIFY2(status == 0 || status == kKilledExit, QByteArray::number(status).constData());
        completed = status == 0;

        std::string report;
        const UndoResult result = folders.undo(&report);
        const QByteArray where = "killed before call " + QByteArray::number(at) + ": " +
                                 QByteArray::fromStdString(report);
        QVERIFY2(result.skipped.empty(), where.constData());
        QVERIFY2(result.kind != UndoResult::Kind::Undone || report == messages::undoCount(1),
                 where.constData());
        QVERIFY2(snapshot(folders.src()) == sourceBefore, where.constData());
        QVERIFY2(snapshot(other) == targetBefore, where.constData());
        for (const fs::path& trash :
             {folders.homeTrash(), other / (".Trash-" + std::to_string(::geteuid()))}) {
            std::error_code missing;
            for ([[maybe_unused]] const auto& left :
                 fs::directory_iterator(trash / "files", missing))
                QFAIL(where + ": a file was left in the trash");
        }
        // Nothing is left for a later undo either.
        QVERIFY2(folders.undo().kind == UndoResult::Kind::NothingToUndo, where.constData());
    }
    QVERIFY(completed);
}

// Runs in two folders: each undo takes back the newest run still there to take back, and
// its question names that run's folder.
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

namespace {

// A file service that ends the program once it has moved a file aside, as a kill would.
class KilledAfterMovingAside : public PosixFileServices {
public:
    using PosixFileServices::PosixFileServices;
    Placement move(const EntryPath& source, const EntryPath& target, bool replace) override
    {
        const Placement placed = PosixFileServices::move(source, target, replace);
        if (isTemporaryName(target.name()))
            ::_exit(kKilledExit);
        return placed;
    }
};

} // namespace

void TestRunUndo::aKilledChainStaysWithinReach_data()
{
    QTest::addColumn<int>("laterRuns");
    QTest::addColumn<int>("undos");
    QTest::addColumn<std::string>("laterName"); // the name in the other folder in the end
    QTest::newRow("one later run") << 1 << 2 << std::string("a.txt");
    // Only the last five journals are kept, but the killed run's stays besides them.
    QTest::newRow("more later runs than journals are kept") << 6 << 6 << std::string("b.txt");
}

// The chain 1.txt -> 2.txt, 2.txt -> 3.txt killed once 2.txt was moved aside, then runs in
// another folder, then undos: every content ends under a visible name, its original one.
void TestRunUndo::aKilledChainStaysWithinReach()
{
    QFETCH(int, laterRuns);
    QFETCH(int, undos);
    QFETCH(std::string, laterName);
    UndoFolders folders;
    writeFile(folders.src() / "1.txt", "one");
    writeFile(folders.src() / "2.txt", "two");
    const int status = inChild([&] {
        JournalWriter journal(folders.journals());
        Trash trash(folders.homeTrash(), ::geteuid());
        KilledAfterMovingAside files;
        files.keepRecords(&journal, &trash);
        FakeRunHost host(folders.src(), folders.src());
        host.setEntries({"1.txt", "2.txt"});
        host.deleteSource = true;
        AgreeingPrompter prompter;
        const auto mode = makeSequentialNumbering("", "2", "");
        return runBatch(*mode, host.request(), host, files, prompter) == RunOutcome::Completed;
    });
    QCOMPARE(status, kKilledExit);
    const Snapshot killed = snapshot(folders.src());
    QCOMPARE(killed.size(), std::size_t(2));
    QVERIFY(killed.count("1.txt") == 1 && isTemporaryName(killed.begin()->first));

    // Each later run renames the other folder's file: a.txt -> b.txt -> c.txt ...
    writeFile(folders.dst() / "a.txt", "the other folder's file");
    for (int run = 0; run < laterRuns; ++run) {
        const std::string from(1, static_cast<char>('a' + run));
        const auto mode =
            makeFixedLengthPrefix("1", std::string(1, static_cast<char>('b' + run)), false);
        FakeRunHost host(folders.dst(), folders.dst());
        host.setEntries({from + ".txt"});
        host.deleteSource = true;
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
    }

    for (int undo = 0; undo < undos; ++undo) {
        const UndoResult result = folders.undo();
        QCOMPARE(result.kind, UndoResult::Kind::Undone);
        QVERIFY2(result.skipped.empty(), joined(result.skipped).constData());
    }
    QCOMPARE(snapshot(folders.src()), (Snapshot{{"1.txt", "one"}, {"2.txt", "two"}}));
    QCOMPARE(snapshot(folders.dst()), (Snapshot{{laterName, "the other folder's file"}}));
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

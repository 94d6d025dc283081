// Runs killed at every step, then taken back after a restart: the folders must end as
// they began, byte for byte, whatever step the kill met, also for a chain of names and a
// move between file systems.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include <cerrno>

#include <stdio.h>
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
#include "support/fuse_volume.h"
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

class TestUndoAfterKill : public QObject {
    Q_OBJECT

private slots:
    void aKilledRunIsTakenBack_data();
    void aKilledRunIsTakenBack();
    void aKillAtEveryStepBetweenFileSystemsIsTakenBack_data();
    void aKillAtEveryStepBetweenFileSystemsIsTakenBack();
    void aKilledChainStaysWithinReach_data();
    void aKilledChainStaysWithinReach();
    void aKillAtEveryCallOfAChainWithoutNoReplaceRenameIsTakenBack();
};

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
    return folders.run(*mode, host, killPointCalls()) == RunOutcome::Completed;
}

} // namespace

void TestUndoAfterKill::aKilledRunIsTakenBack_data()
{
    QTest::addColumn<bool>("deleteSource");
    QTest::newRow("copies replacing targets") << false;
    QTest::newRow("moves replacing targets") << true;
}

// Killed with SIGKILL at random points, then undone: every content ends under its
// original name, and the folders hold nothing else but hidden leftovers of the copy in
// progress.
void TestUndoAfterKill::aKilledRunIsTakenBack()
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

// System calls that end the program, as a kill would, just before the `at`-th of them. As
// on a drive whose rename cannot refuse a taken name (network and FUSE drives), a rename
// that must not replace may be refused, so that a link and an unlink stand in for it.
class KillingCalls : public SystemCalls {
public:
    explicit KillingCalls(int at, bool refuseNoReplace = false)
        : m_at(at), m_refuseNoReplace(refuseNoReplace)
    {
    }
    int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                  unsigned int flags) override
    {
        stop();
        if (m_refuseNoReplace && (flags & RENAME_NOREPLACE) != 0) {
            errno = EINVAL;
            return -1;
        }
        return SystemCalls::renameat2(fromDirectory, from, toDirectory, to, flags);
    }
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
    bool m_refuseNoReplace;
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

void TestUndoAfterKill::aKillAtEveryStepBetweenFileSystemsIsTakenBack_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("exfat");
    QTest::newRow("a move to a free name") << true << false << false;
    QTest::newRow("a move replacing a file") << true << true << false;
    QTest::newRow("a copy to a free name") << false << false << false;
    QTest::newRow("a copy replacing a file") << false << true << false;
    // exFAT keeps no inode numbers, and has no unnamed files: the copy is written under a
    // hidden name from its start. It has no trash either, so nothing is replaced there.
    QTest::newRow("a move to a free name on exFAT") << true << false << true;
    QTest::newRow("a copy to a free name on exFAT") << false << false << true;
}

// A file moved or copied to a tmpfs of the test's own, the program ended just before each
// system call of the step in turn, then the undo: the folders are as before, hidden names
// included, and the undo left nothing of the run.
void TestUndoAfterKill::aKillAtEveryStepBetweenFileSystemsIsTakenBack()
{
    QFETCH(bool, move);
    QFETCH(bool, replace);
    QFETCH(bool, exfat);
    UndoFolders folders;
    std::unique_ptr<FuseVolume> volume;
    std::unique_ptr<TmpfsMount> mount;
    fs::path other = folders.root() / "other";
    if (exfat) {
        volume = std::make_unique<FuseVolume>(FuseVolume::Kind::Exfat);
        if (!volume->mounted())
            QSKIP(volume->skipReason());
        other = volume->root();
    } else {
        mount = std::make_unique<TmpfsMount>(other, "size=4m");
        if (!mount->mounted())
            QSKIP(mount->skipReason());
    }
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
            KillingCalls calls(at);
            RunServices services(folders.journals(), Trash(folders.homeTrash(), ::geteuid()),
                                 calls);
            FileServices& files = services.files();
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

void TestUndoAfterKill::aKilledChainStaysWithinReach_data()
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
void TestUndoAfterKill::aKilledChainStaysWithinReach()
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

// A chain in place (1 -> 2, 2 -> 3, 3 -> 4) on a drive whose rename cannot refuse a taken
// name, ended just before each system call in turn, then taken back: every file is under
// its own name again, none under a hidden one, and nothing is left for a later undo.
void TestUndoAfterKill::aKillAtEveryCallOfAChainWithoutNoReplaceRenameIsTakenBack()
{
    UndoFolders folders;
    bool completed = false;
    for (int at = 1; !completed && at < 60; ++at) {
        for (const fs::path& folder : {folders.journals(), folders.homeTrash()})
            fs::remove_all(folder);
        emptyFolder(folders.src());
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            writeFile(folders.src() / name, std::string("content of ") + name);
        const Snapshot before = snapshot(folders.src());
        const int status = inChild([&] {
            KillingCalls calls(at, true);
            RunServices services(folders.journals(), Trash(folders.homeTrash(), ::geteuid()),
                                 calls);
            FakeRunHost host(folders.src(), folders.src());
            host.setEntries({"1.txt", "2.txt", "3.txt"});
            host.deleteSource = true;
            AgreeingPrompter prompter;
            const auto mode = makeSequentialNumbering("", "2", "");
            return services.run(*mode, host.request(), host, prompter) == RunOutcome::Completed;
        });
        QVERIFY2(status == 0 || status == kKilledExit, QByteArray::number(status).constData());
        completed = status == 0;
        if (completed)
            QCOMPARE(readFile(folders.src() / "4.txt"), std::string("content of 3.txt"));

        std::string report;
        const UndoResult result = folders.undo(&report, false);
        const QByteArray where = "killed before call " + QByteArray::number(at) + ": " +
                                 QByteArray::fromStdString(report);
        QVERIFY2(result.skipped.empty(), where.constData());
        QVERIFY2(snapshot(folders.src()) == before, where.constData());
        QVERIFY2(folders.undo(nullptr, false).kind == UndoResult::Kind::NothingToUndo,
                 where.constData());
    }
    QVERIFY(completed);
}

QTEST_APPLESS_MAIN(TestUndoAfterKill)
#include "test_undo_after_kill.moc"

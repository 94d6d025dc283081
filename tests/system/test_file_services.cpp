// The file work of a run on real directories: copies keep bytes, mode and time, a failed
// copy leaves neither a stray file nor a damaged target, moves are renames where they can
// be, and every error names the user's path with the system's own description.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_test_helpers.h"
#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using namespace varnholt::test;
using varnholt::test::TmpfsMount;
namespace fs = std::filesystem;

// Exercises PosixFileServices on temporary directories and checks the outcome from outside, by
// names, bytes, modes, times and inode numbers. Copy and move answer with a Placement, where
// NameTaken is an ordinary result, and raise a FileError when the system refuses. Many tests use a
// short-lived services object on full paths, while the last two put their calls between beginRun
// and endRun to cover what a run remembers about its directories. Every test has its own TestDir;
// the file size limit and the signal handler are process-wide, so the test that changes them puts
// them back.
Q_DECLARE_METATYPE(varnholt::EntryKind)
Q_DECLARE_METATYPE(varnholt::Placement)

class TestFileServices : public QObject {
    Q_OBJECT

private slots:
    void copyKeepsBytesModeAndTime_data();
    void copyKeepsBytesModeAndTime();
    void copyFollowsALinkAtTheSource();
    void copyWithoutReplaceRefusesATakenName_data();
    void copyWithoutReplaceRefusesATakenName();
    void replaceRenamesOverReadOnlyTargetsAndLinks();
    void failedWriteOnAFullFileSystemLeavesTheOldTargetWhole_data();
    void failedWriteOnAFullFileSystemLeavesTheOldTargetWhole();
    void failedWriteAtTheFileSizeLimitLeavesTheOldTargetWhole();

    void entryAtReportsEveryEntryByLstat_data();
    void entryAtReportsEveryEntryByLstat();
    void entryAtRaisesOtherFailures();

    void sameFileComparesPathsAndInodes_data();
    void sameFileComparesPathsAndInodes();

    void moveRenamesKeepingInodeAndHardLinks();
    void moveWithReplaceRenamesOverTheTarget();
    void moveWithoutReplaceRefusesATakenName();
    void moveBetweenNamesOfOneFileDropsTheSourceName();
    void moveAcrossFileSystemsCopiesThenDeletes_data();
    void moveAcrossFileSystemsCopiesThenDeletes();
    void moveOfALinkCopiesTheFileAndRemovesTheLink();

    // These two call beginRun and endRun around their work; the tests above them do without a run.
    void runDirectoriesHeldOpenServeTheirEntries();
    void aMoveKnowsItsSourceFromOneReadOfTheDirectory();
};

void TestFileServices::copyKeepsBytesModeAndTime_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("replace");
    // Tells whether the copy is long enough for the observer to be called; the empty and the 1000
    // byte files are expected to finish without a call.
    QTest::addColumn<bool>("betweenChunks");

    QTest::newRow("empty file to a new name") << qsizetype(0) << false << false;
    QTest::newRow("small file to a new name") << qsizetype(1000) << false << false;
    QTest::newRow("several chunks to a new name") << kSeveralChunks << false << true;
    QTest::newRow("small file over an existing target") << qsizetype(1000) << true << false;
    QTest::newRow("several chunks over an existing target") << kSeveralChunks << true << true;
}

void TestFileServices::copyKeepsBytesModeAndTime()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, replace);
    QFETCH(bool, betweenChunks);

    TestDir dir;
    const std::string bytes = patternedBytes(static_cast<std::size_t>(size));
    const auto source = dir.write("source.bin", bytes);
    ::chmod(source.c_str(), 0640);
    // Set after the contents are written, since writing would move the time again. The nanoseconds
    // are not zero, so a copy that kept whole seconds alone would be caught.
    setModificationTime(source, 1000000000, 123456789);
    // The old target has mode 0600, so the 0640 expected later can come from nowhere but the
    // source.
    if (replace)
        ::chmod(dir.write("target.bin", "old target").c_str(), 0600);

    PosixFileServices services;
    CountingObserver observer;
    services.setCopyObserver(&observer);
    QCOMPARE(services.copy(source, dir / "target.bin", replace), Placement::Done);

    QVERIFY(dir.read("target.bin") == bytes);
    // The word struct is needed because stat is also the name of a function.
    const struct stat copied = statOf(dir / "target.bin");
    // The mask drops the file type bits: a regular file reports 0100640, and 0640 is left.
    QCOMPARE(copied.st_mode & 07777, mode_t(0640));
    QCOMPARE(copied.st_mtim.tv_sec, time_t(1000000000));
    QCOMPARE(copied.st_mtim.tv_nsec, 123456789L);
    QVERIFY(dir.read("source.bin") == bytes);
    // Exactly two names means no temporary file was left. The extra parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    QCOMPARE(dir.names(), (Names{"source.bin", "target.bin"}));
    QCOMPARE(observer.calls > 0, betweenChunks);
    // The last report must have reached the full size, so a progress display ends at the end of
    // the file.
    if (betweenChunks)
        QCOMPARE(observer.lastDone, std::uint64_t(size));
}

void TestFileServices::copyFollowsALinkAtTheSource()
{
    TestDir dir;
    dir.write("real.txt", "the contents");
    // The link text is relative to the link's own folder, so it leads to real.txt beside it.
    fs::create_symlink("real.txt", dir / "link.txt");

    PosixFileServices().copy(dir / "link.txt", dir / "copy.txt", false);

    // symlink_status looks at the entry itself; a plain status call would follow a copied link and
    // report a regular file either way.
    QVERIFY(fs::is_regular_file(fs::symlink_status(dir / "copy.txt")));
    QCOMPARE(dir.read("copy.txt"), std::string("the contents"));
    QVERIFY(fs::is_symlink(fs::symlink_status(dir / "link.txt")));
    QCOMPARE(dir.names(), (Names{"copy.txt", "link.txt", "real.txt"}));
}

void TestFileServices::copyWithoutReplaceRefusesATakenName_data()
{
    QTest::addColumn<QString>("occupant");
    QTest::newRow("ordinary file") << QStringLiteral("file");
    QTest::newRow("hidden file") << QStringLiteral("hidden");
    // A check that follows links finds nothing behind this one and would take the name for free,
    // though the entry is there.
    QTest::newRow("dangling link") << QStringLiteral("dangling link");
}

void TestFileServices::copyWithoutReplaceRefusesATakenName()
{
    QFETCH(QString, occupant);

    TestDir dir;
    const auto source = dir.write("source.txt", "new contents");
    std::string targetName = "target.txt";
    if (occupant == QStringLiteral("hidden"))
        targetName = ".target.txt";
    if (occupant == QStringLiteral("dangling link"))
        fs::create_symlink("nowhere", dir / targetName);
    else
        dir.write(targetName, "old contents");
    const Names before = dir.names();

    // A taken name comes back as a value, not as an exception, so the caller can choose what to do
    // next.
    QCOMPARE(PosixFileServices().copy(source, dir / targetName, false), Placement::NameTaken);
    QCOMPARE(dir.names(), before);
    // Opening the dangling link would fail, so its text is compared instead of any contents.
    if (occupant == QStringLiteral("dangling link"))
        QCOMPARE(fs::read_symlink(dir / targetName), fs::path("nowhere"));
    else
        QCOMPARE(dir.read(targetName), std::string("old contents"));
}

// A rename needs write permission on the directory, not on the file it replaces, which is why mode
// 0444 does not stand in the way. Opening the old target for writing would be refused to an
// ordinary user and would write through a link.
void TestFileServices::replaceRenamesOverReadOnlyTargetsAndLinks()
{
    TestDir dir;
    const auto source = dir.write("source.txt", "new contents");
    const auto readOnly = dir.write("read-only.txt", "old contents");
    ::chmod(readOnly.c_str(), 0444);
    // The file behind the link, with contents of its own so that a write through the link would
    // show.
    dir.write("elsewhere.txt", "must stay");
    fs::create_symlink("elsewhere.txt", dir / "link.txt");

    PosixFileServices services;
    services.copy(source, readOnly, true);
    services.copy(source, dir / "link.txt", true);

    QCOMPARE(dir.read("read-only.txt"), std::string("new contents"));
    // The link itself is replaced; the file it pointed to is never written through it.
    QVERIFY(fs::is_regular_file(fs::symlink_status(dir / "link.txt")));
    QCOMPARE(dir.read("link.txt"), std::string("new contents"));
    QCOMPARE(dir.read("elsewhere.txt"), std::string("must stay"));
    QCOMPARE(dir.names(), (Names{"elsewhere.txt", "link.txt", "read-only.txt", "source.txt"}));
}

void TestFileServices::failedWriteOnAFullFileSystemLeavesTheOldTargetWhole_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace of an existing target") << true;
    QTest::newRow("copy to a new name") << false;
}

void TestFileServices::failedWriteOnAFullFileSystemLeavesTheOldTargetWhole()
{
    QFETCH(bool, replace);

    TestDir dir;
    // The source is 256 KiB and the file system holds 64 KiB, of which old.bin takes 8, so the
    // copy must run out of space partway whatever the chunk size.
    const auto source = dir.write("big.bin", patternedBytes(256 * 1024));
    TmpfsMount small(dir / "small", "size=64k");
    if (!small.mounted())
        QSKIP(small.skipReason().constData());
    const auto old = dir.write("small/old.bin", patternedBytes(8 * 1024));
    // old.bin exists in both rows; it is the target in one and a bystander in the other, so the
    // checks after the failure hold for both.
    const auto target = replace ? old : dir / "small/new.bin";

    try {
        PosixFileServices().copy(source, target, replace);
        QFAIL("a copy larger than the file system succeeded");
    } catch (const FileError& error) {
        QCOMPARE(error.description(), systemText(ENOSPC));
        QCOMPARE(error.path(), target);
    }
    // Had the copy written into the target directly, the old bytes would be gone by the time the
    // space ran out.
    QVERIFY(dir.read("small/old.bin") == patternedBytes(8 * 1024));
    // The unfinished file must be removed as well, or it would go on filling the small file
    // system.
    QCOMPARE(dir.names("small"), Names{"old.bin"});
}

// Lowers the process's file size limit, lets the copy run into it, and restores limit and handler
// before checking anything, because a failed check returns from the function and would leave them
// changed for later tests.
void TestFileServices::failedWriteAtTheFileSizeLimitLeavesTheOldTargetWhole()
{
    TestDir dir;
    // Both files are written before the limit drops, since the 256 KiB source could not be written
    // under it.
    const auto source = dir.write("big.bin", patternedBytes(256 * 1024));
    const auto target = dir.write("target.bin", "old contents");

    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Lowers just the soft limit, to 64 KiB. The hard limit stays as it was, because an ordinary
    // process may raise its soft limit again but not its hard one.
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
        QSKIP("cannot lower the file size limit");
    // Going past the limit sends SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write fails with EFBIG instead and the copy can report it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);

    // Stays 0 if the copy wrongly succeeds, so the first comparison below catches that; a QFAIL in
    // the try block would return before the limit is restored.
    int failure = 0;
    std::string description;
    fs::path failedPath;
    try {
        PosixFileServices().copy(source, target, true);
    } catch (const FileError& error) {
        failure = 1;
        description = error.description();
        failedPath = error.path();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(failure, 1);
    QCOMPARE(description, systemText(EFBIG));
    QCOMPARE(failedPath, target);
    QCOMPARE(dir.read("target.bin"), std::string("old contents"));
    QCOMPARE(dir.names(), (Names{"big.bin", "target.bin"}));
}

void TestFileServices::entryAtReportsEveryEntryByLstat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<EntryKind>("kind");

    QTest::newRow("missing") << QStringLiteral("missing.txt") << EntryKind::None;
    // The system answers ENOTDIR here, not ENOENT, yet the meaning for the caller is the same:
    // nothing is at that path.
    QTest::newRow("below a file") << QStringLiteral("plain.txt/x") << EntryKind::None;
    QTest::newRow("ordinary file") << QStringLiteral("plain.txt") << EntryKind::File;
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << EntryKind::File;
    QTest::newRow("link to a file") << QStringLiteral("link") << EntryKind::File;
    QTest::newRow("dangling link") << QStringLiteral("dangling") << EntryKind::File;
    // The link itself is the entry, so it counts as a file even though following it would lead to
    // a directory.
    QTest::newRow("link to a directory") << QStringLiteral("dirlink") << EntryKind::File;
    QTest::newRow("directory") << QStringLiteral("folder") << EntryKind::Directory;
    // plain.txt would match this as a pattern; None shows that the star is an ordinary character
    // in the name.
    QTest::newRow("wildcard taken literally") << QStringLiteral("*.txt") << EntryKind::None;
}

void TestFileServices::entryAtReportsEveryEntryByLstat()
{
    QFETCH(QString, name);
    QFETCH(EntryKind, kind);

    TestDir dir;
    dir.write("plain.txt");
    dir.write(".hidden");
    dir.mkdir("folder");
    fs::create_symlink("plain.txt", dir / "link");
    fs::create_symlink("nowhere", dir / "dangling");
    fs::create_symlink("folder", dir / "dirlink");

    QCOMPARE(PosixFileServices().entryAt(dir / name.toStdString()), kind);
}

// The table above maps a missing entry to None. Other failures must not end up there, or a caller
// would take a path it cannot examine for a free name.
void TestFileServices::entryAtRaisesOtherFailures()
{
    TestDir dir;
    // The link points at itself. Looking at it without following would succeed, so the path goes
    // one step further, to "x" below it, which forces the endless walk that gives ELOOP.
    fs::create_symlink("loop", dir / "loop");
    const auto throughLoop = dir / "loop" / "x";
    // Linux file systems commonly allow 255 bytes in a name, so 300 is refused as too long.
    const auto tooLong = dir / std::string(300, 'n');

    PosixFileServices services;
    for (const auto& [path, error] :
         {std::pair{throughLoop, ELOOP}, std::pair{tooLong, ENAMETOOLONG}}) {
        try {
            services.entryAt(path);
            QFAIL(qPrintable(QString::fromStdString("no failure for " + path.string())));
        } catch (const FileError& failure) {
            QCOMPARE(failure.description(), systemText(error));
            QCOMPARE(failure.path(), path);
        }
    }
}

void TestFileServices::sameFileComparesPathsAndInodes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("same");

    QTest::newRow("equal paths") << QStringLiteral("a.txt") << QStringLiteral("a.txt") << true;
    // There is no inode to compare here, so the equal paths alone must decide.
    QTest::newRow("equal paths of a missing file")
        << QStringLiteral("gone.txt") << QStringLiteral("gone.txt") << true;
    // The strings differ, so the answer has to come from the inode both spellings reach.
    QTest::newRow("spelled differently")
        << QStringLiteral("a.txt") << QStringLiteral("./sub/../a.txt") << true;
    QTest::newRow("hard link") << QStringLiteral("a.txt") << QStringLiteral("hard.txt") << true;
    // The entry at the target is the link with its own inode, not the file it leads to. Replacing
    // it would not harm the source, so it is not the same file.
    QTest::newRow("link at the target pointing to the source")
        << QStringLiteral("a.txt") << QStringLiteral("soft.txt") << false;
    QTest::newRow("names differing only in case")
        << QStringLiteral("a.txt") << QStringLiteral("A.txt") << false;
    QTest::newRow("other file") << QStringLiteral("a.txt") << QStringLiteral("b.txt") << false;
    QTest::newRow("missing target")
        << QStringLiteral("a.txt") << QStringLiteral("missing.txt") << false;
}

void TestFileServices::sameFileComparesPathsAndInodes()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, same);

    TestDir dir;
    dir.write("a.txt", "a");
    dir.write("A.txt", "A");
    // Holds the same text as a.txt, so a comparison by contents would wrongly report the two as
    // one file.
    dir.write("b.txt", "a");
    // Needed for the "./sub/../a.txt" row, as the system resolves ".." through a directory that
    // exists.
    dir.mkdir("sub");
    fs::create_hard_link(dir / "a.txt", dir / "hard.txt");
    fs::create_symlink("a.txt", dir / "soft.txt");

    QCOMPARE(PosixFileServices().sameFile(dir / source.toStdString(), dir / target.toStdString()),
             same);
}

void TestFileServices::moveRenamesKeepingInodeAndHardLinks()
{
    TestDir dir;
    const auto source = dir.write("source.txt", "contents");
    // A second name for the same inode, which shows later whether the file itself was moved or a
    // copy was made.
    fs::create_hard_link(source, dir / "second-name.txt");
    const ino_t inode = statOf(source).st_ino;

    PosixFileServices().move(source, dir / "target.txt", false);

    QCOMPARE(dir.names(), (Names{"second-name.txt", "target.txt"}));
    QCOMPARE(statOf(dir / "target.txt").st_ino, inode);
    // Two links mean the moved file still shares its inode with second-name.txt; a fresh copy
    // would have a new inode with a count of 1.
    QCOMPARE(statOf(dir / "target.txt").st_nlink, nlink_t(2));
    QCOMPARE(dir.read("target.txt"), std::string("contents"));
}

void TestFileServices::moveWithReplaceRenamesOverTheTarget()
{
    TestDir dir;
    const auto source = dir.write("source.txt", "new contents");
    const auto target = dir.write("target.txt", "old contents");
    ::chmod(target.c_str(), 0444);
    const ino_t inode = statOf(source).st_ino;

    PosixFileServices().move(source, target, true);

    QCOMPARE(dir.names(), Names{"target.txt"});
    // The target name now leads to the source's inode, so the old file was replaced and not
    // overwritten; its mode 0444 did not prevent that.
    QCOMPARE(statOf(target).st_ino, inode);
    QCOMPARE(dir.read("target.txt"), std::string("new contents"));
}

void TestFileServices::moveWithoutReplaceRefusesATakenName()
{
    TestDir dir;
    const auto source = dir.write("source.txt", "new contents");
    const auto target = dir.write("target.txt", "old contents");

    // Both files must come through unchanged, the source included, since a refused move has done
    // nothing.
    QCOMPARE(PosixFileServices().move(source, target, false), Placement::NameTaken);
    QCOMPARE(dir.read("source.txt"), std::string("new contents"));
    QCOMPARE(dir.read("target.txt"), std::string("old contents"));
}

// POSIX rename does nothing and reports success when both names belong to one inode, so a plain
// rename would leave source.txt in place. The move has to drop that name itself.
void TestFileServices::moveBetweenNamesOfOneFileDropsTheSourceName()
{
    TestDir dir;
    const auto source = dir.write("source.txt", "contents");
    fs::create_hard_link(source, dir / "target.txt");

    PosixFileServices().move(source, dir / "target.txt", true);

    QCOMPARE(dir.names(), Names{"target.txt"});
    QCOMPARE(dir.read("target.txt"), std::string("contents"));
}

void TestFileServices::moveAcrossFileSystemsCopiesThenDeletes_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("to a new name") << false;
    QTest::newRow("over an existing target") << true;
}

void TestFileServices::moveAcrossFileSystemsCopiesThenDeletes()
{
    QFETCH(bool, replace);

    TestDir dir;
    // Here the source lives on the tmpfs and the target outside it, so a rename between them is
    // impossible.
    TmpfsMount other(dir / "other", "size=1m");
    if (!other.mounted())
        QSKIP(other.skipReason().constData());
    const std::string bytes = patternedBytes(100 * 1024);
    const auto source = dir.write("other/source.bin", bytes);
    ::chmod(source.c_str(), 0604);
    // Mode 0604 and this old time would not arise by themselves on a new file, so finding them on
    // the target shows they were carried over.
    setModificationTime(source, 1200000000, 5);
    const auto target = dir / "target.bin";
    if (replace)
        dir.write("target.bin", "old contents");
    // Guards the test itself: on one device the move would be a simple rename and the checks below
    // would pass without any copy.
    QVERIFY2(statOf(source).st_dev != statOf(dir.path()).st_dev, "the mount shares the device");

    PosixFileServices().move(source, target, replace);

    QVERIFY(dir.read("target.bin") == bytes);
    QCOMPARE(statOf(target).st_mode & 07777, mode_t(0604));
    QCOMPARE(statOf(target).st_mtim.tv_sec, time_t(1200000000));
    // The source is gone from the mount, and the check after it shows no temporary file beside the
    // target.
    QCOMPARE(dir.names("other"), Names{});
    QCOMPARE(dir.names(), (Names{"other", "target.bin"}));
}

// Moving a link yields a regular file with the contents behind it. Renaming the link would instead
// carry its relative text along, which breaks as soon as the target is in another folder.
void TestFileServices::moveOfALinkCopiesTheFileAndRemovesTheLink()
{
    TestDir dir;
    dir.write("real.txt", "the contents");
    fs::create_symlink("real.txt", dir / "link.txt");

    PosixFileServices().move(dir / "link.txt", dir / "target.txt", false);

    QCOMPARE(dir.names(), (Names{"real.txt", "target.txt"}));
    QVERIFY(fs::is_regular_file(fs::symlink_status(dir / "target.txt")));
    QCOMPARE(dir.read("target.txt"), std::string("the contents"));
    // The file behind the link belongs to another name and is neither moved nor deleted.
    QCOMPARE(dir.read("real.txt"), std::string("the contents"));
}

void TestFileServices::runDirectoriesHeldOpenServeTheirEntries()
{
    TestDir dir;
    dir.write("src/a.txt", "a");
    dir.write("src/b.txt", "b");
    dir.write("dst/taken.txt", "taken");
    const auto src = dir / "src";
    const auto dst = dir / "dst";

    PosixFileServices services;
    // A trailing separator on a run's directory makes no difference.
    services.beginRun(src.string() + "/", dst);
    QCOMPARE(services.entryAt(dst / "taken.txt"), EntryKind::File);
    QCOMPARE(services.copy(src / "a.txt", dst / "a.txt", false), Placement::Done);
    // The refusal must leave b.txt in src, because the next line moves the same file to a free
    // name.
    QCOMPARE(services.move(src / "b.txt", dst / "taken.txt", false), Placement::NameTaken);
    QCOMPARE(services.move(src / "b.txt", dst / "b.txt", false), Placement::Done);
    // Asks about a file that appeared during the run, so the answer must not depend on what the
    // directory held at beginRun.
    QVERIFY(services.sameFile(dst / "b.txt", dst / "b.txt"));
    // a.txt was copied, not moved, so it is still in src; after this removal the directory is
    // empty.
    services.remove(src / "a.txt");
    services.endRun();

    QCOMPARE(dir.names("src"), Names{});
    QCOMPARE(dir.names("dst"), (Names{"a.txt", "b.txt", "taken.txt"}));
    QCOMPARE(dir.read("dst/b.txt"), std::string("b"));
}

// A run's moves take the kind of their source from one read of the source directory; a
// name given to another file since (a link where a file was) is looked at again.
void TestFileServices::aMoveKnowsItsSourceFromOneReadOfTheDirectory()
{
    TestDir dir;
    dir.write("src/a.txt", "a");
    dir.write("src/data.txt", "linked");
    fs::create_symlink("data.txt", dir / "src/link.txt");
    dir.mkdir("src/folder");
    const auto src = dir / "src";

    PosixFileServices services;
    // Source and target directory are the same here, so names the run creates appear in the
    // directory its sources are read from.
    services.beginRun(src, src);
    // Frees the name a.txt, which a link takes further down.
    QCOMPARE(services.move(src / "a.txt", src / "b.txt", false), Placement::Done);
    // The listing told a link: its file is copied and the link goes.
    QCOMPARE(services.move(src / "link.txt", src / "copy.txt", false), Placement::Done);
    QVERIFY(!fs::is_symlink(src / "copy.txt"));
    QCOMPARE(dir.read("src/copy.txt"), std::string("linked"));
    // A directory is refused by an exception, and the run must remain usable for the move that
    // follows.
    QVERIFY_THROWS_EXCEPTION(FileError, services.move(src / "folder", src / "f2", false));
    // "a.txt" is a link now, not the file the listing saw there.
    fs::create_symlink("data.txt", src / "a.txt");
    // Relying on the old listing would treat a.txt as a plain file and rename the link itself to
    // c.txt. The two checks after this expect a regular file with the contents of data.txt.
    QCOMPARE(services.move(src / "a.txt", src / "c.txt", false), Placement::Done);
    QVERIFY(!fs::is_symlink(src / "c.txt"));
    QCOMPARE(dir.read("src/c.txt"), std::string("linked"));
    services.endRun();

    // data.txt stays although two links to it were moved, the refused folder keeps its name, and
    // f2 was never made.
    QCOMPARE(dir.names("src"), (Names{"b.txt", "c.txt", "copy.txt", "data.txt", "folder"}));
    // The first move's file still holds its own bytes, so the later reuse of the name a.txt did
    // not touch it.
    QCOMPARE(dir.read("src/b.txt"), std::string("a"));
}

QTEST_APPLESS_MAIN(TestFileServices)
#include "test_file_services.moc"

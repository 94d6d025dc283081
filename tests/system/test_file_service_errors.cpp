// The file work of a run where the system refuses: every error names the user's path with
// the system's own description, a read-only or immutable file refuses as it should, and a
// move across file systems keeps its source until its copy is safe.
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

// Provokes kernel refusals through PosixFileServices and checks both the FileError that comes back
// and the entries left on disk. Plain directories are enough for the table of simple errors; other
// tests mount a tmpfs, set the immutable flag, or pass in a RecordingCalls that logs system calls
// and can make a chosen one fail. Each test builds its own TestDir, so none depends on what
// another left behind. Where a mount or the flag cannot be had, the test skips, because the
// refusal it is about cannot be staged there.
Q_DECLARE_METATYPE(varnholt::EntryKind)
Q_DECLARE_METATYPE(varnholt::Placement)

class TestFileServiceErrors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills the
    // table first, then the test slot runs once for each row.
    void errorsNameTheUsersPathWithTheSystemsText_data();
    void errorsNameTheUsersPathWithTheSystemsText();
    void copyIntoAReadOnlyFileSystemNamesTheTarget();
    void moveOutOfAReadOnlyFileSystemNamesTheSource();

    void namesThatAreNotUtf8CopyAndMove();

    void moveAcrossFileSystemsFlushesTheCopyBeforeTheSourceGoes();
    void moveAcrossFileSystemsKeepsTheSourceWhenTheCopyIsNotSafe_data();
    void moveAcrossFileSystemsKeepsTheSourceWhenTheCopyIsNotSafe();
    void refusedRenameNamesTheImmutableFile_data();
    void refusedRenameNamesTheImmutableFile();
    void copyOfABrokenLinkNamesTheMissingFile();
};

// The operation strings are matched by the if chain in the test, whose last branch is remove, so a
// misspelled operation would run a remove. "blamed" is relative to the test directory and names
// the source in some rows and the target in others.
void TestFileServiceErrors::errorsNameTheUsersPathWithTheSystemsText_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // An errno value; the test compares through systemText, so the table holds no message text.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("blamed");

    const auto file = QStringLiteral("file.txt");
    const auto intoMissing = QStringLiteral("missing/new.txt");
    QTest::newRow("copy of a missing source")
        << QStringLiteral("copy") << QStringLiteral("gone.txt") << QStringLiteral("new.txt")
        << ENOENT << QStringLiteral("gone.txt");
    QTest::newRow("copy of a directory")
        << QStringLiteral("copy") << QStringLiteral("folder") << QStringLiteral("new.txt") << EISDIR
        << QStringLiteral("folder");
    // The source exists, so ENOENT must be pinned on the target path, not on the file being read.
    QTest::newRow("copy into a missing directory")
        << QStringLiteral("copy") << file << intoMissing << ENOENT << intoMissing;
    // Renaming a file onto a directory gives EISDIR, and here the folder is the target. In the row
    // for copying a directory the same error belongs to the source.
    QTest::newRow("replace of a directory")
        << QStringLiteral("replace") << file << QStringLiteral("folder") << EISDIR
        << QStringLiteral("folder");
    QTest::newRow("move into a missing directory")
        << QStringLiteral("move") << file << intoMissing << ENOENT << intoMissing;
    QTest::newRow("move of a missing source")
        << QStringLiteral("move") << QStringLiteral("gone.txt") << QStringLiteral("new.txt")
        << ENOENT << QStringLiteral("gone.txt");
    QTest::newRow("move over a directory")
        << QStringLiteral("move-replace") << file << QStringLiteral("folder") << EISDIR
        << QStringLiteral("folder");
    // Remove takes a single path, so the target column goes unused in this row.
    QTest::newRow("remove of a missing file")
        << QStringLiteral("remove") << QStringLiteral("gone.txt") << QString() << ENOENT
        << QStringLiteral("gone.txt");
}

void TestFileServiceErrors::errorsNameTheUsersPathWithTheSystemsText()
{
    QFETCH(QString, operation);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, error);
    QFETCH(QString, blamed);

    TestDir dir;
    dir.write("file.txt", "contents");
    dir.write("folder/inside.txt", "inside");
    // Taken before the operation so that the comparison at the end shows a stray temporary file as
    // well as a lost one.
    const Names before = dir.names();
    const auto sourcePath = dir / source.toStdString();
    const auto targetPath = dir / target.toStdString();

    PosixFileServices services;
    try {
        if (operation == QStringLiteral("copy"))
            services.copy(sourcePath, targetPath, false);
        else if (operation == QStringLiteral("replace"))
            services.copy(sourcePath, targetPath, true);
        else if (operation == QStringLiteral("move"))
            services.move(sourcePath, targetPath, false);
        else if (operation == QStringLiteral("move-replace"))
            services.move(sourcePath, targetPath, true);
        else
            services.remove(sourcePath);
        // QFAIL ends the test function here, so an operation that wrongly succeeds never reaches
        // the checks after the try block.
        QFAIL("the operation succeeded");
    } catch (const FileError& failure) {
        QCOMPARE(failure.description(), systemText(error));
        QCOMPARE(failure.path(), dir / blamed.toStdString());
        // The full message is the description, a colon and a space, then the path: for the first
        // row the text for ENOENT followed by the full path of gone.txt.
        QCOMPARE(std::string(failure.what()), systemText(error) + ": " + failure.path().string());
    }
    QCOMPARE(dir.names(), before);
    // Looks inside the folder too, since two rows aim a file at it: its one file must survive and
    // nothing may be dropped beside it.
    QCOMPARE(dir.names("folder"), Names{"inside.txt"});
}

void TestFileServiceErrors::copyIntoAReadOnlyFileSystemNamesTheTarget()
{
    TestDir dir;
    const auto source = dir.write("source.txt", "contents");
    // Read-only from the start, as the test needs no file in there. The object must stay in scope
    // for as long as the mount is used.
    TmpfsMount readOnly(dir / "ro", "size=64k", MS_RDONLY);
    if (!readOnly.mounted())
        QSKIP(readOnly.skipReason().constData());
    const auto target = dir / "ro" / "target.txt";

    // Placing a new name and replacing an old one must report the same error and path, even though
    // no target exists in either pass.
    for (bool replace : {false, true}) {
        try {
            PosixFileServices().copy(source, target, replace);
            QFAIL("a copy into a read-only file system succeeded");
        } catch (const FileError& error) {
            QCOMPARE(error.description(), systemText(EROFS));
            QCOMPARE(error.path(), target);
            // The user never typed a name with this prefix, so a message that shows one would
            // point at a file they do not know.
            QVERIFY(std::string(error.what()).find(".varnholt-") == std::string::npos);
        }
    }
    QCOMPARE(dir.names("ro"), Names{});
}

void TestFileServiceErrors::moveOutOfAReadOnlyFileSystemNamesTheSource()
{
    TestDir dir;
    // Mounted writable first, because the source has to be written into it before the remount
    // freezes it.
    TmpfsMount frozen(dir / "ro", "size=64k");
    if (!frozen.mounted())
        QSKIP(frozen.skipReason().constData());
    const auto source = dir.write("ro/source.txt", "contents");
    if (!frozen.remountReadOnly())
        QSKIP("cannot remount the tmpfs read-only");

    try {
        // The target lies outside the mount, so a rename cannot do the job. The copy can be made,
        // and it is the removal of the source that meets EROFS, which is why the source is blamed.
        PosixFileServices().move(source, dir / "target.txt", false);
        QFAIL("a move out of a read-only file system succeeded");
    } catch (const FileError& error) {
        QCOMPARE(error.description(), systemText(EROFS));
        QCOMPARE(error.path(), source);
    }
    // The copy is made and the source stays: nothing is lost.
    QCOMPARE(dir.read("ro/source.txt"), std::string("contents"));
    QCOMPARE(dir.read("target.txt"), std::string("contents"));
}

void TestFileServiceErrors::namesThatAreNotUtf8CopyAndMove()
{
    TestDir dir;
    // None of the three names is valid UTF-8: 0xff and 0xfe never occur in it, 0x80 is a
    // continuation byte with no lead, and 0xc3 is a lead byte followed by a dot instead of a
    // continuation. A detour through a decoded string would change such names.
    const std::string first = "a\xff.txt";
    const std::string second = "b\xfe\x80.txt";
    const std::string third = "c\xc3.txt";
    dir.write(first, "raw bytes");

    PosixFileServices services;
    QCOMPARE(services.entryAt(dir / first), EntryKind::File);
    services.copy(dir / first, dir / second, false);
    services.move(dir / first, dir / third, false);

    // Results go into locals before the clean-up, because a failed comparison returns at once and
    // would leave the undecodable names behind.
    const Names names = dir.names();
    const std::string secondCopy = dir.read(second);
    const std::string thirdCopy = dir.read(third);
    // QTemporaryDir cannot remove names it cannot decode.
    for (const auto& name : names)
        fs::remove(dir / name);

    QCOMPARE(names, (Names{second, third}));
    QCOMPARE(secondCopy, std::string("raw bytes"));
    QCOMPARE(thirdCopy, std::string("raw bytes"));
}

void TestFileServiceErrors::moveAcrossFileSystemsFlushesTheCopyBeforeTheSourceGoes()
{
    TestDir dir;
    TmpfsMount other(dir / "other", "size=1m");
    if (!other.mounted())
        QSKIP(other.skipReason().constData());
    const auto source = dir.write("source.bin", patternedBytes(50 * 1024));

    // Declared before the services built on it, so it is destroyed after them.
    RecordingCalls calls;
    PosixFileServices services(calls);
    services.beginRun(dir.path(), dir / "other");
    QCOMPARE(services.move(source, dir / "other" / "target.bin", false), Placement::Done);
    services.endRun();

    const auto flushFile = calls.indexOf("fsync file");
    const auto link = calls.indexOf("link target.bin");
    const auto close = calls.indexOf("close");
    const auto flushFolder = calls.indexOf("fsync folder");
    const auto unlink = calls.indexOf("unlink source.bin");
    // Joins the log into one string, so that a failed check prints the order that was really seen.
    const QByteArray order = QByteArray::fromStdString(std::accumulate(
        calls.log.begin(), calls.log.end(), std::string(),
        [](std::string all, const std::string& call) { return all + call + "; "; }));
    // The contents are flushed before the file gets its name, so a crash cannot leave target.bin
    // named but without its data.
    QVERIFY2(flushFile >= 0 && flushFile < link, order.constData());
    QVERIFY2(link < close && close < flushFolder, order.constData());
    // The new name is durable only once its folder is flushed. Removing the source earlier could
    // lose both after a crash. As the first index is at least 0 and each later one is larger, the
    // checks also prove that none of the five calls is missing.
    QVERIFY2(flushFolder < unlink, order.constData());
    QVERIFY(dir.read("other/target.bin") == patternedBytes(50 * 1024));
    QVERIFY(!dir.exists("source.bin"));
}

void TestFileServiceErrors::moveAcrossFileSystemsKeepsTheSourceWhenTheCopyIsNotSafe_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("copyStays");
    QTest::newRow("flush of the copy fails") << QStringLiteral("fsync file") << false;
    // In the order checked above, close comes after the link, so target.bin may already have its
    // name when this fails. The empty folder expected here means that name must be taken away
    // again.
    QTest::newRow("close reports a late write error") << QStringLiteral("close") << false;
    // By now the copy is written, closed and named, so it stays, and the source stays too because
    // the new name may not be durable.
    QTest::newRow("flush of the folder fails") << QStringLiteral("fsync folder") << true;
}

void TestFileServiceErrors::moveAcrossFileSystemsKeepsTheSourceWhenTheCopyIsNotSafe()
{
    QFETCH(QString, failing);
    QFETCH(bool, copyStays);

    TestDir dir;
    TmpfsMount other(dir / "other", "size=1m");
    if (!other.mounted())
        QSKIP(other.skipReason().constData());
    const auto source = dir.write("source.bin", "the only copy");
    const auto target = dir / "other" / "target.bin";

    RecordingCalls calls;
    // Selects the call to fail by its text in the log; the error is expected to surface as EIO.
    calls.failing = failing.toStdString();
    try {
        // No beginRun comes first, so the move must keep its promises without known run
        // directories.
        PosixFileServices(calls).move(source, target, false);
        QFAIL("the move reported success");
    } catch (const FileError& error) {
        QCOMPARE(error.description(), systemText(EIO));
        QCOMPARE(error.path(), target);
    }
    QCOMPARE(dir.read("source.bin"), std::string("the only copy"));
    QCOMPARE(dir.names("other"), copyStays ? Names{"target.bin"} : Names{});
}

// Rename answers EPERM whether the source or the replaced target is immutable, so the error number
// alone cannot tell which file to name. The rows cover both sides.
void TestFileServiceErrors::refusedRenameNamesTheImmutableFile_data()
{
    QTest::addColumn<QString>("immutable");
    QTest::addColumn<bool>("replace");
    QTest::newRow("immutable target, replaced") << QStringLiteral("target.txt") << true;
    QTest::newRow("immutable source, to a new name") << QStringLiteral("source.txt") << false;
    QTest::newRow("immutable source, replacing") << QStringLiteral("source.txt") << true;
}

void TestFileServiceErrors::refusedRenameNamesTheImmutableFile()
{
    QFETCH(QString, immutable);
    QFETCH(bool, replace);

    TestDir dir;
    const auto source = dir.write("source.txt", "new contents");
    const auto target = dir / "target.txt";
    // Without replace the target name has to be free, or the move would stop at the taken name
    // before meeting the flag. The longer name written here does not occupy it.
    if (replace)
        dir.write("target.txt", "old contents");
    else
        dir.write("target.txt.keep", "");
    const auto refused = dir / immutable.toStdString();
    if (!setImmutable(refused, true))
        QSKIP("cannot make a file immutable here (needs root and a file system with flags)");

    // Zero means no failure and -1 a failure with another text. No check may run inside the try
    // block: it could return with the flag still set, and an immutable file cannot be deleted with
    // the test directory.
    int error = 0;
    fs::path blamed;
    try {
        PosixFileServices().move(source, target, replace);
    } catch (const FileError& failure) {
        error = failure.description() == systemText(EPERM) ? EPERM : -1;
        blamed = failure.path();
    }
    // Cleared before the first comparison for the same reason.
    setImmutable(refused, false);

    QCOMPARE(error, EPERM);
    QCOMPARE(blamed, refused);
    QCOMPARE(dir.read("source.txt"), std::string("new contents"));
}

void TestFileServiceErrors::copyOfABrokenLinkNamesTheMissingFile()
{
    TestDir dir;
    // The link text is relative, so it resolves in the link's own folder, and the path expected in
    // the error is built there.
    fs::create_symlink("moved-away.txt", dir / "link.txt");

    for (bool move : {false, true}) {
        try {
            PosixFileServices services;
            if (move)
                services.move(dir / "link.txt", dir / "new.txt", false);
            else
                services.copy(dir / "link.txt", dir / "new.txt", false);
            QFAIL("a broken link was copied");
        } catch (const FileError& error) {
            QCOMPARE(error.description(), systemText(ENOENT));
            // The link itself exists, so blaming it would mislead; the missing file behind it is
            // what the user must find.
            QCOMPARE(error.path(), dir / "moved-away.txt");
        }
    }
    // Neither pass may leave new.txt, and the failed move must not remove the link.
    QCOMPARE(dir.names(), Names{"link.txt"});
}

// Runs without an application object. The moc file has to be included below because the Q_OBJECT
// class is defined in this source file.
QTEST_APPLESS_MAIN(TestFileServiceErrors)
#include "test_file_service_errors.moc"

// varnholt-batch as a script sees it: its exit status tells whether every selected file was
// done or deliberately left alone, whatever the mode and however the mode reports failures.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>

#include "support/batch_driver.h"
#include "support/fuse_volume.h"
#include "support/other_run.h"
#include "support/photo_fixtures.h"
#include "support/private_user_folders.h"
#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "system/run_journal.h"

using namespace varnholt::test;

namespace {

// Runs varnholt-batch as a child process on folders made for the test and checks its exit status,
// its two output streams and the files left on disk. A test writes sources into a TestDir, builds
// the arguments, calls runDriver and compares names or snapshots from before and after. Tests that
// undo create a PrivateUserFolders before the first run, because run and undo are separate
// processes that share nothing but the journal and trash found there. The statuses expected are 0
// for done, 1 for refused or stopped, 2 for files left undone and 64 for bad usage.
void setModifiedTime(const fs::path& path, std::time_t seconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

// The time zone the programs this test starts run in, for as long as this lives.
class ProcessTimeZone {
public:
    // Keeps the old value and, apart from it, whether there was one, since qgetenv gives an empty
    // array for an unset variable and for an empty one. Both members are filled before the body
    // overwrites TZ.
    explicit ProcessTimeZone(const char* zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        // A child process inherits the environment as it is when it starts, so this object must
        // exist before runDriver is called.
        qputenv("TZ", zone);
    }
    // A variable that was not set is removed again: an empty TZ is not the same as none, as the C
    // library can take the empty one for UTC.
    ~ProcessTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
    }
    // A copy would put the old zone back when it is destroyed, while the first object is still in
    // use.
    ProcessTimeZone(const ProcessTimeZone&) = delete;
    ProcessTimeZone& operator=(const ProcessTimeZone&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

// Qt Test takes the private slots as test functions. A slot whose name ends in _data fills a table
// first, and its namesake then runs once for each row, reading the columns with QFETCH by the
// names given in addColumn.
class TestBatchDriver : public QObject {
    Q_OBJECT

private slots:
    void exitStatusTellsWhetherEveryFileWasDone_data();
    void exitStatusTellsWhetherEveryFileWasDone();
    void foldersAsTypedAreTakenBackFromAnyFolder_data();
    void foldersAsTypedAreTakenBackFromAnyFolder();
    void dryRunPrintsThePlanAndChangesNothing_data();
    void dryRunPrintsThePlanAndChangesNothing();
    void dryRunGivesEveryFileOneLine();
    void dryRunTellsWhichDateEachFileGets();
    void aFileWithoutADateIsToldAndAScriptGoesOn();
    void usageTellsOfUndo_data();
    void usageTellsOfUndo();
    void undoTakesTheLastRunBack_data();
    void undoTakesTheLastRunBack();
    void caseNamesThatMeetAreTakenBack();
    void undoWithNoRunToTakeBackExitsOne();
    void aFolderAnotherRunHoldsIsLeftAsItIs();
    void twoRunsStartedAtOnceLeaveEveryFileUnderItsName();
    void aRunWhoseJournalHasNoRoomSaysItCannotBeUndone();
    void linksAndFilesOfOneReadAreMovedAndTakenBack();
    void undoLeavesWhatChangedAndListsIt_data();
    void undoLeavesWhatChangedAndListsIt();
    void dryRunComparesNamesAsTheTargetDriveDoes_data();
    void dryRunComparesNamesAsTheTargetDriveDoes();
};

// The paired rows give the same three files to a mode twice: once with a free target folder, and
// once with the new name of the middle file blocked. The first must give 0, the second 2, so one
// failure among three files is enough to change the status.
void TestBatchDriver::exitStatusTellsWhetherEveryFileWasDone_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("blocked"); // a folder in the target's place, or ""
    QTest::addColumn<int>("status");

    const QStringList letters{QStringLiteral("a1.txt"), QStringLiteral("a2.txt"),
                              QStringLiteral("a3.txt")};
    // These names are one character short of --length=2, so fill-add turns 2.txt into 02.txt. The
    // padded list below is the reverse case, where fill-sub strips the zero and 02.txt becomes
    // 2.txt.
    const QStringList numbers{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                              QStringLiteral("3.txt")};
    const QStringList padded{QStringLiteral("01.txt"), QStringLiteral("02.txt"),
                             QStringLiteral("03.txt")};
    // The first character is replaced: a2.txt becomes b2.txt, the name the failing row blocks.
    const QStringList prefix{QStringLiteral("prefix"), QStringLiteral("--size=1"),
                             QStringLiteral("--replacement=b")};
    const QStringList fillAdd{QStringLiteral("fill-add"), QStringLiteral("--length=2"),
                              QStringLiteral("--fill=0")};
    const QStringList fillSub{QStringLiteral("fill-sub"), QStringLiteral("--fill=0")};
    // The old name plays no part here: a1.txt, a2.txt and a3.txt become n1.txt, n2.txt and n3.txt.
    const QStringList sequence{QStringLiteral("sequence"), QStringLiteral("--prefix=n"),
                               QStringLiteral("--start=1")};
    const QStringList replace{QStringLiteral("replace"), QStringLiteral("--find=a"),
                              QStringLiteral("--with=n")};
    // No --start is given, and the counter begins at 1: a2.txt is the second file and gets n2.txt,
    // the name blocked below. {ext} brings its own dot.
    const QStringList nameTemplate{QStringLiteral("template"),
                                   QStringLiteral("--template=n{n}{ext}")};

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
    QTest::newRow("template, all done") << letters << nameTemplate << QString() << 0;
    QTest::newRow("template, one file failed")
        << letters << nameTemplate << QStringLiteral("n2.txt") << 2;
    // The slash in the template cannot be part of a file name. The run stops before it reaches a
    // file, which is status 1 and not the 2 of a run that got part of the way.
    QTest::newRow("template, a field check stops the run")
        << letters
        << QStringList{QStringLiteral("template"), QStringLiteral("--template={name}/{ext}")}
        << QString() << 1;
    // abc.txt loses two characters and becomes bc.txt. a.txt has one character before its dot, too
    // few for a size of 2, and --ignore makes it a file left alone on purpose, so the status stays
    // 0.
    QTest::newRow("prefix, a name problem passed over")
        << QStringList{QStringLiteral("abc.txt"), QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("prefix"), QStringLiteral("--size=2"),
                       QStringLiteral("--replacement=b"), QStringLiteral("--ignore")}
        << QString() << 0;
    // No --ignore here: abc.txt is done, but the name without a dot counts as failed and gives 2.
    QTest::newRow("prefix, a name without a dot failed")
        << QStringList{QStringLiteral("abc.txt"), QStringLiteral("abc")} << prefix << QString()
        << 2;
    QTest::newRow("replace, all done") << letters << replace << QString() << 0;
    QTest::newRow("replace, one file failed")
        << letters << replace << QStringLiteral("n2.txt") << 2;
    // b.txt holds no "a" to find. Nothing to change is not a failure, so the row expects 0.
    QTest::newRow("replace, a name without a match is left alone")
        << QStringList{QStringLiteral("a1.txt"), QStringLiteral("b.txt")} << replace << QString()
        << 0;
    // The group opened in "a(" is not closed, so the pattern is refused once, before the files,
    // and not for each name.
    QTest::newRow("replace, a pattern that does not compile stops the run")
        << letters
        << QStringList{QStringLiteral("replace"), QStringLiteral("--regex"),
                       QStringLiteral("--find=a("), QStringLiteral("--with=n")}
        << QString() << 1;
    QTest::newRow("fill-add, a field check stops the run")
        << numbers
        << QStringList{QStringLiteral("fill-add"), QStringLiteral("--length=0"),
                       QStringLiteral("--fill=0")}
        << QString() << 1;
    const QStringList upperCase{QStringLiteral("case"), QStringLiteral("--to=upper")};
    QTest::newRow("case, all done") << letters << upperCase << QString() << 0;
    // Without --part the extension keeps its case: a2.txt becomes A2.txt and not A2.TXT, so that
    // is the name to block.
    QTest::newRow("case, one file failed") << letters << upperCase << QStringLiteral("A2.txt") << 2;
    QTest::newRow("case, names already in that case")
        << QStringList{QStringLiteral("A1.txt"), QStringLiteral("B.txt")} << upperCase << QString()
        << 0;
    // The case has no field check of its own: its choices are checked as options are.
    QTest::newRow("case, a case not listed is bad usage")
        << letters << QStringList{QStringLiteral("case"), QStringLiteral("--to=shout")} << QString()
        << 64;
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
    // Made for all rows, since the blocking folder goes inside it.
    dir.mkdir("dst");
    // A file cannot be put where a folder of that name stands, so exactly the file with this new
    // name fails and the other two are done.
    if (!blocked.isEmpty())
        dir.mkdir("dst/" + blocked.toStdString());

    // The program takes the mode, the source folder, the target folder and then the options. The
    // table keeps mode and options in one list, so its first entry goes in front of the folders
    // and the rest behind them.
    QStringList arguments{options.first(), QString::fromStdString((dir / "src").string()),
                          QString::fromStdString((dir / "dst").string())};
    arguments += options.mid(1);
    const DriverResult result = runDriver(arguments);
    // QVERIFY2 is used in place of QCOMPARE so that a failing row shows what the program printed.
    QVERIFY2(result.exitCode == status, qPrintable(result.output));
}

// The test numbers 1.txt and 2.txt from 2, so 1.txt wants the name 2.txt and 2.txt wants 3.txt. In
// the source folder the name 2.txt is freed by the run itself. In dst it is free from the start,
// but a 3.txt that is not part of the run already stands there.
void TestBatchDriver::dryRunPrintsThePlanAndChangesNothing_data()
{
    QTest::addColumn<QString>("targetFolder"); // "src", a link to it, or "dst"
    QTest::addColumn<QStringList>("extraOptions");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<int>("status");

    // With --delete the files are moved: renamed. Without it each is copied and the plan
    // says so, rows and summary alike.
    const QStringList move{QStringLiteral("--delete")};
    const QStringList chain{
        QStringLiteral("1.txt  2.txt  rename, after the file of that name moves"),
        QStringLiteral("2.txt  3.txt  rename"), QStringLiteral("2 to rename, 0 unchanged")};
    // 2.txt has to move to 3.txt before 1.txt can take its name; the plan says so on the line of
    // 1.txt and still counts both as renames.
    QTest::newRow("chain in place") << QStringLiteral("src") << move << chain << 0;
    QTest::newRow("chain in place, copied")
        << QStringLiteral("src") << QStringList()
        << QStringList{QStringLiteral("1.txt  2.txt  copy as, after the file of that name moves"),
                       QStringLiteral("2.txt  3.txt  copy as"),
                       QStringLiteral("2 to copy, 0 unchanged")}
        << 0;
    // The target is spelled differently but is the same folder. The plan must match that of the
    // plain chain: if the two were taken for different folders, 2.txt would look like a file from
    // outside the run.
    QTest::newRow("one folder through a link") << QStringLiteral("link") << move << chain << 0;
    // A question that would come up counts as a file not settled, so the plan ends with 2 although
    // nothing was tried.
    QTest::newRow("a file outside the run is asked about")
        << QStringLiteral("dst") << move
        << QStringList{QStringLiteral("1.txt  2.txt  rename"),
                       QStringLiteral("2.txt  3.txt  target exists, will ask"),
                       QStringLiteral("1 to rename, 0 unchanged, 1 will ask")}
        << 2;
    QTest::newRow("a file outside the run is asked about, copied")
        << QStringLiteral("dst") << QStringList()
        << QStringList{QStringLiteral("1.txt  2.txt  copy as"),
                       QStringLiteral("2.txt  3.txt  target exists, will ask"),
                       QStringLiteral("1 to copy, 0 unchanged, 1 will ask")}
        << 2;
    // This empty --start= is added after the --start=2 that the test passes for all rows. The
    // later one counts, so the plan stops at the field check with 1.
    QTest::newRow("fields that stop the run")
        << QStringLiteral("src")
        << QStringList{QStringLiteral("--delete"), QStringLiteral("--start=")}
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
    // Created for all rows, but used as the target by the "link" row alone.
    fs::create_directory_symlink(dir / "src", dir / "link");
    // Taken after the link is made and before the program runs, to show at the end that the dry
    // run renamed nothing in src.
    const auto before = dir.names("src");

    QStringList arguments{QStringLiteral("sequence"),
                          QString::fromStdString((dir / "src").string()),
                          QString::fromStdString((dir / targetFolder.toStdString()).string()),
                          QStringLiteral("--start=2"), QStringLiteral("--dry-run")};
    arguments += extraOptions;
    const DriverResult result = runDriver(arguments);
    // Columns are padded to the longest name: compared with runs of blanks as one.
    const QString output = result.output.simplified();
    QCOMPARE(result.exitCode, status);
    // The lines are looked for inside the output, so the heading and the order of the rows are not
    // checked here.
    for (const QString& line : expectedLines)
        QVERIFY2(output.contains(line.simplified()), qPrintable(output));
    // A copy is never announced as a rename, nor a move as a copy.
    const bool moved = extraOptions.contains(QStringLiteral("--delete"));
    QVERIFY2(!output.contains(moved ? QStringLiteral("copy") : QStringLiteral("rename")),
             qPrintable(output));
    // Names are enough for src, where a rename would show. For 3.txt the content is read, because
    // replacing it would leave the name the same.
    QCOMPARE(dir.names("src"), before);
    QCOMPARE(dir.read("dst/3.txt"), std::string("outside"));
}

// File names may hold line breaks, tabs and other control characters, which would break the plan's
// one line for each file. They are expected as escapes, and a backslash of the name itself is
// doubled so that it cannot be mistaken for the start of one.
void TestBatchDriver::dryRunGivesEveryFileOneLine()
{
    TestDir dir;
    dir.write("src/a\nb.txt", "one");
    dir.write("src/c\td\\e.txt", "two");
    // The g ends the hex escape, as it is no hex digit: the name holds the single byte 1 between f
    // and g.
    dir.write("src/f\x01g.txt", "three");
    fs::create_directory(dir / "dst");

    const DriverResult result =
        runDriver({QStringLiteral("sequence"), QString::fromStdString((dir / "src").string()),
                   QString::fromStdString((dir / "dst").string()), QStringLiteral("--start=1"),
                   QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    // Split at line breaks: a raw one in a\nb.txt would give a sixth line where five are expected.
    const QStringList lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The heading, one line a file, the summary.
    QCOMPARE(lines.size(), 5);
    // The C++ literal doubles the backslash, so the text looked for is a backslash and an n. The
    // blank at the end shows that the name stops there and the padding starts.
    QVERIFY2(result.output.contains(QStringLiteral("a\\nb.txt ")), qPrintable(result.output));
    // The tab becomes a backslash and a t, and the single backslash of the name becomes two.
    QVERIFY2(result.output.contains(QStringLiteral("c\\td\\\\e.txt ")), qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("f\\x01g.txt ")), qPrintable(result.output));
}

// Photos get their own dates, a text file its modified date, and the plan says which.
void TestBatchDriver::dryRunTellsWhichDateEachFileGets()
{
    // The photo gives 2021-03-04 from its own data. The text file has no such date, so
    // --fallback-modified lets its modified time stand in, and the plan names the source of the
    // date on each line.
    TestDir dir;
    dir.mkdir("src");
    writePhoto(dir / "src/IMG_0001.JPG", {"2021:03:04 05:06:07", ""});
    dir.write("src/notes.txt", "a text");
    setModifiedTime(dir / "src/notes.txt", 1561982400); // 2019-07-01 12:00 UTC
    // A day depends on the zone it is read in, so the child process is given a fixed one. "UTC0"
    // spells out name and offset and needs no zone file.
    const ProcessTimeZone utc("UTC0");

    // Source and target are the same folder and --delete is given, so the plan speaks of renames.
    // {ext} keeps the case of the extension, as 2021-03-04.JPG shows.
    const DriverResult result = runDriver(
        {QStringLiteral("template"), text(dir / "src"), text(dir / "src"),
         QStringLiteral("--template={taken:%Y-%m-%d}{ext}"), QStringLiteral("--fallback-modified"),
         QStringLiteral("--delete"), QStringLiteral("--dry-run")});
    QCOMPARE(result.exitCode, 0);
    const QString output = result.output.simplified();
    for (const char* line : {"IMG_0001.JPG 2021-03-04.JPG rename: date taken",
                             "notes.txt 2019-07-01.txt rename: modified date, no date taken",
                             "2 to rename, 0 unchanged"})
        QVERIFY2(output.contains(QLatin1String(line)), qPrintable(output));
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"IMG_0001.JPG", "notes.txt"}));
}

// A file that keeps its name with a message is no question: a script without a terminal
// renames the others.
void TestBatchDriver::aFileWithoutADateIsToldAndAScriptGoesOn()
{
    TestDir dir;
    // This is a real run and not a dry one, so its journal goes to folders made for the test.
    const PrivateUserFolders user;
    dir.mkdir("src");
    writePhoto(dir / "src/IMG_0001.JPG", {"2021:03:04 05:06:07", ""});
    dir.write("src/notes.txt", "a text");

    // Without --fallback-modified nothing replaces the missing date: notes.txt keeps its name, the
    // photo becomes 2021.JPG and the status is still 0.
    const DriverResult result =
        runDriver({QStringLiteral("template"), text(dir / "src"), text(dir / "src"),
                   QStringLiteral("--template={taken:%Y}{ext}"), QStringLiteral("--delete")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output + result.errors));
    // The message goes to standard error, where a script can keep it apart from the normal output.
    QVERIFY2(result.errors.contains(
                 QStringLiteral("No date taken is known for notes.txt. It keeps its name.")),
             qPrintable(result.errors));
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"2021.JPG", "notes.txt"}));
}

void TestBatchDriver::usageTellsOfUndo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("onStandardOutput");

    // Help that was asked for is the result of the command: it goes to standard output with 0. The
    // other rows are wrong usage, where the same text goes to standard error with 64.
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << true;
    QTest::newRow("no arguments") << QStringList() << 64 << false;
    // --undo takes nothing more: with more it undoes nothing and tells how it is used.
    QTest::newRow("--undo with a folder")
        << QStringList{QStringLiteral("--undo"), QStringLiteral("/tmp")} << 64 << false;
}

void TestBatchDriver::usageTellsOfUndo()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(bool, onStandardOutput);

    const PrivateUserFolders user;
    const DriverResult result = runDriver(arguments);
    QCOMPARE(result.exitCode, status);
    // The table names the stream, so usage text printed to the other one fails the row.
    const QString usage = onStandardOutput ? result.output : result.errors;
    QVERIFY2(usage.contains(QStringLiteral("varnholt-batch --undo\n")), qPrintable(usage));
    QVERIFY2(usage.contains(QStringLiteral("With --undo: 0 when the run was taken back whole")),
             qPrintable(usage));
    // Showing the usage must not start a journal, and neither must an --undo that was refused: the
    // journal folder does not even exist afterwards.
    QVERIFY(!fs::exists(user.journals()));
}

// The last column counts the files in dst that the run replaces. The test expects that many in the
// trash after the run and none after the undo.
void TestBatchDriver::undoTakesTheLastRunBack_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("targets"); // files in dst/ before the run
    QTest::addColumn<QString>("targetFolder");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("replaced");

    const QStringList letters{QStringLiteral("a1.txt"), QStringLiteral("a2.txt"),
                              QStringLiteral("a3.txt")};
    const QStringList prefix{QStringLiteral("prefix"), QStringLiteral("--size=1"),
                             QStringLiteral("--replacement=b")};
    // a2.txt becomes b2.txt and replaces the one already there. other.txt meets no new name and
    // shows that files beside the run are left alone.
    QTest::newRow("moved into another folder, replacing a file")
        << letters << QStringList{QStringLiteral("b2.txt"), QStringLiteral("other.txt")}
        << QStringLiteral("dst")
        << prefix + QStringList{QStringLiteral("--delete"), QStringLiteral("--overwrite")} << 1;
    // Without --delete the sources stay, so the undo has to remove three copies and put the
    // replaced b1.txt and b3.txt back.
    QTest::newRow("copied into another folder, replacing two files")
        << letters << QStringList{QStringLiteral("b1.txt"), QStringLiteral("b3.txt")}
        << QStringLiteral("dst") << prefix + QStringList{QStringLiteral("--overwrite")} << 2;
    // In place, with a blank in one name and a letter outside ASCII in another. --part=both
    // changes the extension too, so "Big File.JPG" becomes "big file.jpg".
    QTest::newRow("case changed in place")
        << QStringList{QStringLiteral("A.TXT"), QStringLiteral("Big File.JPG"),
                       QStringLiteral("\u00c4PFEL.txt")}
        << QStringList() << QStringLiteral("src")
        << QStringList{QStringLiteral("case"), QStringLiteral("--to=lower"),
                       QStringLiteral("--part=both"), QStringLiteral("--delete")}
        << 0;
    // Both parts change here, so a2.txt becomes A2.TXT and meets the file of that name.
    QTest::newRow("case changed into another folder, replacing a file")
        << letters << QStringList{QStringLiteral("A2.TXT")} << QStringLiteral("dst")
        << QStringList{QStringLiteral("case"), QStringLiteral("--to=upper"),
                       QStringLiteral("--part=both"), QStringLiteral("--overwrite")}
        << 1;
    // Numbering from 2 gives 1 to 2, 2 to 3 and 3 to 4. Each name but the last is still taken when
    // the run starts, and the undo has to free the names in the opposite order.
    QTest::newRow("a chain renamed in place")
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("2.txt"), QStringLiteral("3.txt")}
        << QStringList() << QStringLiteral("src")
        << QStringList{QStringLiteral("sequence"), QStringLiteral("--start=2"),
                       QStringLiteral("--delete")}
        << 0;
    // x.txt takes the name of xx.txt, which moves on to xxxx.txt first.
    QTest::newRow("a chain of replaced text in place")
        << QStringList{QStringLiteral("x.txt"), QStringLiteral("xx.txt")} << QStringList()
        << QStringLiteral("src")
        << QStringList{QStringLiteral("replace"), QStringLiteral("--regex"),
                       QStringLiteral("--find=(x+)"), QStringLiteral("--with=$1$1"),
                       QStringLiteral("--delete")}
        << 0;
    // {n:2} writes the counter with two digits, so 01.txt becomes 02.txt, 02.txt becomes 03.txt
    // and 03.txt becomes 04.txt, the same kind of chain as above.
    QTest::newRow("a chain renamed in place by a template")
        << QStringList{QStringLiteral("01.txt"), QStringLiteral("02.txt"), QStringLiteral("03.txt")}
        << QStringList() << QStringLiteral("src")
        << QStringList{QStringLiteral("template"), QStringLiteral("--template={n:2}{ext}"),
                       QStringLiteral("--start=2"), QStringLiteral("--delete")}
        << 0;
}

void TestBatchDriver::foldersAsTypedAreTakenBackFromAnyFolder_data()
{
    QTest::addColumn<QString>("typed");   // the folder as the user types it, twice
    QTest::addColumn<QString>("current"); // the folder the user is in
    QTest::addColumn<QString>("real");    // the folder the system finds
    QTest::newRow(".") << "."
                       << "files"
                       << "files";
    QTest::newRow("..") << ".."
                        << "files/sub"
                        << "files";
    // From elsewhere the path goes up one folder and down into files, so it means nothing useful
    // in the folder the undo runs in.
    QTest::newRow("../x") << "../files"
                          << "elsewhere"
                          << "files";
    QTest::newRow("a path through a link") << "link"
                                           << "."
                                           << "files";
    // The system takes "link/.." to the folder the link's folder lies in, not to ".".
    QTest::newRow("a link and ..") << "deep/../files"
                                   << "."
                                   << "far/files";
}

// The most ordinary commands: the folder typed relative to where the user is, or through a
// link. The run is taken back from another folder, every file by the name the system gives
// it.
void TestBatchDriver::foldersAsTypedAreTakenBackFromAnyFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(QString, real);
    TestDir dir;
    const PrivateUserFolders user;
    // The same two names go into files and far/files. A path resolved to the wrong one of them
    // would still find files to rename, and the checks on the real folder would then fail.
    for (const char* name : {"a b.txt", "c d.txt"}) {
        dir.write("files/" + std::string(name), name);
        dir.write("far/files/" + std::string(name), name);
    }
    for (const char* folder : {"files/sub", "elsewhere", "far/inner"})
        dir.mkdir(folder);
    // A relative link target counts from the folder the link lies in: link leads to files, and
    // deep leads to far/inner, whose parent is far.
    fs::create_directory_symlink("files", dir / "link");
    fs::create_directory_symlink("far/inner", dir / "deep");
    // Built from the table and not from the typed path, so the checks do not depend on the path
    // handling under test.
    const fs::path folder = dir / real.toStdString();
    const Snapshot before = snapshot(folder);

    // The typed folder is both source and target, and with --delete the blank in "a b.txt" becomes
    // an underscore in place. The last argument is the folder the program is started in.
    const DriverResult run = runDriver(
        {QStringLiteral("replace"), typed, typed, QStringLiteral("--find"), QStringLiteral(" "),
         QStringLiteral("--with"), QStringLiteral("_"), QStringLiteral("--delete")},
        {}, text(dir / current.toStdString()));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    QVERIFY(fs::exists(folder / "a_b.txt"));

    // Started in the root folder, where the typed path would lead elsewhere: the undo can work
    // only if the run kept full paths.
    const DriverResult undo = runDriver({QStringLiteral("--undo")}, {}, QStringLiteral("/"));
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.output + undo.errors));
    // The folder is named once, as source and target are the same, and by the path the system
    // resolves it to, not as it was typed.
    QVERIFY2(undo.output.endsWith(QStringLiteral(" in ") + text(fs::canonical(folder)) +
                                  QStringLiteral(":\n2 files were taken back.\n")),
             qPrintable(undo.output));
    QCOMPARE(snapshot(folder), before);
}

// A run and its undo are separate processes, as a run and an undo after a restart are.
void TestBatchDriver::undoTakesTheLastRunBack()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, targets);
    QFETCH(QString, targetFolder);
    QFETCH(QStringList, options);
    QFETCH(int, replaced);

    TestDir dir;
    const PrivateUserFolders user;
    // The content holds the file's name, so a file brought back under the wrong name shows in the
    // snapshot. Files in dst get a different text, which tells a replaced file from the one that
    // replaced it.
    for (const QString& name : sources)
        dir.write("src/" + name.toStdString(), "source " + name.toStdString());
    dir.mkdir("dst");
    for (const QString& name : targets)
        dir.write("dst/" + name.toStdString(), "was in the target: " + name.toStdString());
    const Snapshot sourceBefore = snapshot(dir / "src");
    const Snapshot targetBefore = snapshot(dir / "dst");

    QStringList arguments{options.first(), text(dir / "src"),
                          text(dir / targetFolder.toStdString())};
    arguments += options.mid(1);
    const DriverResult run = runDriver(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // Makes sure the run changed something. Otherwise the comparisons after the undo would pass
    // without an undo having done anything.
    QVERIFY(snapshot(dir / "src") != sourceBefore || snapshot(dir / "dst") != targetBefore);
    // A replaced file is kept in the trash as a pair, the file itself under files and its record
    // under info, so both counts must agree with the table.
    QCOMPARE(static_cast<int>(user.inTrash("files").size()), replaced);
    QCOMPARE(static_cast<int>(user.inTrash("info").size()), replaced);

    const DriverResult undo = runDriver({QStringLiteral("--undo")});
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.output + undo.errors));
    // Asked nothing, it names the run it took back: when, where, and how many files.
    const QString folders = targetFolder == QLatin1String("src")
                                ? text(dir / "src")
                                : text(dir / "src") + QStringLiteral(" -> ") + text(dir / "dst");
    // The time of the run stands between this start and the end checked next. The test cannot know
    // it, so the two ends are compared and the middle is left open.
    QVERIFY2(undo.output.startsWith(QStringLiteral("The run of ")), qPrintable(undo.output));
    QVERIFY2(undo.output.endsWith(QStringLiteral(" in ") + folders + QStringLiteral(":\n") +
                                  QString::number(sources.size()) +
                                  QStringLiteral(" files were taken back.\n")),
             qPrintable(undo.output));
    QCOMPARE(undo.errors, QString());
    QCOMPARE(snapshot(dir / "src"), sourceBefore);
    QCOMPARE(snapshot(dir / "dst"), targetBefore);
    // The replaced files have gone back to dst, and their records must go with them: a record left
    // under info would describe a file the trash no longer holds.
    QCOMPARE(user.inTrash("files"), std::vector<std::string>());
    QCOMPARE(user.inTrash("info"), std::vector<std::string>());

    // A run that was taken back is not offered again. The second undo finds none, exits with 1,
    // prints to standard error alone and leaves both folders as they are.
    const DriverResult again = runDriver({QStringLiteral("--undo")});
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(again.output, QString());
    QVERIFY2(again.errors.contains(QStringLiteral("There is no run to undo.")),
             qPrintable(again.errors));
    QCOMPARE(snapshot(dir / "src"), sourceBefore);
    QCOMPARE(snapshot(dir / "dst"), targetBefore);
}

// A case change never makes a chain (changed twice, a name is changed once), but two names
// of the run can meet: A.txt becomes a.txt, which a.txt keeps. --overwrite lets the first
// replace the second, kept in the trash; the undo brings every name back, bytes that are
// not UTF-8 included.
void TestBatchDriver::caseNamesThatMeetAreTakenBack()
{
    TestDir dir;
    const PrivateUserFolders user;
    // The two names differ in case alone, so the test needs a folder that tells them apart.
    dir.write("src/A.txt", "upper");
    dir.write("src/a.txt", "lower");
    // The byte 0xff cannot occur in UTF-8, so a name that went through a text conversion on its
    // way to the journal and back would come out changed.
    dir.write("src/B\xff.TXT", "not UTF-8");
    const Snapshot before = snapshot(dir / "src");

    const DriverResult run = runDriver(
        {QStringLiteral("case"), text(dir / "src"), text(dir / "src"), QStringLiteral("--to=lower"),
         QStringLiteral("--part=both"), QStringLiteral("--delete"), QStringLiteral("--overwrite")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // a.txt now has the content of A.txt, which shows that the first file replaced the second. The
    // third name has its letters changed and its odd byte kept.
    QCOMPARE(snapshot(dir / "src"), (Snapshot{{"a.txt", "upper"}, {"b\xff.txt", "not UTF-8"}}));
    // The one file in the trash is the replaced a.txt.
    QCOMPARE(user.inTrash("files").size(), std::size_t(1));

    const DriverResult undo = runDriver({QStringLiteral("--undo")});
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.output + undo.errors));
    // Two files and not three: A.txt and the name with the odd byte were renamed, while a.txt had
    // kept its name and comes back as the replaced file.
    QVERIFY2(undo.output.endsWith(QStringLiteral("2 files were taken back.\n")),
             qPrintable(undo.output));
    QCOMPARE(snapshot(dir / "src"), before);
    QCOMPARE(user.inTrash("files"), std::vector<std::string>());
}

// The driver reads its folder once, for the list and for the moves: a link is moved as
// a link (its file copied under the new name), whatever order the names come in.
void TestBatchDriver::linksAndFilesOfOneReadAreMovedAndTakenBack()
{
    TestDir dir;
    const PrivateUserFolders user;
    // a10 sorts before a9 as text and after it as a number, so the list and the folder may give
    // the names in different orders.
    dir.write("src/a9.txt", "nine");
    dir.write("src/a10.txt", "ten");
    dir.write("elsewhere/o.txt", "outside");
    // The link's target counts from src, so it leads to elsewhere/o.txt.
    fs::create_symlink("../elsewhere/o.txt", dir / "src/l.txt");
    const Snapshot before = snapshot(dir / "src");

    // No --size is given, and no character is taken away: the x is put in front of the whole name.
    const DriverResult run =
        runDriver({QStringLiteral("prefix"), text(dir / "src"), text(dir / "src"),
                   QStringLiteral("--replacement=x"), QStringLiteral("--delete")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    QCOMPARE(snapshot(dir / "src"),
             (Snapshot{{"xa9.txt", "nine"}, {"xa10.txt", "ten"}, {"xl.txt", "outside"}}));
    // The snapshot above shows the content "outside" whether xl.txt is a link or a file, so its
    // kind is checked apart. The undo is checked in the same way below, where l.txt must be a link
    // again.
    QVERIFY(!fs::is_symlink(dir / "src/xl.txt"));

    const DriverResult undo = runDriver({QStringLiteral("--undo")});
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.output + undo.errors));
    QCOMPARE(snapshot(dir / "src"), before);
    QVERIFY(fs::is_symlink(dir / "src/l.txt"));
}

void TestBatchDriver::undoWithNoRunToTakeBackExitsOne()
{
    TestDir dir;
    const PrivateUserFolders user;
    dir.write("src/a.txt", "a");
    // Nothing has been run in these private folders yet. The message goes to standard error and
    // standard output stays empty.
    const DriverResult none = runDriver({QStringLiteral("--undo")});
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.output, QString());
    QCOMPARE(none.errors, QStringLiteral("varnholt-batch: There is no run to undo.\n"));

    // A run still going on holds its journal: its steps are not taken back under it.
    varnholt::JournalWriter journal(user.journals());
    // From here the test plays the part of a run, inside its own process and with the program's
    // own journal writer. The journal stays open until end() is called, which is what the undo
    // below has to notice.
    journal.begin(dir / "src", dir / "src");
    // lstat looks at the file itself and does not follow a link. It is read before the rename,
    // while the old name still exists.
    struct stat status {};
    QCOMPARE(::lstat((dir / "src/a.txt").c_str(), &status), 0);
    // The step is announced before the rename and confirmed after it, with the number returned
    // here joining the two. The identity read before serves for both, as the file is the same one
    // under its new name.
    const int step = journal.intend(varnholt::StepKind::Move, dir / "src/a.txt", dir / "src/b.txt",
                                    varnholt::FileIdentity::of(status));
    fs::rename(dir / "src/a.txt", dir / "src/b.txt");
    journal.done(step, varnholt::FileIdentity::of(status));
    // The journal is complete up to this step but not ended, so the undo refuses with 1 and b.txt
    // keeps its new name.
    const DriverResult running = runDriver({QStringLiteral("--undo")});
    QCOMPARE(running.exitCode, 1);
    QCOMPARE(running.output, QString());
    QVERIFY2(running.errors.contains(QStringLiteral("The last run is still going on.")),
             qPrintable(running.errors));
    QCOMPARE(dir.names("src"), std::vector<std::string>{"b.txt"});

    // Once it has ended, it can be taken back.
    journal.end();
    // The same journal, now ended, is taken back: b.txt becomes a.txt again.
    const DriverResult ended = runDriver({QStringLiteral("--undo")});
    QVERIFY2(ended.exitCode == 0, qPrintable(ended.output + ended.errors));
    QCOMPARE(dir.names("src"), std::vector<std::string>{"a.txt"});
}

// The window (or another varnholt-batch) holds the folder: a run and an undo there are
// refused before they change anything, with the holder named on standard error; a dry run
// takes no folder. Once the holder is gone, killed or not, both go through.
void TestBatchDriver::aFolderAnotherRunHoldsIsLeftAsItIs()
{
    TestDir dir;
    const PrivateUserFolders user;
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        dir.write(std::string("src/") + name, name);
    // Used for the first run and the refused one, and for the dry run with one option more, so
    // what differs is who holds the folder and not the command.
    const QStringList numbering{QStringLiteral("sequence"), text(dir / "src"),
                                text(dir / "src"),          QStringLiteral("--start"),
                                QStringLiteral("2"),        QStringLiteral("--delete")};
    // Gives the later undo something to take back: 1, 2 and 3 become 2.txt, 3.txt and 4.txt.
    // Without it the undo would fail for lack of a run and not because of the holder.
    const DriverResult first = runDriver(numbering);
    QVERIFY2(first.exitCode == 0, qPrintable(first.output + first.errors));
    const Snapshot afterFirst = snapshot(dir / "src");

    // The holder comes in through the link while the commands name src. The refusal must follow
    // the folder itself and not the way it is spelled.
    fs::create_directory_symlink(dir / "src", dir / "link");
    varnholt::test::OtherRun window(dir / "link", dir / "link", "Varnholt");
    QVERIFY(window.holding());
    // The text is built for dir / "src", the path the commands use, and not for the link the
    // holder was given.
    const QString refusal =
        QStringLiteral("varnholt-batch: ") + QString::fromStdString(window.refusal(dir / "src"));
    // Checks the expected text itself, since the comparisons below would prove little if the
    // helper left out the holder's name or process number.
    QVERIFY2(refusal.contains(QStringLiteral("(Varnholt, process ") +
                              QString::number(window.pid()) + QStringLiteral(", started ")),
             qPrintable(refusal));

    const DriverResult run = runDriver(numbering);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output, QString());
    QCOMPARE(run.errors, refusal + QStringLiteral("\n"));

    // The first run is there to be taken back, yet the undo is refused in the same words as a run,
    // before it moves a file.
    const DriverResult undo = runDriver({QStringLiteral("--undo")});
    QCOMPARE(undo.exitCode, 1);
    QCOMPARE(undo.output, QString());
    QCOMPARE(undo.errors, refusal + QStringLiteral("\n"));
    QCOMPARE(snapshot(dir / "src"), afterFirst);

    // The folder holds 2.txt to 4.txt by now, so numbering from 2 gives them the names they have.
    // The plan is printed with status 0 although the folder is held.
    QStringList dryRun = numbering;
    dryRun << QStringLiteral("--dry-run");
    const DriverResult plan = runDriver(dryRun);
    QVERIFY2(plan.exitCode == 0, qPrintable(plan.output + plan.errors));
    QVERIFY2(plan.output.contains(QStringLiteral("4.txt")), qPrintable(plan.output));
    QCOMPARE(snapshot(dir / "src"), afterFirst);

    // A killed process cannot give the folder back itself, so the hold has to end with the
    // process. The undo then takes back the first run, the refused one having left nothing to
    // undo.
    window.kill();
    const DriverResult undone = runDriver({QStringLiteral("--undo")});
    QVERIFY2(undone.exitCode == 0, qPrintable(undone.output + undone.errors));
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
}

// Two numberings in place of one folder of 4,000 files, started a moment apart: whether
// they meet or not, each either runs whole or is refused, naming the other, and no file is
// left under a hidden name; undos then bring every file back under its name.
void TestBatchDriver::twoRunsStartedAtOnceLeaveEveryFileUnderItsName()
{
    TestDir dir;
    const PrivateUserFolders user;
    // Enough files that the first run is likely to be still at work when the second one starts.
    constexpr int kFiles = 4000;
    const fs::path src = dir.mkdir("src");
    for (int i = 1; i <= kFiles; ++i)
        writeFile(src / (std::to_string(i) + ".txt"), "file " + std::to_string(i));
    const Snapshot before = snapshot(dir / "src");

    // QProcess is used directly because runDriver returns a finished result, which would put the
    // two runs one after the other.
    QProcess runs[2];
    for (int i = 0; i < 2; ++i) {
        // The path of the program comes from the environment. The starts are 2 and 3, so both runs
        // have to rename in place through names that are still taken.
        runs[i].start(qEnvironmentVariable("VARNHOLT_BATCH"),
                      {QStringLiteral("sequence"), text(dir / "src"), text(dir / "src"),
                       QStringLiteral("--start"), QString::number(i + 2),
                       QStringLiteral("--delete")});
    }
    // Noted while the processes start, since processId() gives 0 once a process has ended and a
    // refusal is checked against the other one's number later.
    qint64 pids[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(runs[i].waitForStarted());
        pids[i] = runs[i].processId();
    }
    int done = 0;
    for (int i = 0; i < 2; ++i) {
        QProcess& run = runs[i];
        QVERIFY(run.waitForFinished(120000));
        const QString errors = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        // A run that went through whole is counted, as one undo is needed for each of them later.
        if (run.exitCode() == 0) {
            ++done;
            continue;
        }
        // The other outcome allowed is a refusal, and it must name the process of the other run:
        // for run 0 that is pids[1], for run 1 pids[0].
        QCOMPARE(run.exitCode(), 1);
        const QString other = QString::number(pids[1 - i]);
        QVERIFY2(errors.startsWith(QStringLiteral("varnholt-batch: The folder ") +
                                   text(dir / "src") +
                                   QStringLiteral(" is in use by another run of Varnholt "
                                                  "(varnholt-batch, process ") +
                                   other + QStringLiteral(", started ")),
                 qPrintable(errors));
    }
    // The two may not refuse each other: at least one of them has to get the folder.
    QVERIFY(done >= 1);

    const Snapshot after = snapshot(dir / "src");
    // The full count shows that no file was replaced by another on the way.
    QCOMPARE(static_cast<int>(after.size()), kFiles);
    // A leading dot would be a hidden name from the middle of a run, left behind when the run
    // ended.
    for (const auto& [name, content] : after)
        QVERIFY2(!name.starts_with('.'), name.c_str());
    // Each undo takes back the latest run still standing, so two completed runs need two undos,
    // the second run first.
    for (int undo = 0; undo < done; ++undo) {
        const DriverResult undone = runDriver({QStringLiteral("--undo")});
        QVERIFY2(undone.exitCode == 0, qPrintable(undone.output + undone.errors));
    }
    QCOMPARE(snapshot(dir / "src"), before);
}

// The journal's own disk is full: the files are still renamed, the user is told that this
// run cannot be taken back, and an undo does not take back an older run in its place.
void TestBatchDriver::aRunWhoseJournalHasNoRoomSaysItCannotBeUndone()
{
    TestDir dir;
    const PrivateUserFolders user;
    // A file system of its own, one megabyte in size, is mounted where the journal goes, so it can
    // be filled up without using up the real disk. The test's files lie outside it.
    TmpfsMount full(user.state(), "size=1m");
    // Mounting is not possible on all machines; there the test is skipped with the reason and not
    // failed.
    if (!full.mounted())
        QSKIP(full.skipReason());
    dir.write("src/a.txt", "a");
    dir.write("src/b.txt", "b");
    // Size 0 takes nothing away, so the command puts an x in front each time it is run: a.txt
    // becomes xa.txt, then xxa.txt.
    const QStringList run{QStringLiteral("prefix"), text(dir / "src"),
                          text(dir / "src"),        QStringLiteral("--size"),
                          QStringLiteral("0"),      QStringLiteral("--replacement"),
                          QStringLiteral("x"),      QStringLiteral("--delete")};
    // An older run that an undo could find.
    const DriverResult older = runDriver(run);
    QVERIFY2(older.exitCode == 0, qPrintable(older.output + older.errors));
    QCOMPARE(older.errors, QString());
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"xa.txt", "xb.txt"}));

    // Done after the older run, whose journal has to be complete, and before the next one, which
    // then finds no room for its own.
    fillUp(user.state() / "filler");

    const DriverResult noRoom = runDriver(run);
    // The files were renamed as asked, so the status stays 0; the missing journal is told as a
    // message on standard error.
    QVERIFY2(noRoom.exitCode == 0, qPrintable(noRoom.output + noRoom.errors));
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"xxa.txt", "xxb.txt"}));
    QVERIFY2(noRoom.errors.contains(QStringLiteral("--undo cannot take this run back")),
             qPrintable(noRoom.errors));

    // The older run's files have moved on: it is gone over, and its files listed as left.
    const DriverResult undo = runDriver({QStringLiteral("--undo")});
    // The journal of the older run knows xa.txt and xb.txt, but both have since become xxa.txt and
    // xxb.txt. None can be taken back, so the undo lists them, ends with 2 and leaves the newer
    // names alone.
    QCOMPARE(undo.exitCode, 2);
    QVERIFY2(undo.output.contains(QStringLiteral("xa.txt: no longer there")),
             qPrintable(undo.output + undo.errors));
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"xxa.txt", "xxb.txt"}));
}

// In each row something happens to a1.txt after it became b1.txt, while a2.txt is left in peace.
// The listed path is the new name where the renamed file was touched, and the old name where that
// is what stands in the way.
void TestBatchDriver::undoLeavesWhatChangedAndListsIt_data()
{
    QTest::addColumn<QString>("disturbance");
    QTest::addColumn<QString>("listedFile"); // relative to the test's folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("a renamed file changed")
        << QStringLiteral("change") << QStringLiteral("dst/b1.txt")
        << QStringLiteral("changed since the run");
    QTest::newRow("a renamed file removed")
        << QStringLiteral("remove") << QStringLiteral("dst/b1.txt")
        << QStringLiteral("no longer there");
    QTest::newRow("an old name taken") << QStringLiteral("take") << QStringLiteral("src/a1.txt")
                                       << QStringLiteral("its old name is taken");
}

void TestBatchDriver::undoLeavesWhatChangedAndListsIt()
{
    QFETCH(QString, disturbance);
    QFETCH(QString, listedFile);
    QFETCH(QString, reason);

    TestDir dir;
    const PrivateUserFolders user;
    dir.write("src/a1.txt", "one");
    dir.write("src/a2.txt", "two");
    dir.mkdir("dst");
    const DriverResult run = runDriver(
        {QStringLiteral("prefix"), text(dir / "src"), text(dir / "dst"), QStringLiteral("--size=1"),
         QStringLiteral("--replacement=b"), QStringLiteral("--delete")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    QCOMPARE(dir.names("dst"), (std::vector<std::string>{"b1.txt", "b2.txt"}));

    // What src must hold after the undo in all three cases: a2.txt is taken back whatever happened
    // to the other file. The branches below add what differs.
    Snapshot sourceAfter{{"a2.txt", "two"}};
    Snapshot targetAfter;
    if (disturbance == QLatin1String("change")) {
        dir.write("dst/b1.txt", "changed after the run");
        // File systems stamp times from a clock that may lag the one the journal read by a
        // tick: the change is dated a second on, as a change after the run would be.
        fs::last_write_time(dir / "dst/b1.txt",
                            fs::last_write_time(dir / "dst/b1.txt") + std::chrono::seconds(1));
        // The changed file stays in dst with its new content. An undo that moved it back would
        // show in both snapshots.
        targetAfter["b1.txt"] = "changed after the run";
    } else if (disturbance == QLatin1String("remove")) {
        // Nothing is left to move, so dst is expected to be empty once b2.txt has gone back.
        fs::remove(dir / "dst/b1.txt");
    } else {
        // The new file keeps the old name and b1.txt stays where the run put it, so neither
        // content is lost.
        dir.write("src/a1.txt", "a new file under the old name");
        sourceAfter["a1.txt"] = "a new file under the old name";
        targetAfter["b1.txt"] = "one";
    }

    const DriverResult undo = runDriver({QStringLiteral("--undo")});
    // One file went back and one did not, and a partly done undo is told by 2, as a partly done
    // run is.
    QVERIFY2(undo.exitCode == 2, qPrintable(undo.output + undo.errors));
    // The end is compared whole, down to the last line break: it shows that the one file is listed
    // with its reason and that no second file is listed after it.
    QVERIFY2(undo.output.endsWith(QStringLiteral(":\n1 file was taken back.\n"
                                                 "These files were left as they are:\n") +
                                  text(dir / listedFile.toStdString()) + QStringLiteral(": ") +
                                  reason + QStringLiteral("\n")),
             qPrintable(undo.output));
    QCOMPARE(undo.errors, QString());
    QCOMPARE(snapshot(dir / "src"), sourceAfter);
    QCOMPARE(snapshot(dir / "dst"), targetAfter);
}

// The target holds 3.TXT and the numbering wants 3.txt. Where case counts these are two names and
// the plan is a plain rename; where it does not, the name is taken and the plan ends with 2.
void TestBatchDriver::dryRunComparesNamesAsTheTargetDriveDoes_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("expectedLine");
    QTest::addColumn<int>("status");
    QTest::newRow("disk: another name")
        << QStringLiteral("disk") << QStringLiteral("2.txt 3.txt rename") << 0;
    const QString taken = QStringLiteral("2.txt 3.txt target exists, will ask");
    QTest::newRow("FAT: the same name") << QStringLiteral("FAT") << taken << 2;
    QTest::newRow("exFAT: the same name") << QStringLiteral("exFAT") << taken << 2;
}

// A card that ignores case holds "3.txt" when it holds "3.TXT": the dry run says so, and
// finds it out without writing to the card.
void TestBatchDriver::dryRunComparesNamesAsTheTargetDriveDoes()
{
    QFETCH(QString, drive);
    QFETCH(QString, expectedLine);
    QFETCH(int, status);

    TestDir dir;
    dir.write("src/1.txt", "one");
    dir.write("src/2.txt", "two");
    // Stays empty for the disk row, which uses a plain folder of the test. The other rows mount a
    // volume and point target at its root.
    std::optional<FuseVolume> card;
    fs::path target = dir / "dst";
    if (drive != QStringLiteral("disk")) {
        card.emplace(drive == QStringLiteral("FAT") ? FuseVolume::Kind::Fat
                                                    : FuseVolume::Kind::Exfat);
        // Where such a volume cannot be mounted the row is skipped, with the reason, and does not
        // count as failed.
        if (!card->mounted())
            QSKIP(card->skipReason());
        target = card->root();
    }
    // Makes dst for the disk row; a volume's root exists already, and then this changes nothing.
    fs::create_directories(target);
    varnholt::test::writeFile(target / "3.TXT", "outside");
    // Taken after 3.TXT is written. A probe file the program left on the card, or a changed name,
    // would show against it.
    const Snapshot before = snapshot(target);

    const DriverResult result = runDriver(
        {QStringLiteral("sequence"), text(dir / "src"), text(target), QStringLiteral("--start=2"),
         QStringLiteral("--delete"), QStringLiteral("--dry-run")});
    // The columns are padded, so runs of blanks are reduced to one before the line is looked for.
    QVERIFY2(result.output.simplified().contains(expectedLine), qPrintable(result.output));
    QCOMPARE(result.exitCode, status);
    QCOMPARE(snapshot(target), before);
    if (card)
        QVERIFY2(card->clean(), card->checkReport().constData());
}

// The tests start processes and open no window, so an application object without a display is
// enough.
QTEST_GUILESS_MAIN(TestBatchDriver)
#include "test_batch_driver.moc"

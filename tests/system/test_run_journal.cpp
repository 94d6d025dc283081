// The journal of a run: what is written ahead reads back as the same steps, whatever bytes
// the names hold; a journal cut short by a kill reads up to its last whole record; only
// the last few journals are kept.
#include <filesystem>
#include <string>

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "system/run_journal.h"

using namespace varnholt;
using varnholt::test::fillUp;
using varnholt::test::readFile;
using varnholt::test::TestDir;
using varnholt::test::TmpfsMount;
using varnholt::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Derives the other values from the inode, so that identities of different steps differ in more
// than one place: identity(3) is {2049, 3, 30, 3000000021}. The cast comes before the
// multiplication, which therefore runs in 64 bits.
FileIdentity identity(std::uint64_t inode)
{
    return {2049, inode, inode * 10, static_cast<std::int64_t>(inode) * 1000000007};
}

} // namespace

// Most tests drive a JournalWriter through begin, intend and end and then read the file back
// through JournalFolder. What a kill leaves behind is imitated with hand-written text or with a
// copy taken before the end, and each test works in a TestDir of its own.
class TestRunJournal : public QObject {
    Q_OBJECT

private slots:
    void stepsReadBackAsWritten();
    void namesReadBackByteExact_data();
    void namesReadBackByteExact();
    void aKilledRunsJournalEndsAtItsLastWholeRecord();
    void onlyTheLastFewJournalsAreKept();
    void aJournalStillHeldIsNotPruned();
    void aRunThatChangesNothingLeavesNoJournal();
    void aRunThatChangedNothingInTheEndLeavesNoJournal_data();
    void aRunThatChangedNothingInTheEndLeavesNoJournal();
    void aKilledRunsJournalOutlivesLaterRuns_data();
    void aKilledRunsJournalOutlivesLaterRuns();
    void aFullFileSystemGetsNoJournalAndNoCrash();
};

void TestRunJournal::stepsReadBackAsWritten()
{
    TestDir dir;
    const fs::path source = dir / "src dir";
    const fs::path target = dir / "dst";
    // The characters "%20" are part of the name and must not come back as a blank. The line end
    // and the blank would break a record apart if they were written as they are, and 0xFF makes
    // the name invalid as UTF-8.
    const std::string odd = std::string("a b%20\n\t\xff\x7f.txt");
    {
        JournalWriter journal(dir / "journals");
        journal.begin(source, target);
        // intend() is called before the change it describes and returns the number by which done()
        // or notDone() refers to the step later.
        const int move =
            journal.intend(StepKind::Move, source / odd, target / "x.txt", identity(1));
        journal.done(move, identity(1));
        const int refused = journal.intend(StepKind::Copy, source / "b", target / "y", identity(2));
        // A refused step is not taken out of the journal: it keeps its place and reads back as
        // NotDone.
        journal.notDone(refused);
        // A kept file needs no intend() and done() pair; this one call reads back as a step that
        // is already Done.
        journal.kept(target / "z",
                     TrashEntry{dir / "Trash/files/z", dir / "Trash/info/z.trashinfo"},
                     identity(3));
        const int link = journal.intend(StepKind::MoveLink, source / "l", dir / "elsewhere/l",
                                        identity(4), "../to a/place");
        // The identity after the step differs from the one before it, 5 against 4, so a reader
        // that mixed up the two would be caught.
        journal.done(link, identity(5));
        // A file known by its device and inode only.
        journal.intend(StepKind::Remove, target / ".varnholt-Ab12Cd", {},
                       FileIdentity::fileOnly(2049, 6));
        journal.end();
    }

    const JournalFolder folder(dir / "journals");
    QCOMPARE(folder.journals().size(), std::size_t(1));
    // latest() may be empty, so it is dereferenced only after the count above has shown that there
    // is a journal.
    const RunJournal run = JournalFolder::read(*folder.latest());
    QVERIFY(run.ended);
    QCOMPARE(run.steps.size(), std::size_t(5));

    const JournalStep move = run.step(0);
    QCOMPARE(move.kind, StepKind::Move);
    QCOMPARE(move.from, source / odd);
    QCOMPARE(move.to, target / "x.txt");
    QVERIFY(move.before == identity(1));
    QVERIFY(move.after == identity(1));
    QCOMPARE(move.state, StepState::Done);

    QCOMPARE(run.step(1).kind, StepKind::Copy);
    QCOMPARE(run.step(1).state, StepState::NotDone);

    const JournalStep keep = run.step(2);
    QCOMPARE(keep.kind, StepKind::Keep);
    QCOMPARE(keep.from, target / "z");
    QCOMPARE(keep.to, dir / "Trash/files/z");
    QCOMPARE(keep.info, dir / "Trash/info/z.trashinfo");
    QVERIFY(keep.before == identity(3));
    QCOMPARE(keep.state, StepState::Done);

    const JournalStep link = run.step(3);
    QCOMPARE(link.kind, StepKind::MoveLink);
    QCOMPARE(link.to, dir / "elsewhere/l");
    QCOMPARE(link.linkText, std::string("../to a/place"));
    QVERIFY(link.after == identity(5));

    QCOMPARE(run.step(4).kind, StepKind::Remove);
    QCOMPARE(run.step(4).state, StepState::Begun);
    QVERIFY(run.step(4).before == FileIdentity::fileOnly(2049, 6));
    // The device and inode alone say nothing of what the file holds, and the identity must still
    // admit that after it was read back.
    QVERIFY(!run.step(4).before.contentKnown());
    // Settled marks come from an undo, and none has touched this journal.
    for (std::size_t index = 0; index < run.steps.size(); ++index)
        QVERIFY(!run.steps.settled(index));
}

void TestRunJournal::namesReadBackByteExact_data()
{
    QTest::addColumn<QByteArray>("name");
    // Names are looked over eight bytes at a time: escapes at the edges of those words, in
    // the rest after the last whole word, and bytes from 0x80 up beside them.
    QTest::newRow("plain, several words") << QByteArray("holiday-2026-photo-0001.jpeg");
    QTest::newRow("blank first") << QByteArray(" leading.txt");
    // The percent sign is the eighth byte of the name.
    QTest::newRow("percent last of the first word") << QByteArray("abcdefg%hijk");
    // Eight letters fill the first word, so the tab is the ninth byte.
    QTest::newRow("tab first of the second word") << QByteArray("abcdefgh\tijk");
    // Sixteen letters make two whole words; DEL and "q" are left for the rest.
    QTest::newRow("DEL in the rest after two words") << QByteArray("abcdefghijklmnop\x7fq");
    // Fifteen letters and the line end make exactly two words, with no rest after them.
    QTest::newRow("line end only at the very end") << QByteArray("abcdefghijklmno\n");
    // 0xA0, 0xA5 and 0xFF are a blank, a percent sign and DEL with the top bit set. A search that
    // lost that bit would escape them by mistake, while the real blank, DEL and percent sign at
    // the end do need it.
    QTest::newRow("bytes from 0x80 up stay raw")
        << QByteArray("\x80\xff\xc3\xa9\xa0\xa5\xfe\xe1\x81 \x7f%");
    // Twelve bytes: one whole word and a rest of four, with nothing in either that may stay as it
    // is.
    QTest::newRow("an escape in every byte") << QByteArray("%%%%%%%%%%\x01\x1f");
    QTest::newRow("shorter than a word") << QByteArray("a%b");
}

void TestRunJournal::namesReadBackByteExact()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    const fs::path source = dir / "src";
    const fs::path target = dir / "dst";
    const std::string odd = name.toStdString();
    {
        JournalWriter journal(dir / "journals");
        journal.begin(source, target);
        // Doubling the name moves the second copy to other places within the words. In
        // "abcdefg%hijk" the first percent sign ends a word, while the second is the twentieth
        // byte, the fourth of its word.
        journal.intend(StepKind::Move, source / odd, target / (odd + odd), identity(1));
        journal.end();
    }
    const RunJournal run = JournalFolder::read(*JournalFolder(dir / "journals").latest());
    QCOMPARE(run.steps.size(), std::size_t(1));
    QCOMPARE(run.step(0).from, source / odd);
    QCOMPARE(run.step(0).to, target / (odd + odd));
}

void TestRunJournal::aKilledRunsJournalEndsAtItsLastWholeRecord()
{
    TestDir dir;
    const fs::path file = dir / "20260101-000000-000000000-1.journal";
    // In a path the first letter stands for a root, here "t" for the target /t, so "tc" is /t/c.
    // Step 1 has its D record and step 2 has none; the record of step 3 stops in the middle,
    // without a line end.
    std::string text = "varnholt-journal 1\nS /s\nT /t\n"
                       "I 1 move ta tb 1 2 3 4\nD 1 1 2 3 4\n"
                       "I 2 move tc td 1 5 3 4\n"
                       "I 3 move te t";
    // The journal's file is reserved ahead of what is written and cut only when it is closed, so a
    // killed run leaves zero bytes after its last record.
    text += std::string(4096, '\0');
    writeFile(file, text);

    RunJournal run = JournalFolder::read(file);
    QVERIFY(!run.ended);
    // The broken third record is dropped without an error, and the two whole ones before it count.
    QCOMPARE(run.steps.size(), std::size_t(2));
    QCOMPARE(run.step(0).state, StepState::Done);
    QCOMPARE(run.step(1).state, StepState::Begun);
    QCOMPARE(run.step(1).from, fs::path("/t/c"));

    // Taking the lock also changes the file: the zero bytes at its end are gone before any mark is
    // added.
    auto lock = JournalLock::take(file);
    QVERIFY(lock);
    QCOMPARE(readFile(file).find('\0'), std::string::npos);
    // This is the step's number in its record, which starts at 1; the same step has index 1 in the
    // list that was read.
    lock->settled(2);
    lock.reset(); // marks are written a batch at a time, and when the undo lets go
    run = JournalFolder::read(file);
    // The mark added after the broken record must not bring step 3 to life or hide the two steps
    // before it.
    QCOMPARE(run.steps.size(), std::size_t(2));
    QVERIFY(!run.step(0).settled);
    QVERIFY(run.step(1).settled);
}

void TestRunJournal::onlyTheLastFewJournalsAreKept()
{
    TestDir dir;
    // The second argument is how many journals are kept. One writer serves all seven runs, since
    // begin() may follow end().
    JournalWriter journal(dir / "journals", 5);
    for (int run = 0; run < 7; ++run) {
        journal.begin(dir / "src", dir / "dst");
        journal.intend(StepKind::Move, dir / "src" / std::to_string(run), dir / "dst/x",
                       identity(1));
        journal.end();
    }
    const JournalFolder folder(dir / "journals");
    // The list runs from the oldest to the newest. Of the runs 0 to 6 the last five stay, so the
    // front is run 2 and the latest is run 6.
    const auto kept = folder.journals();
    QCOMPARE(kept.size(), std::size_t(5));
    const RunJournal last = JournalFolder::read(*folder.latest());
    QCOMPARE(last.step(0).from, dir / "src" / "6");
    QCOMPARE(JournalFolder::read(kept.front()).step(0).from, dir / "src" / "2");
}

// A journal still held by its run is never pruned, however many runs follow it.
void TestRunJournal::aJournalStillHeldIsNotPruned()
{
    TestDir dir;
    // This writer has begun and not ended, so it still holds its journal while the other one works
    // in the same folder.
    JournalWriter going(dir / "journals", 2);
    going.begin(dir / "src", dir / "dst");
    going.intend(StepKind::Move, dir / "src/held", dir / "dst/x", identity(1));
    JournalWriter later(dir / "journals", 2);
    for (int run = 0; run < 3; ++run) {
        later.begin(dir / "src", dir / "dst");
        later.intend(StepKind::Move, dir / "src" / std::to_string(run), dir / "dst/x", identity(1));
        later.end();
    }
    const auto kept = JournalFolder(dir / "journals").journals();
    // The held journal counts as one of the two: it stays although it is the oldest, and of the
    // later runs only the last is left.
    QCOMPARE(kept.size(), std::size_t(2));
    QCOMPARE(JournalFolder::read(kept.front()).step(0).from, dir / "src/held");
    // Ended only after the checks, because a journal that is no longer held could be pruned.
    going.end();
}

void TestRunJournal::aRunThatChangesNothingLeavesNoJournal()
{
    TestDir dir;
    JournalWriter journal(dir / "journals");
    journal.begin(dir / "src", dir / "dst");
    // No step was announced between begin() and end(), so there is nothing an undo could use.
    journal.end();
    QVERIFY(!JournalFolder(dir / "journals").latest());
}

// A journal whose blocks cannot be had is given up: a write into its map would kill the
// program, and the run goes on without it.
void TestRunJournal::aFullFileSystemGetsNoJournalAndNoCrash()
{
    TestDir dir;
    // Mounting may not be possible for the user who runs the tests; the test is then skipped.
    TmpfsMount small(dir / "small", "size=64k");
    if (!small.mounted())
        QSKIP(small.skipReason());
    // The space is used up before the writer starts, so the journal fails when it asks for its
    // blocks.
    fillUp(dir / "small/filler");
    {
        JournalWriter journal(dir / "small/journals");
        journal.begin(dir / "src", dir / "dst");
        // Without a journal there is no step to number, so the answer is 0, and the calls that
        // follow must still work.
        QCOMPARE(journal.intend(StepKind::Move, dir / "src/a", dir / "dst/b", identity(1)), 0);
        journal.end();
    }
    const JournalFolder folder(dir / "small/journals");
    // Whether an empty file stays behind is left open; if one does, it must hold no steps.
    for (const fs::path& file : folder.journals())
        QVERIFY(JournalFolder::read(file).steps.empty());
}

void TestRunJournal::aRunThatChangedNothingInTheEndLeavesNoJournal_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("kept");
    // m: a move, a: a move aside, b: the file moved back from aside, o: moved on from
    // aside, c: a copy, r: a removal; a capital letter is a step refused.
    QTest::newRow("every placement refused") << QStringLiteral("MC") << false;
    // The move back names the same two paths the other way round, so together the two steps change
    // nothing.
    QTest::newRow("moved aside, then put back") << QStringLiteral("ab") << false;
    QTest::newRow("moved aside, a move refused, put back") << QStringLiteral("aMb") << false;
    QTest::newRow("a move aside refused") << QStringLiteral("A") << false;
    QTest::newRow("one move") << QStringLiteral("m") << true;
    QTest::newRow("moved aside, left there") << QStringLiteral("a") << true;
    // The move aside took place and its way back did not, so the file is still under its hidden
    // name and an undo needs the journal.
    QTest::newRow("moved aside, its move back refused") << QStringLiteral("aB") << true;
    QTest::newRow("moved aside, then on to a new name") << QStringLiteral("ao") << true;
    // The hidden name is gone in the end, but the file now stands under a new name, which is a
    // change.
    QTest::newRow("a copy from aside, the duplicate removed") << QStringLiteral("acr") << true;
}

// Whether a run leaves a journal follows what it changed in the end, not what it tried.
void TestRunJournal::aRunThatChangedNothingInTheEndLeavesNoJournal()
{
    QFETCH(QString, steps);
    QFETCH(bool, kept);
    TestDir dir;
    const fs::path src = dir / "src";
    const fs::path hidden = src / ".varnholt-Ab12Cd";
    {
        JournalWriter journal(dir / "journals");
        journal.begin(src, src);
        for (const QChar step : steps) {
            int number = 0;
            // The capital is lowered here, so a refused step is announced exactly like one that is
            // carried out.
            switch (step.toLower().toLatin1()) {
            case 'm':
                number = journal.intend(StepKind::Move, src / "1", src / "2", identity(1));
                break;
            case 'a':
                number = journal.intend(StepKind::Move, src / "2", hidden, identity(2));
                break;
            case 'b':
                number = journal.intend(StepKind::Move, hidden, src / "2", identity(2));
                break;
            case 'o':
                number = journal.intend(StepKind::Move, hidden, src / "3", identity(2));
                break;
            case 'c':
                number = journal.intend(StepKind::Copy, hidden, src / "3", identity(2));
                break;
            default:
                number = journal.intend(StepKind::Remove, hidden, {}, identity(2));
                break;
            }
            // Steps in small letters get no done() either. One that was announced and not refused
            // counts as a change, since it may have happened.
            if (step.isUpper())
                journal.notDone(number);
        }
        journal.end();
    }
    QCOMPARE(JournalFolder(dir / "journals").latest().has_value(), kept);
}

void TestRunJournal::aKilledRunsJournalOutlivesLaterRuns_data()
{
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<bool>("stays");
    QTest::newRow("killed, nothing taken back yet") << true << false << true;
    QTest::newRow("killed, taken back since") << true << true << false;
    QTest::newRow("ended") << false << false << false;
}

// Later runs prune the oldest journals, but not one of a killed run with steps no undo has
// settled; nor does that one take the place of one of the kept.
void TestRunJournal::aKilledRunsJournalOutlivesLaterRuns()
{
    QFETCH(bool, killed);
    QFETCH(bool, settled);
    QFETCH(bool, stays);
    TestDir dir;
    const fs::path journals = dir / "journals";
    {
        // Three journals are kept, the same number as for the later runs.
        JournalWriter run(journals, 3);
        run.begin(dir / "src", dir / "src");
        run.intend(StepKind::Move, dir / "src/2", dir / "src/.varnholt-Ab12Cd", identity(1));
        // The records as a kill leaves them: without their end.
        if (killed)
            fs::copy_file(JournalFolder(journals).latest().value(), dir / "killed");
        // Ending the run lets go of its journal; the block further down then puts the copy without
        // an end in its place, as a kill would leave it. The copy lies outside the journal folder,
        // so it is not counted there.
        run.end();
    }
    if (killed) {
        const fs::path file = JournalFolder(journals).latest().value();
        fs::copy_file(dir / "killed", file, fs::copy_options::overwrite_existing);
        // The lock is a temporary that goes at the end of this statement, and with it the mark is
        // written to the file.
        if (settled)
            JournalLock::take(file)->settled(1);
    }
    const fs::path first = JournalFolder(journals).latest().value();
    // Checks the preparation itself: without this, a copy that already held its end would make the
    // killed rows meaningless.
    QCOMPARE(JournalFolder::read(first).ended, !killed);

    JournalWriter later(journals, 3);
    for (int run = 0; run < 5; ++run) {
        later.begin(dir / "dst", dir / "dst");
        later.intend(StepKind::Move, dir / "dst" / std::to_string(run), dir / "dst/x", identity(2));
        later.end();
    }
    const auto left = JournalFolder(journals).journals();
    QCOMPARE(fs::exists(first), stays);
    // Of the later runs 0 to 4 the last three stay. A killed journal not yet settled comes on top
    // of them, which makes four.
    QCOMPARE(left.size(), std::size_t(stays ? 4 : 3));
    QCOMPARE(JournalFolder::read(left.back()).step(0).from, dir / "dst/4");
}

QTEST_APPLESS_MAIN(TestRunJournal)
#include "test_run_journal.moc"

// Fixed length prefix: its name rule as a table, and whole runs on real directories with
// its name-problem questions and its own trap that reports a failing entry and goes on.
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "convert/naming_modes.h"
#include "convert/naming_rules.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Text the trap shows for a failing entry. A failure of the name rule is expected with this text
// alone, while a file service failure or an invalid new name adds "\r\n" and a description after
// it.
const std::string kTrapMessage = "Target file name can not be null or less the zero in length.";

std::string removalMessage(const std::string& name, const std::string& sizeText)
{
    return "Removal prefix cannot be larger then file length.\r\n" + name + " is < " + sizeText;
}

// "new NAME", "problem", "rule failure: TEXT" or "failure: TEXT".
QByteArray ruleOutcome(const QByteArray& name, const QByteArray& size, const QByteArray& repl)
{
    // NameRuleError is caught inside the callback, so the rule's own failures get their own prefix
    // before describedOrFailure can see them. Any other exception passes on to that helper.
    return describedOrFailure([&]() -> QByteArray {
        try {
            const auto result =
                fixedLengthPrefixRule(name.toStdString(), size.toStdString(), repl.toStdString());
            // The verdict is looked at first, because a new name has a meaning only when there is
            // no name problem.
            if (result.verdict == RuleVerdict::NameProblem)
                return "problem";
            return "new " + QByteArray::fromStdString(result.newName);
        } catch (const NameRuleError& error) {
            return "rule failure: " + QByteArray::fromStdString(error.description());
        }
    });
}

} // namespace

// The inherited m_dir and m_files are shared by the run tests, while each of them builds its own
// host, prompter and mode. Files must be written before listSource(), and the expected messages
// must be scripted before runBatch().
class TestFixedLengthPrefix : public RunDirsTest {
    Q_OBJECT

private slots:
    void nameRule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QByteArray>("expected");
        // The columns are byte arrays rather than QString because many names below are not valid
        // UTF-8, and a conversion to QString would replace the very bytes under test. None of the
        // literals may hold a NUL, as QByteArray(const char*) ends there.
        const auto row = [](const char* tag, const char* name, const char* size,
                            const char* replacement, const char* expected) {
            QTest::newRow(tag) << QByteArray(name) << QByteArray(size) << QByteArray(replacement)
                               << QByteArray(expected);
        };
        // The first 4 characters, "abc_", go and "x" takes their place in front of "report.txt".
        row("cut and replace", "abc_report.txt", "4", "x", "new xreport.txt");
        row("size 0 adds the replacement", "abc.txt", "0", "new_", "new new_abc.txt");
        row("size 0, empty replacement: same name", "abc.txt", "0", "", "new abc.txt");
        // The base name ends at the first dot, not the last: "archive" loses "arc" and ".tar.gz"
        // stays whole.
        row("only the base name counts", "archive.tar.gz", "3", "", "new hive.tar.gz");
        // A size equal to the base name's length is allowed as long as a replacement fills the
        // gap. The next row has the same size with nothing to put in, which would leave just
        // ".txt", so it is a problem.
        row("whole base name replaced", "ab.txt", "2", "cd", "new cd.txt");
        row("whole base name, empty replacement", "ab.txt", "2", "", "problem");
        row("size beyond the base name", "ab.txt", "3", "x", "problem");
        // The name begins with its first dot, so the base name has length 0. Size 0 still fits,
        // but a replacement is needed here as well, and size 1 is already too large.
        row("empty base name, size 0", ".profile", "0", "x", "new x.profile");
        row("empty base name, empty replacement", ".profile", "0", "", "problem");
        row("empty base name, size 1", ".profile", "1", "x", "problem");
        row("no dot", "readme", "0", "x", "rule failure: Invalid procedure call or argument");
        // Both the missing dot and the empty size are errors. The expected text shows that the
        // missing dot is reported first, as an empty size alone gives "Type mismatch".
        row("no dot and no size", "readme", "", "x",
            "rule failure: Invalid procedure call or argument");
        // The size is read as a number, so "05" is 5 and only "f" is left of "abcdef".
        row("leading zero in size", "abcdef.txt", "05", "", "new f.txt");
        row("blanks around size", "abcdef.txt", " 2 ", "", "new cdef.txt");
        row("empty size", "a.txt", "", "x", "rule failure: Type mismatch");
        row("size no number", "a.txt", "two", "x", "rule failure: Type mismatch");
        // A half goes to the even neighbour: 2.5 becomes 2 here and 1.5 becomes 2 in the next row,
        // so both cut "ab".
        row("fraction rounds half to even down", "abcd.txt", "2.5", "", "new cd.txt");
        row("fraction rounds half to even up", "abcd.txt", "1.5", "", "new cd.txt");
        // A pasted fraction is compared once rounded, as the cut is made: the cut never
        // reaches the first ".".
        row("fraction reaching the dot", "a.txt", ".6", "", "problem");
        // .4 rounds to 0, so nothing is cut and the empty replacement does not matter, whereas .6
        // in the row above rounds to 1 and takes the whole base name.
        row("fraction rounding to 0", "a.txt", ".4", "", "new a.txt");
        // These three rows circle the rounding point for a base name of 2 with no replacement:
        // 1.49 cuts 1 and leaves "b", while 1.51 and 1.5 both become 2, which would leave nothing
        // before the dot.
        row("below the half, empty replacement", "ab.txt", "1.49", "", "new b.txt");
        row("above the half, empty replacement", "ab.txt", "1.51", "", "problem");
        row("half to even reaches the base name, empty replacement", "ab.txt", "1.5", "",
            "problem");
        // With a replacement the limit lies one higher, since the whole base name may go. 2.49
        // becomes 2 and fits; 2.51 becomes 3 and does not.
        row("below the half, with a replacement", "ab.txt", "2.49", "x", "new x.txt");
        row("above the half, with a replacement", "ab.txt", "2.51", "x", "problem");
        row("half to even stays at the base name, with a replacement", "ab.txt", "2.5", "x",
            "new x.txt");
        // 3.5 goes up to the even 4, one more than the 3 characters of "abc", so even a
        // replacement does not help.
        row("half to even beyond the base name", "abc.txt", "3.5", "x", "problem");
        // A huge positive size counts as too large for the name, not as an overflow. The negative
        // counterpart further down does give "Overflow".
        row("huge size", "ab.txt", "1e12", "x", "problem");
        // A negative size is not larger than the base name, so it is no name problem; it fails as
        // a cut instead.
        row("negative size is a cut out of range", "abc.txt", "-1", "x",
            "rule failure: Invalid procedure call or argument");
        // -0.4 rounds to 0 and then acts like size 0: nothing is cut and "x" is put in front.
        row("tiny negative size rounds to 0", "abc.txt", "-0.4", "x", "new xabc.txt");
        row("huge negative size", "abc.txt", "-1e12", "x", "rule failure: Overflow");
        // Nothing has to follow the dot: the base name is "a", and the dot is kept behind the
        // replacement.
        row("dot as last character", "a.", "1", "x", "new x.");
        row("comparison is exact", "ab.txt", "1", "", "new b.txt");
        // The rule hands out a name with a slash in it. Refusing it is left to the run, as
        // invalidNewNameIsReportedAndNothingLeavesTheTarget() checks.
        row("replacement with slash is the frame's business", "ab.txt", "1", "x/", "new x/b.txt");
        // Sizes count characters, not bytes: 2 removes two letters of two bytes each, four bytes
        // in all.
        row("two-byte letters",
            "\xc3\xa4\xc3\xa4"
            "bc.txt",
            "2", "", "new bc.txt");
        row("cut inside two-byte letters",
            "\xc3\xa4\xc3\xa4"
            "bc.txt",
            "1", "",
            "new \xc3\xa4"
            "bc.txt");
        // One character of three bytes is cut as a unit. In the next row 3 is the length of the
        // whole base name, although it has nine bytes.
        row("three-byte letters", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "1", "x",
            "new x\xe6\x9c\xac\xe8\xaa\x9e.txt");
        row("three-byte letters, whole base name", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "3",
            "", "problem");
        // Each of these characters takes four bytes in UTF-8 and two units in UTF-16, yet counts
        // once: size 2 removes both and leaves "a.png".
        row("emoji",
            "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
            "a.png",
            "2", "", "new a.png");
        // The literal is split because a hex escape takes in every hex digit that follows, and "b"
        // and "c" are such digits.
        row("non-ASCII replacement", "abc.txt", "1", "\xc3\xbc",
            "new \xc3\xbc"
            "bc.txt");
        // Each byte outside a valid sequence is one character; literals are split where a
        // letter follows a hex escape.
        row("byte 0xFF counts once", "ab\xff.txt", "1", "", "new b\xff.txt");
        row("byte 0xFF in the cut",
            "\xff"
            "ab.txt",
            "1", "x", "new xab.txt");
        // 0x80 can only continue a sequence. With nothing before it to continue, it is a character
        // of its own.
        row("lone continuation byte counts once",
            "\x80"
            "ab.txt",
            "1", "", "new ab.txt");
        // The two bytes begin a three-byte sequence that "a" breaks off. They count as two
        // characters, so size 2 removes exactly both.
        row("cut sequence, two characters",
            "\xe6\x97"
            "a.txt",
            "2", "", "new a.txt");
        // Size 1 takes the first byte and leaves the second in the new name. An incomplete
        // sequence has no unit to protect, so the cut may fall inside it.
        row("cut sequence, cut between its bytes",
            "\xe6\x97"
            "a.txt",
            "1", "x",
            "new x\x97"
            "a.txt");
        // 0xC0 0xAF would be "/" in a two-byte form that UTF-8 forbids. It is not decoded, so it
        // counts as two stray bytes, and size 2 removes them.
        row("overlong form, one character a byte",
            "\xc0\xaf"
            "a.txt",
            "2", "", "new a.txt");
        row("overlong form is no slash", "\xc0\xaf.txt", "1", "", "new \xaf.txt");
        // These bytes would encode a surrogate, which UTF-8 does not allow, so the base name
        // counts as 3 characters. Size 3 is its whole length, and size 4 in the next row is beyond
        // it.
        row("surrogate, three characters", "\xed\xa0\x80.txt", "3", "x", "new x.txt");
        row("surrogate, size beyond its bytes", "\xed\xa0\x80.txt", "4", "x", "problem");
        // 0xC0 0xAE would be an overlong ".", but only a real dot byte ends the base name. The
        // name therefore fails like "readme".
        row("overlong dot is no dot", "ab\xc0\xae", "1", "x",
            "rule failure: Invalid procedure call or argument");
        // The stray byte and the two-byte letter count once each, so size 2 removes three bytes.
        row("stray byte beside a letter",
            "\xff\xc3\xa4"
            "b.txt",
            "2", "", "new b.txt");
    }
    void nameRule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, size);
        QFETCH(QByteArray, replacement);
        QFETCH(QByteArray, expected);
        QCOMPARE(ruleOutcome(name, size, replacement), expected);
    }

    // The rows fill the column "answer" that the test fetches, one row for each answer to the
    // question whether to continue.
    void nameProblemIsAskedAbout_data() { addAnswerRows("Yes goes on", "No stops"); }
    void nameProblemIsAskedAbout()
    {
        QFETCH(Answer, answer);
        // With size "03" the first name is too short, having 2 characters, while the other two
        // lose 3 and become d.txt and w.txt. The short one comes first so that the answer decides
        // about files still to come.
        m_dir.writeSources({"ab.txt", "abcd.txt", "xyzw.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The problem is shown as a message of its own before the question, and both are scripted
        // in that order.
        prompter.expect(removalMessage("ab.txt", "03"), MessageStyle::Stop);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle, answer);
        const auto mode = makeFixedLengthPrefix("03", "", false);
        const auto outcome = runBatch(*mode, host.request(), host, m_files, prompter);
        QVERIFY(prompter.satisfied());
        if (answer == Answer::Yes) {
            QCOMPARE(outcome, RunOutcome::Completed);
            QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"d.txt", "w.txt"}));
        } else {
            // The run ends at the first entry, before any target is made, and the steps that close
            // a complete run are left out too.
            QCOMPARE(outcome, RunOutcome::EarlyStop);
            QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
            QVERIFY(!host.called("rereadSource"));
            QVERIFY(!host.called("writeTotals"));
        }
        // Holds for both answers: the host is not told to delete sources here, so a copied file
        // stays as well.
        QCOMPARE(m_dir.names("src").size(), std::size_t(3));
    }

    // A pasted fraction that rounds up to the whole base name would hide the file as
    // ".txt": it is asked about like any other size too large, with the size as typed.
    void fractionReachingTheDotIsANameProblem()
    {
        // .6 rounds to 1, which is all of "a" but only half of "bc". One file is thus asked about
        // and the other is renamed to c.txt in place.
        m_dir.writeSources({"a.txt", "bc.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(removalMessage("a.txt", ".6"), MessageStyle::Stop);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                        Answer::Yes);
        const auto mode = makeFixedLengthPrefix(".6", "", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a.txt", "c.txt"}));
    }

    void nameProblemIsPassedOverSilentlyWithTheBoxTicked()
    {
        // Size 3 is beyond both "ab" and "b", with a good name listed between them. Only abcd.txt
        // gets through, as "n" followed by "d".
        m_dir.writeSources({"ab.txt", "abcd.txt", "b.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The last argument is the ticked box. No message is scripted on the prompter, since both
        // problems must pass without a word.
        const auto mode = makeFixedLengthPrefix("3", "n", true);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"nd.txt"});
        // Progress counts entries, not files made: the two passed over are ticked as well.
        QCOMPARE(host.count("tick"), 3);
    }

    void namesWithoutDotAreReportedAndTheRunGoesOn()
    {
        m_dir.writeSources({"a1.txt", "notes", "a2.txt", "readme", "a3.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // The entries are set by hand to fix their order, so that each failing name lies between
        // good ones and the run is seen to go on after both.
        host.setEntries({"a1.txt", "notes", "a2.txt", "readme", "a3.txt"});
        ScriptedPrompter prompter;
        // One message for "notes" and one for "readme". No question follows, because this mode's
        // trap reports the entry and carries on by itself.
        prompter.expect(kTrapMessage, MessageStyle::Stop, kFileNameErrorTitle);
        prompter.expect(kTrapMessage, MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFixedLengthPrefix("1", "b", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"b1.txt", "b2.txt", "b3.txt"}));
        // Failing entries are ticked too, so progress still reaches its end, and the closing steps
        // run once.
        QCOMPARE(host.count("tick"), 5);
        QCOMPARE(host.count("writeTotals"), 1);
    }

    void emptyPrefixSizeFailsEveryEntryAndTheRunEnds()
    {
        m_dir.writeSources({"a.txt", "b.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The empty size fails anew with each entry instead of once before the run, hence two
        // equal messages for two files.
        prompter.expect(kTrapMessage, MessageStyle::Stop, kFileNameErrorTitle);
        prompter.expect(kTrapMessage, MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFixedLengthPrefix("", "x", false);
        // A run in which every entry failed still counts as completed, and the target listing is
        // read again although nothing was made.
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
        QCOMPARE(host.count("rereadTarget"), 1);
    }

    void fileServiceFailureIsReportedWithItsDescription()
    {
        m_dir.writeSources({"aa.txt", "ab.txt", "ac.txt"});
        // A directory already holds the name that ab.txt would get. The failure falls on the
        // middle file, so the files before and after it show that the run goes on.
        m_dir.mkdir("dst/xb.txt");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // The text is taken from the same error category instead of being written out, because the
        // wording depends on the system.
        const std::string isDirectory = std::error_code(EISDIR, std::generic_category()).message();
        prompter.expect(kTrapMessage + "\r\n" + isDirectory + ": " +
                            (m_dir.dst() / "xb.txt").string(),
                        MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFixedLengthPrefix("1", "x", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // xb.txt in this list is still the directory made above, not a file from the run.
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"xa.txt", "xb.txt", "xc.txt"}));
        // Deleting was ticked, but a source whose file operation failed must stay, or its content
        // would be lost.
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"ab.txt"});
        QCOMPARE(m_dir.read("dst/xc.txt"), std::string("content of ac.txt"));
    }

    void invalidNewNameIsReportedAndNothingLeavesTheTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("newName");
        // Cutting "a" and putting "../" in front gives "../b.txt", a path that leads out of the
        // target directory.
        QTest::newRow("slash in replacement") << "ab.txt"
                                              << "1"
                                              << "../"
                                              << "../b.txt";
        // No slash is needed for a bad name: "a." loses "a", gains ".", and becomes the name of
        // the parent directory.
        QTest::newRow("becomes dot dot") << "a."
                                         << "1"
                                         << "."
                                         << "..";
    }
    void invalidNewNameIsReportedAndNothingLeavesTheTarget()
    {
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, replacement);
        QFETCH(QString, newName);
        m_dir.writeSources({name.toStdString()});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        // With deleting and overwriting both ticked, a bad name let through could remove the
        // source or replace a file elsewhere, so the checks at the end would show it.
        host.deleteSource = true;
        host.overwrite = true;
        ScriptedPrompter prompter;
        prompter.expect(kTrapMessage + "\r\nInvalid file name: " + newName.toStdString(),
                        MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode =
            makeFixedLengthPrefix(size.toStdString(), replacement.toStdString(), false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // Lists the directory above the target, which is where "../b.txt" would have landed.
        QCOMPARE(m_dir.names(), (std::vector<std::string>{"dst", "src"}));
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{name.toStdString()});
    }

    void namesThatAreNotUtf8AreRenamedWithTheirBytesKept()
    {
        // The first name holds a broken-off sequence and the second a byte that never occurs in
        // UTF-8. Only the leading "a" is cut from each, so these bytes must reach the new name
        // unchanged.
        const std::vector<std::string> names{"a\xe6\x97x.txt", "ab\xff.txt", "ac.txt"};
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeFixedLengthPrefix("1", "", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The expected order is by unsigned byte value, as std::string compares, which puts the
        // name starting with 0xE6 after the letters.
        QCOMPARE(m_dir.names("src"),
                 (std::vector<std::string>{"b\xff.txt", "c.txt", "\xe6\x97x.txt"}));
        QCOMPARE(m_dir.read("src/b\xff.txt"), "content of " + names[1]);
        QCOMPARE(m_dir.read("src/\xe6\x97x.txt"), "content of " + names[0]);
    }

    void nameProblemMessageShowsTheNameThatIsNotUtf8AsItIs()
    {
        // The stray byte counts as one character, so the base name has length 2. Size 2 without a
        // replacement would use it up, and the message must carry the raw byte.
        const std::string name = "a\xff.txt";
        m_dir.writeSources({name});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        prompter.expect(removalMessage(name, "2"), MessageStyle::Stop);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                        Answer::Yes);
        const auto mode = makeFixedLengthPrefix("2", "", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void renamesInPlaceWithDeleteTicked()
    {
        // "img" has 3 characters, one fewer than the size, so img.jpg is asked about and keeps its
        // name, while the other two lose "img_".
        m_dir.writeSources({"img_001.jpg", "img_002.jpg", "img.jpg"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(removalMessage("img.jpg", "4"), MessageStyle::Stop);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                        Answer::Yes);
        const auto mode = makeFixedLengthPrefix("4", "", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"001.jpg", "002.jpg", "img.jpg"}));
        QCOMPARE(m_dir.read("src/002.jpg"), std::string("content of img_002.jpg"));
    }

    void unchangedNameInTheSameDirectoryIsLeftAlone()
    {
        m_dir.writeSources({"abc.txt"});
        // Source and target are the same directory, so with deleting ticked the run amounts to a
        // rename.
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // Size 0 with no replacement gives the old name, so source and target are one file.
        // Deleting the source after a copy would destroy it, which is why its content is checked
        // afterwards.
        const auto mode = makeFixedLengthPrefix("0", "", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.read("src/abc.txt"), std::string("content of abc.txt"));
    }

    void failureInTheEndOfRunIsReportedOnce()
    {
        m_dir.writeSources({"ab.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        // Throws after the files are done, while the run is closing. There is no entry left to go
        // on with, so the outcome is ErrorTrap instead of Completed.
        host.onRereadTarget = [this] {
            throw FileError(std::error_code(ENOENT, std::generic_category()), m_dir.dst());
        };
        ScriptedPrompter prompter;
        const std::string missing = std::error_code(ENOENT, std::generic_category()).message();
        prompter.expect(kTrapMessage + "\r\n" + missing + ": " + m_dir.dst().string(),
                        MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFixedLengthPrefix("1", "x", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        // Exactly one call shows that the trap does not lead back into the closing steps, which
        // would fail in the same way again.
        QCOMPARE(host.count("rereadTarget"), 1);
        // The wait state and the progress display are still cleared, each once, although the
        // totals are no longer written.
        QCOMPARE(host.count("endWait"), 1);
        QCOMPARE(host.count("hideProgress"), 1);
        QVERIFY(!host.called("writeTotals"));
        // The file made before the failure stays; nothing is rolled back.
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"xb.txt"});
    }
};

QTEST_APPLESS_MAIN(TestFixedLengthPrefix)
#include "test_fixed_length_prefix.moc"

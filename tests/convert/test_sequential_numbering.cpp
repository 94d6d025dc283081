// Sequential numbering: its start checks and name rule as tables, and whole runs on real
// directories: numbering order, numbers used up by entries left alone, the upper limit,
// and a name without "." ending the run.
#include <string>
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

const std::string kStartNull = "Sequential start cannot be null.";
const std::string kLimit = "Sequential numbering cannnot be larger then 2,147,483,647.";

} // namespace

// The two table tests call the start check and the name rule directly. The others run a whole
// batch: they write the source files, let the host list them, tell the prompter which questions to
// expect and how to answer, and then compare the outcome and the files on disk. The questions must
// be set before runBatch, and satisfied() afterwards shows that none was left over.
class TestSequentialNumbering : public RunDirsTest {
    Q_OBJECT

private slots:
    void startCheck_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<QString>("expected"); // the message, or the number before the first
        QTest::newRow("empty") << "" << 3 << QString::fromStdString(kStartNull);
        // The result is one less than the start, because the name rule adds one before it uses the
        // number.
        QTest::newRow("one") << "1" << 3 << "0";
        QTest::newRow("leading zeros") << "007" << 3 << "6";
        QTest::newRow("zero") << "0" << 3 << "-1";
        // The check adds the number of entries to the start: 2147483645 + 2 is 2147483647 and
        // passes, while one more goes over.
        QTest::newRow("sum exactly at the limit") << "2147483645" << 2 << "2147483644";
        QTest::newRow("sum one over the limit")
            << "2147483646" << 2 << QString::fromStdString(kLimit);
        QTest::newRow("largest ten digits") << "9999999999" << 1 << QString::fromStdString(kLimit);
        // One is taken off before rounding: 3.5 gives 2.5, which rounds to 2, and 4.5 gives 3.5,
        // which rounds to 4. Rounding first would give 3 for both.
        QTest::newRow("fraction rounds half to even down") << "3.5" << 1 << "2";
        QTest::newRow("fraction rounds half to even up") << "4.5" << 1 << "4";
        // With one entry the sum is 2147483647.5, over the limit. Rounded to even first, the start
        // would be 2147483646 and would pass.
        QTest::newRow("fraction tested before rounding")
            << "2147483646.5" << 1 << QString::fromStdString(kLimit);
        QTest::newRow("no number") << "1a" << 1 << "Type mismatch";
        // Far below the upper limit, so that test lets it through, but the number doesn't fit into
        // 32 bits.
        QTest::newRow("below the 32-bit range") << "-1e10" << 1 << "Overflow";
    }
    void startCheck()
    {
        QFETCH(QString, start);
        QFETCH(int, entryCount);
        QFETCH(QString, expected);
        QString actual;
        // Refusals come in two ways: a message in the result for an empty start or the limit, and
        // a thrown FileError for text that can't be converted. Both end up in one string for the
        // comparison.
        try {
            const auto result = checkSequenceStart(start.toStdString(), entryCount);
            actual = result.message.empty() ? QString::number(result.sequenceNumber)
                                            : QString::fromStdString(result.message);
        } catch (const FileError& error) {
            actual = QString::fromStdString(error.fullText());
        }
        QCOMPARE(actual, expected);
    }

    void nameRule_data()
    {
        // Byte arrays rather than QString, since some names below aren't valid UTF-8 and would be
        // altered by a conversion.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<int>("previous");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char* tag, const char* name, const char* prefix,
                            const char* suffix, int previous, const char* expected) {
            QTest::newRow(tag) << QByteArray(name) << QByteArray(prefix) << QByteArray(suffix)
                               << previous << QByteArray(expected);
        };
        row("prefix, number, suffix, extension", "a.txt", "img_", "_x", 0, "img_1_x.txt");
        row("suffix goes before the first dot", "photo.final.jpg", "p", "s", 4, "p5s.final.jpg");
        // The first dot is at the very start, so the whole name counts as extension and the number
        // goes in front of it.
        row("leading dot keeps the whole name", ".profile", "", "", 0, "1.profile");
        row("dot as last character", "a.", "", "", 6, "7.");
        row("empty prefix and suffix", "letter.doc", "", "", 11, "12.doc");
        row("numbers are not widened", "a.txt", "n", "", 9, "n10.txt");
        row("zero first", "a.txt", "", "", -1, "0.txt");
        row("largest number", "a.txt", "", "", 2147483645, "2147483646.txt");
        row("non-ASCII name", "\xe6\x97\xa5\xe6\x9c\xac.txt", "p", "", 0, "p1.txt");
        // The expected text is split because a hex escape takes in all hex digits that follow; the
        // 3 would otherwise become part of the escape before it.
        row("non-ASCII prefix and suffix", "\xf0\x9f\x98\x80.png", "\xc3\xa4", "\xe2\x98\x85", 2,
            "\xc3\xa4"
            "3\xe2\x98\x85.png");
        row("extension with non-ASCII", "a.\xc3\xa4\xc3\xb6", "", "", 0, "1.\xc3\xa4\xc3\xb6");
        row("no dot", "readme", "p", "", 0, "failure: Invalid procedure call or argument: readme");
        // The next number would be 2147483648, which a 32-bit counter can't hold, so the rule
        // fails instead of wrapping round.
        row("counter at its top", "a.txt", "", "", 2147483647, "failure: Overflow");
        // Bytes outside valid sequences before the dot go, those after it stay.
        row("byte 0xFF before the dot", "a\xff.txt", "p", "", 0, "p1.txt");
        row("lone continuation byte before the dot", "\x80.x", "", "", 0, "1.x");
        row("cut sequence before the dot", "\xe6\x97.txt", "", "", 0, "1.txt");
        row("stray bytes in the extension kept", "a.t\xe9\xff", "", "", 0, "1.t\xe9\xff");
        // These three bytes would encode U+D800, a surrogate, which UTF-8 doesn't allow. What
        // follows the dot is copied byte for byte all the same.
        row("surrogate in the extension kept", "a.\xed\xa0\x80", "", "", 0, "1.\xed\xa0\x80");
        // C0 AE is a two-byte spelling of the dot that UTF-8 forbids. It isn't taken for a dot, so
        // the name fails like readme, with its bytes kept in the message.
        row("overlong dot is no dot", "a\xc0\xae", "", "", 0,
            "failure: Invalid procedure call or argument: a\xc0\xae");
    }
    void nameRule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, suffix);
        QFETCH(int, previous);
        QFETCH(QByteArray, expected);
        QByteArray actual;
        try {
            const auto result = sequenceRule(name.toStdString(), prefix.toStdString(),
                                             suffix.toStdString(), previous);
            // The number returned is the one just used, ready to be passed as previous for the
            // next entry. The row with the counter at its top throws before this line, so previous
            // + 1 can't overflow here.
            QCOMPARE(result.sequenceNumber, previous + 1);
            QVERIFY(QByteArray::fromStdString(result.newName)
                        .endsWith(QByteArray::fromStdString(result.extensionPart)));
            actual = QByteArray::fromStdString(result.newName);
        } catch (const FileError& error) {
            actual = "failure: " + QByteArray::fromStdString(error.fullText());
        }
        QCOMPARE(actual, expected);
    }

    void unselectedEntriesTakeNoNumber()
    {
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.select("b.txt", false);
        ScriptedPrompter prompter;
        const auto mode = makeSequentialNumbering("img_", "1", "_x");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"img_1_x.txt", "img_2_x.txt"}));
        // The content shows that c.txt took number 2, so b.txt was passed over without leaving a
        // gap.
        QCOMPARE(m_dir.read("dst/img_2_x.txt"), std::string("content of c.txt"));
    }

    void modeChecksComeAfterTheSelectionCheckAndMoveNoFocus_data()
    {
        QTest::addColumn<bool>("anySelected");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<MessageStyle>("style");
        // Both faults at once: the message about the selection wins, which shows the order of the
        // checks.
        QTest::newRow("nothing selected, empty start")
            << false << ""
            << "No files selected." << MessageStyle::Exclamation;
        QTest::newRow("empty start")
            << true << "" << QString::fromStdString(kStartNull) << MessageStyle::OkOnly;
        // Three entries: the highest start that passes is 2,147,483,644.
        QTest::newRow("one over the limit")
            << true << "2147483645" << QString::fromStdString(kLimit) << MessageStyle::OkOnly;
    }
    // With a.txt alone selected, the limit still counts all three listed entries: 2147483645 + 3
    // is one too many.
    void modeChecksComeAfterTheSelectionCheckAndMoveNoFocus()
    {
        QFETCH(bool, anySelected);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QFETCH(MessageStyle, style);
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource(false);
        if (anySelected)
            host.select("a.txt");
        ScriptedPrompter prompter;
        prompter.expect(message.toStdString(), style);
        const auto mode = makeSequentialNumbering("", start.toStdString(), "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        // The focus moves to the source list only when nothing is selected; a refused start leaves
        // it alone. The count of host calls below differs by one between the two cases.
        QCOMPARE(host.called("focus:source list"), !anySelected);
        QCOMPARE(host.calls.size(), std::size_t(anySelected ? 5 : 6));
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void limitPassesAtExactlyTheLargestNumber()
    {
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.select("b.txt", false);
        ScriptedPrompter prompter;
        // Three listed entries bring the sum to exactly 2147483647, which passes. As b.txt is not
        // selected, the highest number used is 2147483645.
        const auto mode = makeSequentialNumbering("", "2147483644", "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"),
                 (std::vector<std::string>{"2147483644.txt", "2147483645.txt"}));
    }

    void startThatIsNoNumberEndsTheRunInTheErrorTrap()
    {
        m_dir.writeSources({"a.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The failed conversion is thrown, not returned as a message, so the run ends in the error
        // trap, whereas an empty start ends it with EarlyStop.
        prompter.expect("Type mismatch" + kErrorTrapTail, MessageStyle::OkOnly);
        const auto mode = makeSequentialNumbering("", "12x", "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void entryLeftAloneStillUsesUpItsNumber()
    {
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        m_dir.write("dst/2.txt", "old");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The prompter gets the questions in the order they come: b.txt meets the old 2.txt, the
        // answer No leaves it alone, and the run then asks whether to go on.
        prompter.expect(overwriteQuestion(m_dir.dst() / "2.txt"), MessageStyle::ExclamationYesNo,
                        "Warning!", Answer::No);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                        Answer::Yes);
        const auto mode = makeSequentialNumbering("", "1", "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
        QCOMPARE(m_dir.read("dst/2.txt"), std::string("old"));
        // c.txt gets 3 and not 2, although b.txt was never copied.
        QCOMPARE(m_dir.read("dst/3.txt"), std::string("content of c.txt"));
    }

    void sameDirectoryNumbersInListOrderWithDeleteTicked()
    {
        m_dir.writeSources({"x.jpg", "y.jpg", "z.jpg"});
        // Source and target are the same folder, and with deleteSource set the files are renamed
        // there, so the three old names must be gone afterwards.
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeSequentialNumbering("", "1", "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
        QCOMPARE(m_dir.read("src/3.jpg"), std::string("content of z.jpg"));
    }

    void namesThatAreNotUtf8AreRenamedWithTheirBytesKept()
    {
        // The stray byte in the first name stands before the dot and vanishes with the old stem;
        // the one in the second belongs to the extension and stays. The file system has to accept
        // such names, as the usual Linux ones do.
        const std::vector<std::string> names{"a\xff.txt", "b.t\xe9", "c.txt"};
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeSequentialNumbering("p", "1", "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"p1.txt", "p2.t\xe9", "p3.txt"}));
        // Compared with the names as first written, which shows that each file's content went
        // along with its new name.
        QCOMPARE(m_dir.read("src/p1.txt"), "content of " + names[0]);
        QCOMPARE(m_dir.read("src/p2.t\xe9"), "content of " + names[1]);
    }

    void nameWithoutDotEndsTheRunAfterTheEarlierFiles()
    {
        m_dir.writeSources({"a.txt", "b", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The error text names the entry that failed. a.txt has been copied by then and stays as
        // n1.txt, while c.txt is never reached.
        prompter.expect("Invalid procedure call or argument: b" + kErrorTrapTail,
                        MessageStyle::OkOnly);
        const auto mode = makeSequentialNumbering("n", "1", "");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"n1.txt"});
        // After the error trap the source list is still read again once, but the target list and
        // the totals are left as they were.
        QCOMPARE(host.count("rereadSource"), 1);
        QVERIFY(!host.called("rereadTarget"));
        QVERIFY(!host.called("writeTotals"));
    }
};

QTEST_APPLESS_MAIN(TestSequentialNumbering)
#include "test_sequential_numbering.moc"

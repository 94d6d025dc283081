// Character fill addition: its name rule as a table, its field checks in order, and the
// question about names that are already too long, on real directories.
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

// The prompter compares the whole text, so the wording and the "\r\n" before the closing question
// have to match the program's message character for character.
std::string tooLongQuestion(const std::string& name)
{
    return "The file " + name + " is larger then the fixed file length.\r\n" + kContinueQuestion;
}

QByteArray ruleOutcome(const QByteArray& name, double finalLength, const QByteArray& fill)
{
    // The lambda itself yields only "too long" or "new NAME". A text such as "failure: Overflow"
    // comes from describedOrFailure when the rule throws.
    return describedOrFailure([&]() -> QByteArray {
        const auto result = fillAdditionRule(name.toStdString(), finalLength, fill.toStdString());
        if (result.verdict == RuleVerdict::TooLong)
            return "too long";
        return "new " + QByteArray::fromStdString(result.newName);
    });
}

} // namespace

// The name table calls fillAdditionRule with a number. The other tests build the mode from the
// texts of its fields, so they also cover the conversion of the length and the way each problem is
// reported by the run.
class TestCharacterFillAddition : public RunDirsTest {
    Q_OBJECT

private slots:
    // The rule counts the characters before the first dot and puts fill in front until the count
    // reaches the length. "7.txt" with length 3 has one character and gets two zeros.
    void nameRule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<double>("finalLength");
        QTest::addColumn<QByteArray>("fill");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char* tag, const char* name, double length, const char* fill,
                            const char* expected) {
            QTest::newRow(tag) << QByteArray(name) << length << QByteArray(fill)
                               << QByteArray(expected);
        };
        row("one digit, length 2", "7.txt", 2, "0", "new 07.txt");
        row("two digits, length 2", "12.txt", 2, "0", "new 12.txt");
        row("three digits, length 2", "123.txt", 2, "0", "too long");
        row("one digit, length 3", "7.jpg", 3, "0", "new 007.jpg");
        row("two digits, length 3", "12.jpg", 3, "0", "new 012.jpg");
        row("three digits, length 3", "123.jpg", 3, "0", "new 123.jpg");
        // Only "a" is counted, since measuring stops at the first dot: 3 minus 1 gives two zeros.
        // Measured to the last dot, "a.b" would already fill the length.
        row("measured to the first dot", "a.b.c", 3, "0", "new 00a.b.c");
        // Nothing stands before the dot, so the count is 0 and the full length is filled.
        row("leading dot", ".cfg", 3, "0", "new 000.cfg");
        // Without a dot the name's own length plays no part: it gets length + 1 fill characters,
        // here four, although "README" is already longer than 3.
        row("no dot takes length + 1", "README", 3, "0", "new 0000README");
        row("no dot is never too long", "averyveryverylongname", 1, "0",
            "new 00averyveryverylongname");
        row("length 1, one character", "a.txt", 1, "0", "new a.txt");
        // Two characters exceed a length of 1. The row above has exactly one, which fits and needs
        // no fill.
        row("length 1, two characters", "ab.txt", 1, "0", "too long");
        row("blank as fill", "7.txt", 2, " ", "new  7.txt");
        row("fill in front, never before the extension", "x.tar.gz", 4, "-", "new ---x.tar.gz");
        // 2.5 becomes 2 and so adds one zero, while 3.5 in the next row becomes 4 and adds three.
        // Rounding halves up would turn this row into "007.txt".
        row("length 2.5 rounds half to even", "7.txt", 2.5, "0", "new 07.txt");
        row("length 3.5 rounds half to even", "7.txt", 3.5, "0", "new 0007.txt");
        // Counted in bytes, the letter would be 2 and get only one zero. Counted as one character,
        // it gets two.
        row("two-byte letter counts once", "\xc3\xa4.txt", 3, "0", "new 00\xc3\xa4.txt");
        row("three-byte letters count once", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", 3, "0",
            "new \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt");
        row("three-byte letters too long", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", 2, "0",
            "too long");
        // The emoji is four bytes but one character, so one fill character is missing, and the
        // star goes in with all its three bytes.
        row("emoji name, star fill", "\xf0\x9f\x98\x80.png", 2, "\xe2\x98\x85",
            "new \xe2\x98\x85\xf0\x9f\x98\x80.png");
        row("two-byte fill", "7.txt", 3, "\xc3\xa4",
            "new \xc3\xa4\xc3\xa4"
            "7.txt");
        // 40000 is above 32767, the largest signed 16-bit number. The rule fails before it builds
        // a name and does not produce thousands of zeros.
        row("target length beyond 16 bits", "7.txt", 40000, "0", "failure: Overflow");
        // Each byte outside a valid sequence is one character; literals are split where a
        // letter follows a hex escape.
        row("byte 0xFF counts once", "7\xff.txt", 3, "0", "new 07\xff.txt");
        row("lone continuation byte counts once", "\x80.txt", 3, "0", "new 00\x80.txt");
        // The sequence lacks its third byte, so e6 and 97 count as one character each: 3 minus 2
        // leaves one zero.
        row("cut sequence, two characters", "\xe6\x97.txt", 3, "0", "new 0\xe6\x97.txt");
        row("overlong form, two characters", "\xc0\xaf.txt", 2, "0", "new \xc0\xaf.txt");
        row("overlong form, too long", "\xc0\xaf.txt", 1, "0", "too long");
        row("surrogate, three characters", "\xed\xa0\x80.txt", 3, "0", "new \xed\xa0\x80.txt");
        row("surrogate, too long", "\xed\xa0\x80.txt", 2, "0", "too long");
        // Read as a dot, c0 ae would leave "a" to be measured, which fits length 1 and gets no
        // fill. As there is no dot, the name gets 1 + 1 zeros.
        row("overlong dot is no dot", "a\xc0\xae", 1, "0", "new 00a\xc0\xae");
        row("byte 0xFF as fill", "7.txt", 3, "\xff",
            "new \xff\xff"
            "7.txt");
    }
    void nameRule()
    {
        QFETCH(QByteArray, name);
        QFETCH(double, finalLength);
        QFETCH(QByteArray, fill);
        QFETCH(QByteArray, expected);
        QCOMPARE(ruleOutcome(name, finalLength, fill), expected);
    }

    void modeChecksReportOnlyTheFirstProblem_data()
    {
        QTest::addColumn<bool>("anySelected");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // All three fields are wrong in this row, and only the missing selection may be reported.
        // The next row removes that problem and leaves two, which settles the order of the
        // remaining checks.
        QTest::newRow("nothing selected comes first") << false << "0"
                                                      << ""
                                                      << "No files selected."
                                                      << "focus:source list";
        QTest::newRow("length 0 before an empty fill") << true << "0"
                                                       << ""
                                                       << "File lenght can not be less then 1."
                                                       << "focus:length";
        QTest::newRow("length 0 alone") << true << "0"
                                        << "0"
                                        << "File lenght can not be less then 1."
                                        << "focus:length";
        QTest::newRow("empty fill") << true << "2"
                                    << ""
                                    << "Fill character cannot be null."
                                    << "focus:fill";
    }
    void modeChecksReportOnlyTheFirstProblem()
    {
        QFETCH(bool, anySelected);
        QFETCH(QString, length);
        QFETCH(QString, fill);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        m_dir.writeSources({"7.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource(anySelected);
        ScriptedPrompter prompter;
        prompter.expect(message.toStdString(), MessageStyle::Exclamation);
        const auto mode =
            makeCharacterFillAddition(length.toStdString(), fill.toStdString(), false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        // The whole list is compared, so an extra call fails the test as well. The wait state and
        // the progress display are ended even though the run stops at a check, and no folder is
        // read again.
        const std::vector<std::string> calls{"beginWait",         "showProgress", "repaint",
                                             focus.toStdString(), "endWait",      "hideProgress"};
        QCOMPARE(host.calls, calls);
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void lengthThatIsNoNumberEndsTheRunInTheErrorTrap_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("description");
        QTest::newRow("empty") << ""
                               << "Type mismatch";
        QTest::newRow("letters") << "x"
                                 << "Type mismatch";
        // This length is a proper number and passes the field checks. It fails only when the rule
        // uses it, and ends in the same trap as a text that is no number.
        QTest::newRow("target length overflows") << "40000"
                                                 << "Overflow";
    }
    void lengthThatIsNoNumberEndsTheRunInTheErrorTrap()
    {
        QFETCH(QString, length);
        QFETCH(QString, description);
        m_dir.writeSources({"7.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // These errors are not field problems with a focus: the description is shown with the tail
        // of the error trap and the plain OK style.
        prompter.expect(description.toStdString() + kErrorTrapTail, MessageStyle::OkOnly);
        const auto mode = makeCharacterFillAddition(length.toStdString(), "0", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
        // The trap leaves the run before its closing steps, so the target list is not read again.
        QVERIFY(!host.called("rereadTarget"));
    }

    void tooLongNameIsAskedAbout_data() { addAnswerRows("Yes passes it over", "No stops the run"); }
    void tooLongNameIsAskedAbout()
    {
        QFETCH(Answer, answer);
        m_dir.writeSources({"7.txt", "123.txt", "8.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // The order is set by hand to put the long name in the middle. One file before it and one
        // after it show the difference between passing it over and stopping.
        host.setEntries({"7.txt", "123.txt", "8.txt"});
        ScriptedPrompter prompter;
        prompter.expect(tooLongQuestion("123.txt"), MessageStyle::Question, kFileNameErrorTitle,
                        answer);
        const auto mode = makeCharacterFillAddition("2", "0", false);
        const auto outcome = runBatch(*mode, host.request(), host, m_files, prompter);
        QVERIFY(prompter.satisfied());
        if (answer == Answer::Yes) {
            QCOMPARE(outcome, RunOutcome::Completed);
            QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"07.txt", "08.txt"}));
        } else {
            QCOMPARE(outcome, RunOutcome::EarlyStop);
            // Stopping does not take back what is done: 07.txt stays, and 8.txt is never reached.
            QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"07.txt"});
            QVERIFY(!host.called("rereadSource"));
        }
    }

    void tooLongNameIsPassedOverSilentlyWithTheBoxTicked()
    {
        m_dir.writeSources({"123.txt", "7.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        // The last argument is the ticked box. With it a name that is too long is skipped without
        // a question, so the prompter is given nothing to expect.
        const auto mode = makeCharacterFillAddition("2", "0", true);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"07.txt"});
    }

    void renamesInPlaceWithDeleteTicked()
    {
        // Each file takes a different path: 7.txt is filled, 12.txt already has the length, and
        // README without a dot gets 2 + 1 zeros.
        m_dir.writeSources({"7.txt", "12.txt", "README"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeCharacterFillAddition("2", "0", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"000README", "07.txt", "12.txt"}));
        QCOMPARE(m_dir.read("src/07.txt"), std::string("content of 7.txt"));
        // The new name of 12.txt equals the old one. Deleting the source after such a transfer
        // would destroy the file, so its content is checked too.
        QCOMPARE(m_dir.read("src/12.txt"), std::string("content of 12.txt"));
    }

    void namesThatAreNotUtf8AreRenamedWithTheirBytesKept()
    {
        // Each stray byte counts as one character: "7\xff" has two and gets one zero, "\xe9" has
        // one and gets two.
        const std::vector<std::string> names{"12.txt", "7\xff.txt", "\xe9.txt"};
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeCharacterFillAddition("3", "0", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"),
                 (std::vector<std::string>{"00\xe9.txt", "012.txt", "07\xff.txt"}));
        QCOMPARE(m_dir.read("src/07\xff.txt"), "content of " + names[1]);
        QCOMPARE(m_dir.read("src/00\xe9.txt"), "content of " + names[2]);
    }

    void copyFailureEndsTheRunAfterTheEarlierFiles()
    {
        m_dir.writeSources({"1.txt", "3.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // 2.txt is listed but was never written, as if it had vanished after the list was read.
        // Its copy must fail.
        host.setEntries({"1.txt", "2.txt", "3.txt"});
        ScriptedPrompter prompter;
        // The system's own wording is fetched at run time, because the text for ENOENT differs
        // between platforms.
        const std::string missing = std::error_code(ENOENT, std::generic_category()).message();
        prompter.expect(missing + ": " + (m_dir.src() / "2.txt").string() + kErrorTrapTail,
                        MessageStyle::OkOnly);
        const auto mode = makeCharacterFillAddition("2", "0", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        // 3.txt exists and could be copied, but the failure before it ends the run. The file
        // finished earlier is kept.
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"01.txt"});
    }
};

QTEST_APPLESS_MAIN(TestCharacterFillAddition)
#include "test_character_fill_addition.moc"

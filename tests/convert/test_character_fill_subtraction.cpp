// Character fill subtraction: its name rule as a table, its field check, its name-problem
// questions, and two names that reduce to one, on real directories.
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

// Flattens a rule result into one byte string, so a table row can state either a new name or a
// problem. The problem wording is put together here with withoutFirstCharacter rather than taken
// from the result, so problem rows check the verdict and that helper; the message a run shows is
// checked in nameProblemIsAskedAbout.
QByteArray ruleOutcome(const QByteArray& name, const QByteArray& fill)
{
    // The stated return type gives both returns one type, even where string concatenation is set
    // to yield a builder type instead of QByteArray.
    return describedOrFailure([&]() -> QByteArray {
        const auto result = fillSubtractionRule(name.toStdString(), fill.toStdString());
        if (result.verdict == RuleVerdict::NameProblem)
            return "problem: Naming " + name + " to " +
                   QByteArray::fromStdString(withoutFirstCharacter(name.toStdString())) +
                   " is invalid";
        return "new " + QByteArray::fromStdString(result.newName);
    });
}

} // namespace

class TestCharacterFillSubtraction : public RunDirsTest {
    Q_OBJECT

private slots:
    // The rows fix this rule: fill characters come off the front while they match, but the last
    // character before the first dot stays, so 0000.txt loses three zeros and becomes 0.txt. A
    // lone fill character before the dot is a name problem, since removing it would leave nothing
    // there. A name without a dot, or with its first dot at the front, comes back unchanged.
    void nameRule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("fill");
        QTest::addColumn<QByteArray>("expected");
        // A QByteArray built from a const char* ends at the first zero byte, so a row cannot hold
        // a name with one inside.
        const auto row = [](const char* tag, const char* name, const char* fill,
                            const char* expected) {
            QTest::newRow(tag) << QByteArray(name) << QByteArray(fill) << QByteArray(expected);
        };
        row("000123.txt", "000123.txt", "0", "new 123.txt");
        row("0a.b.c", "0a.b.c", "0", "new a.b.c");
        row("00.txt", "00.txt", "0", "new 0.txt");
        row("0000.txt", "0000.txt", "0", "new 0.txt");
        row("00.0.txt", "00.0.txt", "0", "new 0.0.txt");
        row("0.txt", "0.txt", "0", "problem: Naming 0.txt to .txt is invalid");
        row("0.0.txt", "0.0.txt", "0", "problem: Naming 0.0.txt to .0.txt is invalid");
        row("000", "000", "0", "new 000");
        row("0123", "0123", "0", "new 0123");
        row("a00.txt", "a00.txt", "0", "new a00.txt");
        row(".000", ".000", "0", "new .000");
        row("A1.txt with fill a", "A1.txt", "a", "new A1.txt");
        // With a dot as fill, the first dot already ends the part that can be stripped, so no
        // character before it can match.
        row("fill dot leaves names unchanged", "0.a.b", ".", "new 0.a.b");
        row("fill dot, leading dot", "..x", ".", "new ..x");
        row("blank fill", "  x.txt", " ", "new x.txt");
        row("two-byte fill",
            "\xc3\xa4\xc3\xa4"
            "bc.txt",
            "\xc3\xa4", "new bc.txt");
        row("two-byte fill, problem", "\xc3\xa4.txt", "\xc3\xa4",
            "problem: Naming \xc3\xa4.txt to .txt is invalid");
        row("three-byte fill", "\xe6\x97\xa5\xe6\x97\xa5\xe6\x9c\xac.txt", "\xe6\x97\xa5",
            "new \xe6\x9c\xac.txt");
        row("emoji fill keeps one", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80.png", "\xf0\x9f\x98\x80",
            "new \xf0\x9f\x98\x80.png");
        row("emoji fill, problem", "\xf0\x9f\x98\x80.png", "\xf0\x9f\x98\x80",
            "problem: Naming \xf0\x9f\x98\x80.png to .png is invalid");
        // The letter is one character of two bytes, and matching compares whole characters. A
        // byte-wise match would strip 0xC3 and leave half a letter behind.
        row("a lone byte never matches half a character",
            "\xc3\xa4"
            "1.txt",
            "\xc3",
            "new \xc3\xa4"
            "1.txt");
        // Each byte outside a valid sequence is one character; literals are split where a
        // letter follows a hex escape.
        row("byte 0xFF counts once", "00\xff.txt", "0", "new \xff.txt");
        row("lone continuation byte counts once",
            "0\x80"
            "1.txt",
            "0",
            "new \x80"
            "1.txt");
        row("cut sequence, two characters", "0\xe6\x97.txt", "0", "new \xe6\x97.txt");
        row("overlong form, two characters", "00\xc0\xaf.txt", "0", "new \xc0\xaf.txt");
        row("surrogate, three characters", "0\xed\xa0\x80.txt", "0", "new \xed\xa0\x80.txt");
        row("byte 0xFF after the dot, problem", "0.\xff", "0",
            "problem: Naming 0.\xff to .\xff is invalid");
        row("byte 0xFF as fill",
            "\xff\xff"
            "a.txt",
            "\xff", "new a.txt");
        // The letter ä is code point U+00E4, the same number as the stray byte 0xE4. If both
        // decoded to 0xE4, the fill would match and the name would shrink to a single ä before the
        // dot.
        row("stray byte as fill is not the letter of its value", "\xc3\xa4\xc3\xa4.txt", "\xe4",
            "new \xc3\xa4\xc3\xa4.txt");
    }
    void nameRule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, fill);
        QFETCH(QByteArray, expected);
        QCOMPARE(ruleOutcome(name, fill), expected);
    }

    // Both rows run with an empty fill, so the first row has two errors at once. Its expected
    // message shows that the missing selection is reported and the fill is not reached.
    void modeCheckComesAfterTheSelectionCheck_data()
    {
        QTest::addColumn<bool>("anySelected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("nothing selected") << false << "No files selected."
                                          << "focus:source list";
        QTest::newRow("empty fill") << true << "Fill character cannot be null."
                                    << "focus:fill";
    }
    void modeCheckComesAfterTheSelectionCheck()
    {
        QFETCH(bool, anySelected);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        m_dir.writeSources({"01.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource(anySelected);
        ScriptedPrompter prompter;
        prompter.expect(message.toStdString(), MessageStyle::Exclamation);
        const auto mode = makeCharacterFillSubtraction("");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        // The focus call falls between repaint and endWait, and the wait state and progress
        // display are taken down again although the run stops early. No tick appears, because no
        // file was handled.
        const std::vector<std::string> calls{"beginWait",         "showProgress", "repaint",
                                             focus.toStdString(), "endWait",      "hideProgress"};
        QCOMPARE(host.calls, calls);
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void nameProblemIsAskedAbout_data() { addAnswerRows("Yes goes on", "No stops"); }
    // The unusable name sits in the middle of three, so the answer shows in the target: 002.txt is
    // copied as 2.txt after Yes and not after No. The copy made before the question stays either
    // way.
    void nameProblemIsAskedAbout()
    {
        QFETCH(Answer, answer);
        m_dir.writeSources({"01.txt", "0.txt", "002.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // The order matters here. Sorted by name, 0.txt would come first, and a No would then
        // leave the target empty instead of holding 1.txt.
        host.setEntries({"01.txt", "0.txt", "002.txt"});
        ScriptedPrompter prompter;
        // Two prompts belong to one name problem: first the message, then the question whether to
        // go on.
        prompter.expect("Naming 0.txt to .txt is invalid", MessageStyle::Stop);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle, answer);
        const auto mode = makeCharacterFillSubtraction("0");
        const auto outcome = runBatch(*mode, host.request(), host, m_files, prompter);
        QVERIFY(prompter.satisfied());
        if (answer == Answer::Yes) {
            QCOMPARE(outcome, RunOutcome::Completed);
            QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"1.txt", "2.txt"}));
        } else {
            QCOMPARE(outcome, RunOutcome::EarlyStop);
            QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"1.txt"});
            QVERIFY(!host.called("rereadSource"));
        }
        QCOMPARE(m_dir.names("src").size(), std::size_t(3));
    }

    // The second file meets the first one's copy as an existing target: the overwrite
    // question, or the box, and the run goes on.
    void twoNamesReducingToOneMeetAsAnExistingTarget_data()
    {
        QTest::addColumn<QString>("answer"); // "box" (ticked), "yes", or "no, go on"
        QTest::addColumn<QString>("inTarget");
        QTest::newRow("box ticked")
            << QStringLiteral("box") << QStringLiteral("content of 001.txt");
        QTest::newRow("replace agreed")
            << QStringLiteral("yes") << QStringLiteral("content of 001.txt");
        QTest::newRow("replace declined")
            << QStringLiteral("no, go on") << QStringLiteral("content of 01.txt");
    }
    // Both names reduce to 1.txt, so the target's name is the same in each row and just its
    // content tells which source won.
    void twoNamesReducingToOneMeetAsAnExistingTarget()
    {
        QFETCH(QString, answer);
        QFETCH(QString, inTarget);
        m_dir.writeSources({"01.txt", "001.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // 01.txt must go first, so that 001.txt is the one that finds the target taken. In the
        // reverse order the expected contents would be swapped.
        host.setEntries({"01.txt", "001.txt"});
        host.overwrite = answer == QLatin1String("box");
        ScriptedPrompter prompter;
        // With the box ticked no prompt is scripted, as the replacement happens without a
        // question.
        if (!host.overwrite) {
            const bool agreed = answer == QLatin1String("yes");
            prompter.expect(overwriteQuestion(m_dir.dst() / "1.txt"),
                            MessageStyle::ExclamationYesNo, "Warning!",
                            agreed ? Answer::Yes : Answer::No);
            // Declining the replacement leads to a second question. It is answered Yes here, so
            // the run still ends as Completed with the first copy in place.
            if (!agreed)
                prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                                Answer::Yes);
        }
        const auto mode = makeCharacterFillSubtraction("0");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"1.txt"});
        QCOMPARE(QString::fromStdString(m_dir.read("dst/1.txt")), inTarget);
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"001.txt", "01.txt"}));
    }

    // Source and target are the same directory. 8.txt has no fill to lose, so its new name equals
    // its old one, and it must survive the deletion of sources that is ticked here.
    void renamesInPlaceWithDeleteTicked()
    {
        m_dir.writeSources({"007.txt", "010.txt", "8.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeCharacterFillSubtraction("0");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The expected names are in byte order, not numeric order, so 10.txt precedes 7.txt.
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"10.txt", "7.txt", "8.txt"}));
        QCOMPARE(m_dir.read("src/7.txt"), std::string("content of 007.txt"));
    }

    // This needs a file system that accepts names which are not valid UTF-8. Decoding and encoding
    // a name must give back its stray bytes, or the renamed files would carry other names than
    // those expected.
    void namesThatAreNotUtf8AreRenamedWithTheirBytesKept()
    {
        const std::vector<std::string> names{"007.txt", "00\xff.txt", "0\xe6\x97.txt"};
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeCharacterFillSubtraction("0");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"),
                 (std::vector<std::string>{"7.txt", "\xe6\x97.txt", "\xff.txt"}));
        // The contents are looked up by index, so the order of the names list above is tied to
        // these checks.
        QCOMPARE(m_dir.read("src/\xff.txt"), "content of " + names[1]);
        QCOMPARE(m_dir.read("src/\xe6\x97.txt"), "content of " + names[2]);
    }

    // A directory named 2.txt stands where the copy of 02.txt should go. The first file is copied,
    // the second fails, and 03.txt is not reached, so no 3.txt appears.
    void fileServiceFailureEndsTheRun()
    {
        m_dir.writeSources({"01.txt", "03.txt"});
        m_dir.mkdir("dst/2.txt");
        m_dir.write("src/02.txt", "two");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.setEntries({"01.txt", "02.txt", "03.txt"});
        ScriptedPrompter prompter;
        // The text is taken from the same error category at run time, so the test does not depend
        // on how the platform words this error.
        const std::string isDirectory = std::error_code(EISDIR, std::generic_category()).message();
        prompter.expect(isDirectory + ": " + (m_dir.dst() / "2.txt").string() + kErrorTrapTail,
                        MessageStyle::OkOnly);
        const auto mode = makeCharacterFillSubtraction("0");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        // The 2.txt listed here is the directory made above, still in place. The single tick below
        // belongs to 01.txt; the failed file adds none.
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"1.txt", "2.txt"}));
        QCOMPARE(host.count("tick"), 1);
    }
};

// The generated main creates no application object, so these tests must not depend on one.
QTEST_APPLESS_MAIN(TestCharacterFillSubtraction)
#include "test_character_fill_subtraction.moc"

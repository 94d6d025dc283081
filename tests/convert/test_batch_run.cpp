// The run frame on real directories: selection check, transfer with its questions, the
// three ways a run ends, and the paths it builds. A table-driven mode stands in for the
// naming rules so that only the frame is under test.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

namespace {

// Renames by a table; names listed as problems raise a name problem, names listed as
// failures throw. Whether failures end the run is chosen by the test.
// Real files on a volume where no trash can keep what a run replaces.
class TrashlessFiles : public PosixFileServices {
public:
    // Everything else is inherited and works on the real files, so only the answer about the trash
    // differs from an ordinary run.
    bool replaceIsFinal(const EntryPath&) override { return true; }
};

// The run asks rule() for each selected file, and the table decides what comes back. The two lists
// at the end record what the run handed to the mode, in order, for the test to compare.
class TableMode : public NamingMode {
public:
    // Old name to new name. The new name is not checked here, so a test can hand the run a path or
    // an empty name and see how the run itself deals with it.
    std::map<std::string, std::string> newNames;
    std::set<std::string> problems;
    std::set<std::string> failures;
    // When false, a failure ends the run in the error trap. When true, it goes to reportFailure()
    // and the run carries on with the next file.
    bool traps = false;
    // The answer askAboutProblem() gives: false ends the run early.
    bool goOnAfterProblem = true;
    std::vector<std::string> problemNames;
    std::vector<std::string> reported;

    // A name problem's detail is the name, so that the run's question can record it.
    EntryPlan rule(const std::string& name, int, FileFacts&) override
    {
        // Problems are looked up first, then failures, and the table last, so a name in one of the
        // two sets needs no entry in the table, and an entry it has is not used.
        if (problems.count(name))
            return EntryPlan::problem(false, name);
        if (failures.count(name))
            throw FileError("Rule failed", name);
        // at() throws for a name that is not in the table, so a file the test did not mean to be
        // renamed cannot slip through unnoticed.
        return EntryPlan::named(newNames.at(name));
    }
    bool askAboutProblem(const std::string& name, ModeContext&) override
    {
        problemNames.push_back(name);
        return goOnAfterProblem;
    }
    bool trapsFailures() const override { return traps; }
    void reportFailure(const EntryFailure& failure, const std::string&, ModeContext&) override
    {
        // Only the description is kept. It already holds the file's name, as in "Rule failed:
        // a.txt".
        reported.push_back(failure.description);
    }
};

// Writes each name into src/ holding the name up to its dot: "a.txt" holds "a".
void writeStemSources(const RunDirs& dir, const std::vector<std::string>& names)
{
    // Each file gets a content of its own, so a test can tell which source arrived under a new
    // name. For a name without a dot, find() gives npos and substr() takes the whole name.
    for (const auto& name : names)
        dir.write("src/" + name, name.substr(0, name.find('.')));
}

// What the run tells of its progress and the questions it asks, in one list: "3 entries,
// 2 of 3 files" for where it stands, "left alone: b.txt" for an outcome, "asked: TEXT".
struct ProgressLog {
    // The host and the prompter of a test hold a reference to the same log. That is what puts
    // outcomes and questions in the order in which they happened, so the log must outlive both.
    std::vector<std::string> lines;
};

// Turns each call of entryDone() into one line of the log and can answer Cancel at a chosen line.
class LoggingHost : public FakeRunHost {
public:
    LoggingHost(ProgressLog& log, const fs::path& source, const fs::path& target)
        : FakeRunHost(source, target), m_log(log)
    {
    }
    // The line on which the host answers Cancel, if any.
    std::string cancelAt;

    // The return value is the host's answer to the run: true asks it to stop.
    bool entryDone(const EntryDone& done) override
    {
        // The base class is called first because it adds the text to outcomes that is read just
        // below; without that call back() would give an older outcome or have nothing to give.
        FakeRunHost::entryDone(done);
        std::string line;
        if (done.outcome)
            line = outcomes.back();
        else
            line = std::to_string(done.entries) + " entries, " + std::to_string(done.filesDone) +
                   " of " + std::to_string(done.filesSelected) + " files";
        m_log.lines.push_back(line);
        // With cancelAt left empty nothing is cancelled, since neither kind of line is empty.
        return line == cancelAt;
    }

private:
    ProgressLog& m_log;
};

class LoggingPrompter : public ScriptedPrompter {
public:
    explicit LoggingPrompter(ProgressLog& log) : m_log(log) {}
    Answer show(const std::string& text, MessageStyle style, const std::string& title) override
    {
        // The question is logged before the scripted answer is fetched, so it is in the list ahead
        // of whatever the run does with the answer.
        m_log.lines.push_back("asked: " + text);
        return ScriptedPrompter::show(text, style, title);
    }

private:
    ProgressLog& m_log;
};

// The calls, in order, that close a run which was completed or cancelled. A run stopped early
// makes only the last two, and the error trap has a sequence of its own.
std::vector<std::string> runEndCalls()
{
    return {"rereadSource", "rereadTarget", "writeTotals", "recount", "endWait", "hideProgress"};
}

} // namespace

// The base class supplies m_dir, with its src and dst folders, and the file services m_files. A
// test writes files, lists them in a fake host, scripts the questions it expects in order, and
// runs runBatch(). It then checks the outcome, the calls the host received and the files on disk.
class TestBatchRun : public RunDirsTest {
    Q_OBJECT

private slots:
    void newNamesThatWouldLeaveTheDirectoryAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QByteArray("a.txt") << true;
        QTest::newRow("hidden") << QByteArray(".a") << true;
        QTest::newRow("dots inside") << QByteArray("a..b") << true;
        // Only the exact names "." and ".." mean a directory. Names that merely contain dots are
        // ordinary, so a check for ".." anywhere in the name would refuse too much.
        QTest::newRow("three dots") << QByteArray("...") << true;
        QTest::newRow("backslash is an ordinary character") << QByteArray("a\\b") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("dot") << QByteArray(".") << false;
        QTest::newRow("dot dot") << QByteArray("..") << false;
        QTest::newRow("slash inside") << QByteArray("a/b") << false;
        QTest::newRow("parent path") << QByteArray("../x") << false;
        QTest::newRow("absolute") << QByteArray("/etc/x") << false;
        // The length is given because a QByteArray built from the literal alone would end at the
        // nul and hold just "a", which is a valid name.
        QTest::newRow("nul") << QByteArray("a\0b", 3) << false;
    }
    void newNamesThatWouldLeaveTheDirectoryAreRefused()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, valid);
        const std::string text = name.toStdString();
        // checkNewName() tells its result by throwing or not. Both ways out compare with the row,
        // so a bad name let through fails the test just as a good name refused does.
        try {
            checkNewName(text);
            QVERIFY(valid);
        } catch (const FileError& error) {
            QVERIFY(!valid);
            QCOMPARE(error.description(), std::string("Invalid file name"));
            QCOMPARE(error.path().string(), text);
        }
    }

    void nothingSelectedStopsBeforeTheModeIsAsked()
    {
        writeStemSources(m_dir, {"a.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // Lists the source files without selecting them, which leaves the run an entry but nothing
        // to do.
        host.listSource(false);
        TableMode mode; // no table: asking its rule would throw
        ScriptedPrompter prompter;
        prompter.expect("No files selected.", MessageStyle::Exclamation);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        // The selection is checked after the wait has begun, so the early stop must still end the
        // wait and hide the progress. There is no tick and no reread, and the focus goes to the
        // source list.
        const std::vector<std::string> calls{"beginWait",         "showProgress", "repaint",
                                             "focus:source list", "endWait",      "hideProgress"};
        QCOMPARE(host.calls, calls);
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void progressTicksOncePerEntryAndTheEndRefreshesOnce()
    {
        // Here each file holds its full old name, which is how dst/D.txt can later be traced back
        // to d.txt.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            m_dir.write(std::string("src/") + name, name);
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource(false);
        host.select("b.txt");
        host.select("d.txt");
        TableMode mode;
        mode.newNames = {{"b.txt", "B.txt"}, {"d.txt", "D.txt"}};
        ScriptedPrompter prompter;
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        std::vector<std::string> calls{"beginWait", "showProgress", "repaint"};
        // Five ticks for five entries, although only two are selected: progress follows the list
        // and not the number of files renamed.
        calls.insert(calls.end(), 5, "tick");
        const auto end = runEndCalls();
        calls.insert(calls.end(), end.begin(), end.end());
        QCOMPARE(host.calls, calls);
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"B.txt", "D.txt"}));
        QCOMPARE(m_dir.read("dst/D.txt"), std::string("d.txt"));
        // Without deleteSource the run copies, so all five sources are still there.
        QCOMPARE(m_dir.names("src").size(), std::size_t(5));
    }

    // Every entry of the list moves the run on, selected or not; a file's outcome is told
    // as soon as the run is done with it, before the question that follows it.
    void theHostHearsEachEntryAndEachOutcomeBeforeItsQuestion()
    {
        writeStemSources(m_dir, {"a.txt", "b.txt", "c.txt", "d.txt"});
        // Makes the new name of c.txt one that is taken, which brings up the overwrite question in
        // the middle of the run.
        m_dir.write("dst/X.txt", "old X");
        ProgressLog log;
        LoggingHost host(log, m_dir.src(), m_dir.dst());
        host.listSource();
        // b.txt stays in the list but is not selected. It also has no entry in the table, so
        // asking the mode about it would throw.
        host.select("b.txt", false);
        TableMode mode;
        mode.newNames = {{"a.txt", "A.txt"}, {"c.txt", "X.txt"}, {"d.txt", "D.txt"}};
        LoggingPrompter prompter(log);
        const std::string overwrite = overwriteQuestion(m_dir.dst() / "X.txt");
        prompter.expect(overwrite, MessageStyle::ExclamationYesNo, "Warning!", Answer::No);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                        Answer::Yes);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The first line comes before any entry. The unselected b.txt raises the entries from 1 to
        // 2 but leaves the files at 1. The declined c.txt still counts as done, giving 2 of 3
        // files; its outcome falls between the two questions, and its count comes only after the
        // second is answered.
        const std::vector<std::string> told{"0 entries, 0 of 3 files",
                                            "renamed:a.txt->A.txt",
                                            "1 entries, 1 of 3 files",
                                            "2 entries, 1 of 3 files",
                                            "asked: " + overwrite,
                                            "left alone:c.txt (" +
                                                std::string(messages::kNotReplaced) + ")",
                                            "asked: " + std::string(kContinueQuestion),
                                            "3 entries, 2 of 3 files",
                                            "renamed:d.txt->D.txt",
                                            "4 entries, 3 of 3 files"};
        QCOMPARE(log.lines, told);
    }

    // The host's Cancel is heeded wherever it answers: the run ends after the file at hand,
    // or before the first when it answers at once, with the end-of-run refresh.
    void cancelEndsTheRunAfterTheFileAtHand_data()
    {
        QTest::addColumn<QString>("cancelAt");
        QTest::addColumn<QStringList>("renamed");
        // This line is told before the first entry, so cancelling there leaves the target folder
        // empty.
        QTest::newRow("before the first entry")
            << QStringLiteral("0 entries, 0 of 3 files") << QStringList{};
        QTest::newRow("with a file's outcome")
            << QStringLiteral("renamed:a.txt->A.txt") << QStringList{QStringLiteral("A.txt")};
        // The count follows the outcome of the same file, so this row and the one before it both
        // end with A.txt alone: the two places to cancel after a file have the same effect.
        QTest::newRow("after a file")
            << QStringLiteral("1 entries, 1 of 3 files") << QStringList{QStringLiteral("A.txt")};
        QTest::newRow("after the second")
            << QStringLiteral("2 entries, 2 of 3 files")
            << QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt")};
    }
    void cancelEndsTheRunAfterTheFileAtHand()
    {
        QFETCH(QString, cancelAt);
        QFETCH(QStringList, renamed);
        writeStemSources(m_dir, {"a.txt", "b.txt", "c.txt"});
        ProgressLog log;
        LoggingHost host(log, m_dir.src(), m_dir.dst());
        host.listSource();
        host.cancelAt = cancelAt.toStdString();
        TableMode mode;
        mode.newNames = {{"a.txt", "A.txt"}, {"b.txt", "B.txt"}, {"c.txt", "C.txt"}};
        ScriptedPrompter prompter;
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Cancelled);
        std::vector<std::string> names;
        for (const QString& name : renamed)
            names.push_back(name.toStdString());
        QCOMPARE(m_dir.names("dst"), names);
        const auto end = runEndCalls();
        // Compared from the back, because the number of ticks before the closing calls differs
        // from row to row. A cancelled run must end with the same refresh as a completed one,
        // since files may already have been renamed.
        QVERIFY(std::equal(end.rbegin(), end.rend(), host.calls.rbegin()));
    }

    // Qt Test pairs a table with its test by name alone, so this one need not stand next to the
    // slot that uses it.
    void existingTargetIsReplacedOnlyWhenAgreed_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QList<Answer>>("answers"); // overwrite question, then continue question
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("outcome");
        QTest::newRow("box ticked: no question")
            << true << QList<Answer>{} << true << int(RunOutcome::Completed);
        QTest::newRow("Yes") << false << QList<Answer>{Answer::Yes} << true
                             << int(RunOutcome::Completed);
        QTest::newRow("No then Yes: left alone, run goes on")
            << false << QList<Answer>{Answer::No, Answer::Yes} << false
            << int(RunOutcome::Completed);
        // The first No leaves x.txt alone and the second ends the run, so b.txt is never reached.
        QTest::newRow("No then No: early stop") << false << QList<Answer>{Answer::No, Answer::No}
                                                << false << int(RunOutcome::EarlyStop);
    }
    // Where no trash can keep a replaced file, the run asks so in the overwrite question's
    // place, box ticked or not, until the user agrees once; then the run goes on as always.
    void aReplaceThatNoTrashCanKeepIsAgreedOncePerRun_data()
    {
        QTest::addColumn<bool>("ticked");
        // Each entry is a short code that the test turns into a question: the first word chooses
        // the text, and for the overwrite questions the last letter chooses the target.
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        const QString finalX = QStringLiteral("final x");
        const QString finalY = QStringLiteral("final y");
        const QString overwriteY = QStringLiteral("overwrite y");
        const QString carryOn = QStringLiteral("continue");
        // One Yes covers the whole run: y.txt is then replaced without a question, because the box
        // is ticked.
        QTest::newRow("box ticked, agreed")
            << true << QStringList{finalX} << QList<Answer>{Answer::Yes} << "new a"
            << "new b";
        // For x.txt the final question stands in for the usual one, so there are not two. Once it
        // is agreed, y.txt gets the ordinary overwrite question, as the box is clear.
        QTest::newRow("box clear, agreed, then the usual question")
            << false << QStringList{finalX, overwriteY} << QList<Answer>{Answer::Yes, Answer::Yes}
            << "new a"
            << "new b";
        // A No is not remembered. x.txt keeps its old content, the run asks whether to continue,
        // and y.txt brings up the final question again.
        QTest::newRow("declined, asked again for the next")
            << true << QStringList{finalX, carryOn, finalY}
            << QList<Answer>{Answer::No, Answer::Yes, Answer::Yes} << "old x"
            << "new b";
        // Stopping after the refusal leaves both targets old, as the run ends before b.txt is
        // reached.
        QTest::newRow("declined, run stopped") << true << QStringList{finalX, carryOn}
                                               << QList<Answer>{Answer::No, Answer::No} << "old x"
                                               << "old y";
    }

    void aReplaceThatNoTrashCanKeepIsAgreedOncePerRun()
    {
        QFETCH(bool, ticked);
        QFETCH(QStringList, questions);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, x);
        QFETCH(QString, y);
        m_dir.write("src/a.txt", "new a");
        m_dir.write("src/b.txt", "new b");
        m_dir.write("dst/x.txt", "old x");
        m_dir.write("dst/y.txt", "old y");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.overwrite = ticked;
        TableMode mode;
        mode.newNames = {{"a.txt", "x.txt"}, {"b.txt", "y.txt"}};
        ScriptedPrompter prompter;
        for (int i = 0; i < questions.size(); ++i) {
            // The codes "final x" and "overwrite y" end in the letter of their target. The path is
            // also worked out for "continue", whose question does not use it.
            const std::string target =
                (m_dir.dst() / (questions[i].endsWith(u'x') ? "x.txt" : "y.txt")).string();
            if (questions[i].startsWith(QLatin1String("final")))
                prompter.expect(messages::finalOverwriteQuestion(target),
                                MessageStyle::ExclamationYesNo, "Warning!", answers[i]);
            else if (questions[i].startsWith(QLatin1String("overwrite")))
                prompter.expect(overwriteQuestion(target), MessageStyle::ExclamationYesNo,
                                "Warning!", answers[i]);
            else
                prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                                answers[i]);
        }
        // Used in place of m_files, so that each replacement in this run is one the trash cannot
        // keep.
        TrashlessFiles files;
        runBatch(mode, host.request(), host, files, prompter);
        QVERIFY(prompter.satisfied());
        // The contents of the two targets tell how the run went: "new" means the source replaced
        // the target, "old" that it was left alone.
        QCOMPARE(m_dir.read("dst/x.txt"), x.toStdString());
        QCOMPARE(m_dir.read("dst/y.txt"), y.toStdString());
    }

    void existingTargetIsReplacedOnlyWhenAgreed()
    {
        QFETCH(bool, ticked);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, replaced);
        QFETCH(int, outcome);
        m_dir.write("src/a.txt", "new a");
        m_dir.write("src/b.txt", "new b");
        m_dir.write("dst/x.txt", "old x");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.overwrite = ticked;
        TableMode mode;
        mode.newNames = {{"a.txt", "x.txt"}, {"b.txt", "y.txt"}};
        ScriptedPrompter prompter;
        // The row's answers are handed out in the order of the questions. With no answers nothing
        // is expected, which is the case of the ticked box.
        if (!answers.isEmpty())
            prompter.expect(overwriteQuestion(m_dir.dst() / "x.txt"),
                            MessageStyle::ExclamationYesNo, "Warning!", answers[0]);
        if (answers.size() > 1)
            prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                            answers[1]);
        QCOMPARE(int(runBatch(mode, host.request(), host, m_files, prompter)), outcome);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.read("dst/x.txt"), std::string(replaced ? "new a" : "old x"));
        // An early stop skips the rereads and the totals, but the wait and the progress display
        // are still closed, once each. The second file, y.txt, exists only if the run went on.
        const bool stopped = outcome == int(RunOutcome::EarlyStop);
        QCOMPARE(m_dir.exists("dst/y.txt"), !stopped);
        QCOMPARE(host.called("rereadSource"), !stopped);
        QCOMPARE(host.called("writeTotals"), !stopped);
        QCOMPARE(host.called("recount"), !stopped);
        QCOMPARE(host.count("endWait"), 1);
        QCOMPARE(host.count("hideProgress"), 1);
        // No temporary file is left beside the targets.
        QCOMPARE(m_dir.names("dst").size(), std::size_t(stopped ? 1 : 2));
        // deleteSource is not set, so both sources stay whether or not the target was replaced.
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a.txt", "b.txt"}));
    }

    void deleteSourceMovesEachFileAndKeepsSourcesLeftAlone()
    {
        writeStemSources(m_dir, {"a.txt", "b.txt", "c.txt"});
        // The declined replacement sits in the middle, between two files that are moved, so the
        // test sees both what happens to it and that the run goes on after it.
        m_dir.write("dst/B.txt", "old B");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.deleteSource = true;
        TableMode mode;
        mode.newNames = {{"a.txt", "A.txt"}, {"b.txt", "B.txt"}, {"c.txt", "C.txt"}};
        ScriptedPrompter prompter;
        prompter.expect(overwriteQuestion(m_dir.dst() / "B.txt"), MessageStyle::ExclamationYesNo,
                        "Warning!", Answer::No);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                        Answer::Yes);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The source of a declined file must stay even though deletion is asked for; its content
        // was written nowhere else and would be lost.
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"b.txt"});
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"A.txt", "B.txt", "C.txt"}));
        QCOMPARE(m_dir.read("dst/A.txt"), std::string("a"));
        QCOMPARE(m_dir.read("dst/B.txt"), std::string("old B"));
        QCOMPARE(m_dir.read("dst/C.txt"), std::string("c"));
    }

    void replacingWithDeleteTickedLeavesOneFile()
    {
        m_dir.write("src/a.txt", "new");
        m_dir.write("src/x.txt", "old");
        // Source and target are the same folder, so the run replaces a file that lies beside its
        // source.
        FakeRunHost host(m_dir.src(), m_dir.src());
        // Only a.txt is listed: x.txt is on disk but is no part of the run, and is met only as the
        // target.
        host.setEntries({"a.txt"});
        host.deleteSource = true;
        host.overwrite = true;
        TableMode mode;
        mode.newNames = {{"a.txt", "x.txt"}};
        ScriptedPrompter prompter;
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        // The old x.txt is replaced and a.txt is gone, so one file is left and it holds the new
        // content.
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"x.txt"});
        QCOMPARE(m_dir.read("src/x.txt"), std::string("new"));
    }

    void sameFileIsLeftAloneEvenWithDeleteTicked_data()
    {
        QTest::addColumn<bool>("deleteTicked");
        QTest::newRow("copy") << false;
        QTest::newRow("delete ticked") << true;
    }
    void sameFileIsLeftAloneEvenWithDeleteTicked()
    {
        QFETCH(bool, deleteTicked);
        writeStemSources(m_dir, {"a.txt", "b.txt"});
        // Two names for one file: comparing the paths would take linked.txt for another file, and
        // only the identity of the file on disk shows that it is the same.
        std::filesystem::create_hard_link(m_dir.src() / "b.txt", m_dir.src() / "linked.txt");
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries({"a.txt", "b.txt"});
        host.deleteSource = deleteTicked;
        TableMode mode;
        // Both ways of meeting oneself: a.txt keeps its name, and b.txt is given the name of its
        // own hard link. Treating the first as a replacement followed by a deletion would destroy
        // the only copy.
        mode.newNames = {{"a.txt", "a.txt"}, {"b.txt", "linked.txt"}};
        ScriptedPrompter prompter; // the hard link is the same file: no overwrite question
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // All three names remain in both rows, so with deletion ticked b.txt is not removed
        // either, although its content would live on under the other name.
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a.txt", "b.txt", "linked.txt"}));
        QCOMPARE(m_dir.read("src/a.txt"), std::string("a"));
        QCOMPARE(m_dir.read("src/linked.txt"), std::string("b"));
    }

    void namesDifferingInCaseAreDifferentFiles()
    {
        writeStemSources(m_dir, {"a.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries({"a.txt"});
        host.deleteSource = true;
        TableMode mode;
        // The names differ only in case and the folder is the same. This must count as a rename,
        // not as a file left alone, and no question is expected because no A.txt exists yet.
        mode.newNames = {{"a.txt", "A.txt"}};
        ScriptedPrompter prompter;
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"A.txt"});
    }

    void hiddenTargetIsAskedAbout()
    {
        m_dir.write("src/a.txt", "new");
        // A name that starts with a dot is easily left out of a listing, so the run has to look
        // for the target itself on disk.
        m_dir.write("dst/.a", "hidden");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        TableMode mode;
        mode.newNames = {{"a.txt", ".a"}};
        ScriptedPrompter prompter;
        prompter.expect(overwriteQuestion(m_dir.dst() / ".a"), MessageStyle::ExclamationYesNo,
                        "Warning!", Answer::No);
        prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle, Answer::No);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        // After two times No the run has stopped and the hidden file still has its old content.
        QCOMPARE(m_dir.read("dst/.a"), std::string("hidden"));
    }

    void linkAtTheTargetIsAskedAboutAndNotFollowed()
    {
        m_dir.write("src/a.txt", "new");
        m_dir.write("elsewhere.txt", "keep");
        // The link points to a file outside the target folder. Writing through it would change
        // elsewhere.txt, a file the question never named.
        std::filesystem::create_symlink(m_dir / "elsewhere.txt", m_dir.dst() / "x.txt");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        TableMode mode;
        mode.newNames = {{"a.txt", "x.txt"}};
        ScriptedPrompter prompter;
        prompter.expect(overwriteQuestion(m_dir.dst() / "x.txt"), MessageStyle::ExclamationYesNo,
                        "Warning!", Answer::Yes);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QCOMPARE(m_dir.read("elsewhere.txt"), std::string("keep"));
        // The Yes applies to the link itself: it is replaced by a regular file with the new
        // content, and the file it pointed to is untouched.
        QVERIFY(!std::filesystem::is_symlink(m_dir.dst() / "x.txt"));
        QCOMPARE(m_dir.read("dst/x.txt"), std::string("new"));
    }

    void errorTrapShowsTheFailureAndRereadsOnlyTheSourceList()
    {
        writeStemSources(m_dir, {"a.txt", "b.txt", "c.txt"});
        // A directory takes the place where the second file should go, so the run fails with one
        // file done and one not yet begun.
        m_dir.mkdir("dst/B.txt");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        // With the box ticked an ordinary file would be replaced without a question. A directory
        // must still not be.
        host.overwrite = true;
        TableMode mode;
        mode.newNames = {{"a.txt", "A.txt"}, {"b.txt", "B.txt"}, {"c.txt", "C.txt"}};
        ScriptedPrompter prompter; // a directory at the target is no question, but a failure
        // The text comes from the system and can differ between platforms, so it is built from the
        // error code and not written out.
        const std::string isDirectory = std::error_code(EISDIR, std::generic_category()).message();
        prompter.expect(isDirectory + ": " + (m_dir.dst() / "B.txt").string() + kErrorTrapTail,
                        MessageStyle::OkOnly);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        // The single tick is for a.txt; b.txt fails before its own. The wait and the progress
        // display are closed before the repaint, and of the closing refresh only the source list
        // is read again.
        const std::vector<std::string> calls{"beginWait", "showProgress", "repaint",
                                             "tick",      "endWait",      "hideProgress",
                                             "repaint",   "rereadSource"};
        QCOMPARE(host.calls, calls);
        // What was done before the failure is kept: A.txt stays, and C.txt is missing because the
        // run did not reach it.
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"A.txt", "B.txt"}));
        QVERIFY(std::filesystem::is_directory(m_dir.dst() / "B.txt"));
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    }

    void errorTrapSurvivesAFailingReread()
    {
        writeStemSources(m_dir, {"a.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        // The reread is part of handling the failure, so an exception from it arises inside the
        // error trap. It must not escape from runBatch() or change the outcome, and the script
        // expects only the message of the first failure.
        host.onRereadSource = [] { throw FileError("No such file or directory", "/gone"); };
        TableMode mode;
        mode.failures = {"a.txt"};
        ScriptedPrompter prompter;
        prompter.expect("Rule failed: a.txt" + kErrorTrapTail, MessageStyle::OkOnly);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        QCOMPARE(host.count("endWait"), 1);
        QCOMPARE(host.count("rereadSource"), 1);
    }

    void missingSourceGoesToTheErrorTrap()
    {
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // The list names a file that is not on disk, as when a file is removed after the folder
        // was listed.
        host.setEntries({"gone.txt"});
        TableMode mode;
        mode.newNames = {{"gone.txt", "x.txt"}};
        ScriptedPrompter prompter;
        const std::string missing = std::error_code(ENOENT, std::generic_category()).message();
        // The path in the message is that of the source, and the missing file leaves nothing
        // behind in the target folder.
        prompter.expect(missing + ": " + (m_dir.src() / "gone.txt").string() + kErrorTrapTail,
                        MessageStyle::OkOnly);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
    }

    void invalidNewNamesFailAndCreateNothingOutsideTheTarget_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("parent path") << "../escape.txt";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("empty") << "";
        QTest::newRow("absolute") << "/tmp/escape.txt";
        // The root of the test has a src folder, but the name is taken relative to dst. It is
        // refused for its slash, without regard to whether such a folder exists.
        QTest::newRow("sub-folder") << "src/x.txt";
    }
    void invalidNewNamesFailAndCreateNothingOutsideTheTarget()
    {
        QFETCH(QString, newName);
        writeStemSources(m_dir, {"a.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        // Both options are on, so no question could hold the run back and a wrong step would also
        // cost the source. Only the check of the name stands between the rule and the disk.
        host.overwrite = true;
        host.deleteSource = true;
        TableMode mode;
        mode.newNames = {{"a.txt", newName.toStdString()}};
        ScriptedPrompter prompter;
        // An empty name leaves the failure without a path, so the message is the bare description,
        // without a colon.
        const std::string description =
            newName.isEmpty() ? "Invalid file name" : "Invalid file name: " + newName.toStdString();
        prompter.expect(description + kErrorTrapTail, MessageStyle::OkOnly);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
        // Listing the root of the test directory catches "../escape.txt", which would have landed
        // beside dst. The absolute path needs the separate check in /tmp.
        QCOMPARE(m_dir.names(), (std::vector<std::string>{"dst", "src"}));
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"a.txt"});
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
        QVERIFY(!std::filesystem::exists("/tmp/escape.txt"));
    }

    void modeTrapReportsTheFailureAndTheRunGoesOn()
    {
        writeStemSources(m_dir, {"a.txt", "b.txt", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        TableMode mode;
        mode.traps = true;
        // a.txt fails in the rule itself, in spite of its entry in the table. b.txt gets a name
        // that is refused only afterwards for its slash. The mode must hear of both kinds of
        // failure.
        mode.newNames = {{"a.txt", "A.txt"}, {"b.txt", "sub/B.txt"}, {"c.txt", "C.txt"}};
        mode.failures = {"a.txt"};
        ScriptedPrompter prompter;
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QCOMPARE(mode.reported,
                 (std::vector<std::string>{"Rule failed: a.txt", "Invalid file name: sub/B.txt"}));
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>{"C.txt"});
        // A file that failed still counts as an entry, so there are three ticks, and the run
        // closes with its usual refresh although only C.txt was made.
        QCOMPARE(host.count("tick"), 3);
        QCOMPARE(host.count("rereadTarget"), 1);
    }

    void nameProblemIsHandledAfterItsEntryAndCanStopTheRun_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("stop") << false;
    }
    void nameProblemIsHandledAfterItsEntryAndCanStopTheRun()
    {
        QFETCH(bool, goOn);
        writeStemSources(m_dir, {"a.txt", "b.txt", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        TableMode mode;
        mode.goOnAfterProblem = goOn;
        // b.txt needs no entry in the table, because a problem is returned before the table is
        // read.
        mode.problems = {"b.txt"};
        mode.newNames = {{"a.txt", "A.txt"}, {"c.txt", "C.txt"}};
        ScriptedPrompter prompter;
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter),
                 goOn ? RunOutcome::Completed : RunOutcome::EarlyStop);
        // The mode is asked once, for the one file with a problem, and with that file's own name.
        QCOMPARE(mode.problemNames, std::vector<std::string>{"b.txt"});
        QCOMPARE(m_dir.names("dst"), goOn ? (std::vector<std::string>{"A.txt", "C.txt"})
                                          : std::vector<std::string>{"A.txt"});
        // When the mode says stop, only a.txt has ticked: the run ends before b.txt is counted,
        // and the lists are not read again.
        QCOMPARE(host.count("tick"), goOn ? 3 : 1);
        QCOMPARE(host.called("rereadSource"), goOn);
    }

    void rootDirectoryPathsAreBuiltWithoutADoubledSeparator()
    {
        // A run whose directories are the root: the paths it builds are the root followed by
        // the name. The overwrite question shows the path that was built.
        FakeRunHost host("/", "/");
        // The entry only has to be listed. The failure expected here concerns the target, so the
        // target is looked at before a missing source would be noticed.
        host.setEntries({"a.txt"});
        TableMode mode;
        // /tmp is a directory, so the run must fail there and changes nothing in the real root.
        mode.newNames = {{"a.txt", "tmp"}};
        ScriptedPrompter prompter;
        const std::string isDirectory = std::error_code(EISDIR, std::generic_category()).message();
        // Joining a slash to the root without care would give "//tmp"; the message must show
        // "/tmp".
        prompter.expect(isDirectory + ": /tmp" + kErrorTrapTail, MessageStyle::OkOnly);
        QCOMPARE(runBatch(mode, host.request(), host, m_files, prompter), RunOutcome::ErrorTrap);
        QVERIFY(prompter.satisfied());
    }
};

// This main creates no application object: the tests call runBatch() directly, with a fake host
// and a scripted prompter in place of windows.
QTEST_APPLESS_MAIN(TestBatchRun)
#include "test_batch_run.moc"

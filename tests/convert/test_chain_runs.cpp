// Runs whose new names are other selected entries' old names: chains (1 -> 2, 2 -> 3), swaps
// and two names that meet. Every content must survive under its new name; two files of the
// run that get one name meet as any existing target does (the overwrite question, or the
// box); no file is left under a hidden name however the run ends.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "support/agreeing_prompter.h"
#include "support/catalog_mode.h"
#include "support/failing_file_services.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

namespace {

using Contents = std::map<std::string, std::string>; // name -> contents

// Every file of a directory with its contents, hidden ones included.
Contents contentsOf(const fs::path& directory)
{
    // The map is keyed by file name, so a comparison does not depend on the order in which the
    // iterator yields the files. The iterator skips no dot files, which is why a leftover
    // temporary name makes a whole-map comparison fail. It does not go down into subdirectories.
    Contents contents;
    for (const auto& entry : fs::directory_iterator(directory))
        contents[entry.path().filename().string()] = readFile(entry.path());
    return contents;
}

// Drops the names and keeps the contents, duplicates included, so a lost content and a doubled one
// both show. The values arrive in the order of their names, hence the sort.
std::vector<std::string> sortedValues(const Contents& contents)
{
    std::vector<std::string> values;
    for (const auto& [name, content] : contents)
        values.push_back(content);
    std::sort(values.begin(), values.end());
    return values;
}

// The modes of the cases, from the catalog: a mode's name on the command line and its
// fields, under the name the cases give them.
std::unique_ptr<NamingMode> makeMode(const QString& mode)
{
    // Built once, on the first call. A field left out here keeps the initial text from its catalog
    // row.
    static const std::map<QString, std::pair<std::string, FieldTexts>> modes = {
        {QStringLiteral("sequence from 2"), {"sequence", {{"start", "2"}}}},
        {QStringLiteral("sequence from 1"), {"sequence", {{"start", "1"}}}},
        {QStringLiteral("prefix"), {"prefix", {{"size", "1"}, {"replacement", "nn"}}}},
        {QStringLiteral("fill-add"), {"fill-add", {{"length", "2"}, {"fill", "0"}}}},
        {QStringLiteral("fill-sub"), {"fill-sub", {{"fill", "0"}}}}};
    const auto found = modes.find(mode);
    // A misspelt mode in a data row stops here with its name in the message, instead of reading
    // through the end iterator below.
    if (found == modes.end())
        throw std::invalid_argument("no mode for the case \"" + mode.toStdString() + "\"");
    return catalogMode(found->second.first, found->second.second);
}

} // namespace

// Needed for the Contents column, which QTest carries as a QVariant. The alias also matters here:
// the map type written out has a comma, which the macro would take for a second argument.
Q_DECLARE_METATYPE(Contents)

class TestChainRuns : public RunDirsTest {
    Q_OBJECT

private:
    // The data columns hold QStringList, while the run directories and the host take std::string
    // names.
    static std::vector<std::string> toNames(const QStringList& entries)
    {
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.toStdString());
        return names;
    }

    // The sources written into src/, listed in the given order, renamed in place.
    FakeRunHost inPlaceRun(const std::vector<std::string>& names, bool ticked) const
    {
        // The files go to disk under their old names first. Passing src as both source and target
        // makes the run work in place, and deleteSource turns each copy into a rename. setEntries
        // fixes the list order, which decides both the numbers given and which entry meets which
        // name first.
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries(names);
        host.deleteSource = true;
        host.overwrite = ticked;
        return host;
    }

private slots:
    void everyContentEndsUnderItsNewName_data();
    void everyContentEndsUnderItsNewName();
    void twoFilesOfOneNameMeetAsAnyTargetDoes_data();
    void twoFilesOfOneNameMeetAsAnyTargetDoes();
    void filesOutsideTheRunKeepTheQuestion();
    void oneFolderThroughTwoPathsIsStillOneFolder();
    void everyFailureLeavesEveryContentAndNoHiddenFile_data();
    void everyFailureLeavesEveryContentAndNoHiddenFile();
};

void TestChainRuns::everyContentEndsUnderItsNewName_data()
{
    // The test scripts no answers, so in every row a new name held by another entry of the run
    // must be reached without a question, with the box clear as well as ticked.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("entries"); // in list order
    QTest::addColumn<QStringList>("newNames");
    QTest::addColumn<bool>("ticked");

    const QStringList oneToFive{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                                QStringLiteral("3.txt"), QStringLiteral("4.txt"),
                                QStringLiteral("5.txt")};
    const QStringList twoToSix{QStringLiteral("2.txt"), QStringLiteral("3.txt"),
                               QStringLiteral("4.txt"), QStringLiteral("5.txt"),
                               QStringLiteral("6.txt")};
    for (bool ticked : {false, true}) {
        const QByteArray box = ticked ? ", box ticked" : ", box clear";
        // Each new name but 6.txt is still held by the next entry when its turn comes: 1 wants 2,
        // 2 wants 3, and so on.
        QTest::newRow("numbering 1..5 to 2..6" + box)
            << QStringLiteral("sequence from 2") << oneToFive << twoToSix << ticked;
        // Numbering follows the list, so 2.txt, listed first, becomes 1.txt and 1.txt becomes
        // 2.txt. Neither name is free at the start, so no order of plain renames would do.
        QTest::newRow("numbering swaps two files" + box)
            << QStringLiteral("sequence from 1")
            << QStringList{QStringLiteral("2.txt"), QStringLiteral("1.txt")}
            << QStringList{QStringLiteral("1.txt"), QStringLiteral("2.txt")} << ticked;
        // 3 becomes 1, 1 becomes 2 and 2 becomes 3: a closed loop, with no free name at its end to
        // start from.
        QTest::newRow("numbering turns a cycle of three" + box)
            << QStringLiteral("sequence from 1")
            << QStringList{QStringLiteral("3.txt"), QStringLiteral("1.txt"),
                           QStringLiteral("2.txt")}
            << QStringList{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                           QStringLiteral("3.txt")}
            << ticked;
        // The first character gives way to "nn": ab.txt becomes nnb.txt, the second entry's old
        // name, and nnb.txt becomes nnnb.txt.
        QTest::newRow("prefix chain" + box)
            << QStringLiteral("prefix")
            << QStringList{QStringLiteral("ab.txt"), QStringLiteral("nnb.txt")}
            << QStringList{QStringLiteral("nnb.txt"), QStringLiteral("nnnb.txt")} << ticked;
    }
}

void TestChainRuns::everyContentEndsUnderItsNewName()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, newNames);
    QFETCH(bool, ticked);

    const std::vector<std::string> names = toNames(entries);
    FakeRunHost host = inPlaceRun(names, ticked);
    ScriptedPrompter prompter;

    QCOMPARE(runBatch(*makeMode(mode), host.request(), host, m_files, prompter),
             RunOutcome::Completed);
    QVERIFY(prompter.satisfied());
    // Each content names the file it was written to, so pairing the new name at i with the old
    // name at i shows where every file went. Comparing the whole map also catches an old or
    // temporary name left behind.
    Contents expected;
    for (qsizetype i = 0; i < entries.size(); ++i)
        expected[newNames[i].toStdString()] = "content of " + entries[i].toStdString();
    QCOMPARE(contentsOf(m_dir.src()), expected);
}

void TestChainRuns::twoFilesOfOneNameMeetAsAnyTargetDoes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("taken");   // the name both files get
    QTest::addColumn<QString>("answers"); // "box" (ticked), "yes", or "no, go on"
    QTest::addColumn<Contents>("expected");

    // 7.txt keeps its name, then 07.txt gets it too.
    const QStringList subtraction{QStringLiteral("7.txt"), QStringLiteral("07.txt")};
    // 01.txt is still to come when 1.txt wants its name, and it will keep it.
    const QStringList addition{QStringLiteral("1.txt"), QStringLiteral("01.txt")};
    // The result of declining in the fill-sub row: 07.txt keeps its old name and 7.txt its
    // content.
    const Contents untouched{{"7.txt", "content of 7.txt"}, {"07.txt", "content of 07.txt"}};

    QTest::newRow("a name already kept, box ticked")
        << QStringLiteral("fill-sub") << subtraction << QStringLiteral("7.txt")
        << QStringLiteral("box") << Contents{{"7.txt", "content of 07.txt"}};
    QTest::newRow("a name already kept, replace agreed")
        << QStringLiteral("fill-sub") << subtraction << QStringLiteral("7.txt")
        << QStringLiteral("yes") << Contents{{"7.txt", "content of 07.txt"}};
    QTest::newRow("a name already kept, replace declined")
        << QStringLiteral("fill-sub") << subtraction << QStringLiteral("7.txt")
        << QStringLiteral("no, go on") << untouched;
    // Here the file to be replaced is a later entry of the run whose new name equals its old one.
    // After a yes its old content is gone, and its own turn must not disturb the content that took
    // its place.
    QTest::newRow("a name still to be kept, replace agreed")
        << QStringLiteral("fill-add") << addition << QStringLiteral("01.txt")
        << QStringLiteral("yes") << Contents{{"01.txt", "content of 1.txt"}};
    QTest::newRow("a name still to be kept, replace declined")
        << QStringLiteral("fill-add") << addition << QStringLiteral("01.txt")
        << QStringLiteral("no, go on")
        << Contents{{"1.txt", "content of 1.txt"}, {"01.txt", "content of 01.txt"}};
}

void TestChainRuns::twoFilesOfOneNameMeetAsAnyTargetDoes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, entries);
    QFETCH(QString, taken);
    QFETCH(QString, answers);
    QFETCH(Contents, expected);

    // With the box ticked the prompter gets no script, so the replacement has to happen without a
    // question.
    FakeRunHost host = inPlaceRun(toNames(entries), answers == QLatin1String("box"));
    ScriptedPrompter prompter;
    if (answers != QLatin1String("box")) {
        const bool agreed = answers == QLatin1String("yes");
        prompter.expect(overwriteQuestion(m_dir.src() / taken.toStdString()),
                        MessageStyle::ExclamationYesNo, "Warning!",
                        agreed ? Answer::Yes : Answer::No);
        // Declining brings a second question, whether to go on. Yes to it lets the run reach
        // Completed, as the check below expects for every row.
        if (!agreed)
            prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle,
                            Answer::Yes);
    }

    QCOMPARE(runBatch(*makeMode(mode), host.request(), host, m_files, prompter),
             RunOutcome::Completed);
    QVERIFY(prompter.satisfied());
    QCOMPARE(contentsOf(m_dir.src()), expected);
}

void TestChainRuns::filesOutsideTheRunKeepTheQuestion()
{
    m_dir.writeSources({"1.txt", "2.txt", "3.txt"});
    m_dir.write("src/4.txt", "not part of the run");
    FakeRunHost host(m_dir.src(), m_dir.src());
    host.setEntries({"1.txt", "2.txt", "3.txt", "4.txt"});
    // 4.txt stays in the list but is not selected, so it will not move away and 3.txt meets it as
    // a file outside the run.
    host.select("4.txt", false);
    host.deleteSource = true;
    ScriptedPrompter prompter;
    // One overwrite question is expected, for 4.txt. The names 2.txt and 3.txt are also taken at
    // the start, but by entries that are themselves being renamed.
    prompter.expect(overwriteQuestion(m_dir.src() / "4.txt"), MessageStyle::ExclamationYesNo,
                    "Warning!", Answer::No);
    prompter.expect(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle, Answer::Yes);
    // 3.txt was declined its new name, and its own went to 2.txt's contents meanwhile: it
    // keeps a visible name that says what it is, and the user is told where.
    prompter.expect(
        messages::keptAsideMessage("3.txt", (m_dir.src() / "3 (kept by Varnholt).txt").string()),
        MessageStyle::Exclamation);

    QCOMPARE(runBatch(*makeMode(QStringLiteral("sequence from 2")), host.request(), host, m_files,
                      prompter),
             RunOutcome::Completed);
    QVERIFY(prompter.satisfied());
    QCOMPARE(contentsOf(m_dir.src()), (Contents{{"2.txt", "content of 1.txt"},
                                                {"3.txt", "content of 2.txt"},
                                                {"3 (kept by Varnholt).txt", "content of 3.txt"},
                                                {"4.txt", "not part of the run"}}));
}

void TestChainRuns::oneFolderThroughTwoPathsIsStillOneFolder()
{
    m_dir.writeSources({"1.txt", "2.txt"});
    // The target path reaches src through a link and a trailing dot, so the two paths differ as
    // text. If the run took them for two folders, the ticked box would let 1.txt replace 2.txt
    // before 2.txt had moved on, and its content would be lost without a question.
    fs::create_directory_symlink(m_dir.src(), m_dir / "link");
    FakeRunHost host(m_dir.src(), m_dir / "link" / ".");
    host.setEntries({"1.txt", "2.txt"});
    host.deleteSource = true;
    host.overwrite = true;
    ScriptedPrompter prompter;

    QCOMPARE(runBatch(*makeMode(QStringLiteral("sequence from 2")), host.request(), host, m_files,
                      prompter),
             RunOutcome::Completed);
    QVERIFY(prompter.satisfied());
    QCOMPARE(contentsOf(m_dir.src()),
             (Contents{{"2.txt", "content of 1.txt"}, {"3.txt", "content of 2.txt"}}));
}

void TestChainRuns::everyFailureLeavesEveryContentAndNoHiddenFile_data()
{
    // The whole sweep runs once for each point of failure, since a step that failed before its
    // work and one that failed after it leave the disk in different states.
    QTest::addColumn<bool>("afterTheOperation");
    QTest::newRow("failing before") << false;
    QTest::newRow("failing after") << true;
}

void TestChainRuns::everyFailureLeavesEveryContentAndNoHiddenFile()
{
    QFETCH(bool, afterTheOperation);
    const auto point = afterTheOperation ? FailingFileServices::FailPoint::After
                                         : FailingFileServices::FailPoint::Before;
    const std::vector<std::string> names{"1.txt", "2.txt", "3.txt", "4.txt"};

    // Makes operation 1 fail, then 2, and so on. No count of operations is written down: the loop
    // ends at the first pass in which nothing failed, when failAt has gone past the last operation
    // of the run.
    for (int failAt = 1;; ++failAt) {
        // The pass before has renamed files, so each pass starts from a fresh directory, with its
        // own failing services and its own record of messages.
        m_dir.reset();
        m_dir.writeSources(names);
        FailingFileServices files(m_files, failAt, point);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries(names);
        host.deleteSource = true;
        host.overwrite = true;
        // Which messages appear depends on the operation that fails, so they cannot be scripted.
        // This prompter records what was shown for the check further down.
        AgreeingPrompter prompter;
        // The outcome is left unchecked because it varies with the failing operation. What must
        // hold each time is the state of the directory.
        runBatch(*makeMode(QStringLiteral("sequence from 2")), host.request(), host, files,
                 prompter);

        // Added to each check, as the loop runs inside one data row and a failure would not
        // otherwise say which pass it came from.
        const QByteArray where = "failing operation " + QByteArray::number(failAt);
        const Contents left = contentsOf(m_dir.src());
        // Names are left out of this check, because how far the chain got depends on failAt. The
        // four contents must each be there exactly once.
        QVERIFY2(sortedValues(left) ==
                     (std::vector<std::string>{"content of 1.txt", "content of 2.txt",
                                               "content of 3.txt", "content of 4.txt"}),
                 where.constData());
        const bool keptMessage =
            std::any_of(prompter.shown.begin(), prompter.shown.end(), [](const std::string& text) {
                return text.find(" (kept by Varnholt).txt.") != std::string::npos;
            });
        const bool hidden = std::any_of(
            left.begin(), left.end(), [](const auto& file) { return isTemporaryName(file.first); });
        const bool kept = std::any_of(left.begin(), left.end(), [](const auto& file) {
            return file.first.find(" (kept by Varnholt)") != std::string::npos;
        });
        QVERIFY2(!hidden, where.constData());
        // Checked in both directions: a file kept aside without a message fails, and so does a
        // message with no such file.
        QVERIFY2(kept == keptMessage, where.constData());
        // Comes after the checks, so the last pass, in which no operation failed, is held to them
        // too.
        if (!files.failed())
            break;
    }
}

// Runs the tests without creating an application object. The include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestChainRuns)
#include "test_chain_runs.moc"

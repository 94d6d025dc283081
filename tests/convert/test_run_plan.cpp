// The plan of a run as a table of cases: for each selection, mode and folder, every entry's
// new name and status, as the run will meet them.
#include <algorithm>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QTest>

#include "convert/file_services.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "support/plan_meets_run.h"

using namespace varnholt;
using varnholt::test::modeFromText;

namespace {

// The fold of a drive that ignores case, for names of plain letters.
std::string asciiLowerCase(std::string_view name)
{
    // Works on a copy, because a string_view doesn't let its characters be changed. Only A to Z
    // move, by plain comparison and without the locale, so IMG_1.jpg becomes img_1.jpg while
    // digits, dots and bytes above 0x7F stay as they are.
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// "old>new status" per row, joined by "; ".
QString describe(const RunPlan& plan)
{
    // An entry without a new name leaves nothing between the arrow and the space, as in "ab.txt>
    // name problem, will ask". The transfer is passed along because one status reads differently
    // for a copy and a move: "copy as" or "rename".
    QStringList rows;
    for (const auto& row : plan.rows)
        rows << QString::fromStdString(row.oldName + ">" + row.newName + " " +
                                       statusText(row.status, plan.transfer));
    return rows.join(QStringLiteral("; "));
}

} // namespace

// Tests of the planner, with the target folder played by lambdas over sets of names, so no test
// here has to create a file. The table tests write a whole plan as one line of text through
// describe. The later tests look at counts, the summary and the batches in which rows are handed
// on. Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
// each row of its table.
class TestRunPlan : public QObject {
    Q_OBJECT

private slots:
    void plansEveryEntryAsTheRunWill_data();
    void plansEveryEntryAsTheRunWill();
    void fieldsThatStopTheRunStopThePlan_data();
    void fieldsThatStopTheRunStopThePlan();
    void summaryCountsRenamesUnchangedAndConflicts();
    void summarySeparatesAskingFailingAndNotReached_data();
    void summarySeparatesAskingFailingAndNotReached();
    void aFolderAtTheNewNameFailsRatherThanAsks_data();
    void aFolderAtTheNewNameFailsRatherThanAsks();
    // These last three tests use planRunInBatches, which gives rows to a callback while planning
    // and returns whether it came to its end. The tests above use planRun, which returns the
    // finished plan.
    void batchesHandOnEveryRowInOrder();
    void aStoppedPlanHandsOnNoLastBatch();
    void fieldsThatStopThePlanAreOneBatchWithoutRows();
};

void TestRunPlan::plansEveryEntryAsTheRunWill_data()
{
    // The values streamed into each row below must follow the order and types of these columns,
    // and the test fetches them by these names.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("inTarget"); // names the target folder holds now
    QTest::addColumn<QString>("folders");      // "same" (in place) or "other", then "caseless"
                                               // where the drive ignores case
    QTest::addColumn<bool>("deleteSource");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("expected");

    // A typed empty list, since a bare pair of braces can't be streamed into a row.
    const QStringList none;
    // Empty prefix and suffix, numbering from 2. Over 1.txt, 2.txt, 3.txt each entry therefore
    // wants the name that the next one still holds, and the last wants 4.txt, which is free.
    const QString seq2 = QStringLiteral("sequence||2|");
    const QStringList oneToThree{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                                 QStringLiteral("3.txt")};

    // Without "Delete source file after copy" every file is copied and says so; with it the
    // file is moved, a rename.
    QTest::newRow("plain copies to another folder")
        << QStringLiteral("prefix|1|x")
        << QStringList{QStringLiteral("ab.txt"), QStringLiteral("cd.txt")} << none
        << QStringLiteral("other") << false << false
        << QStringLiteral("ab.txt>xb.txt copy as; cd.txt>xd.txt copy as");
    QTest::newRow("plain moves to another folder")
        << QStringLiteral("prefix|1|x")
        << QStringList{QStringLiteral("ab.txt"), QStringLiteral("cd.txt")} << none
        << QStringLiteral("other") << true << false
        << QStringLiteral("ab.txt>xb.txt rename; cd.txt>xd.txt rename");
    // The mode drops one leading character and puts x in front, so ab.txt becomes xb.txt. The
    // folder holds the old names but neither of the new ones, so being in place raises no
    // question.
    QTest::newRow("plain copies in place")
        << QStringLiteral("prefix|1|x")
        << QStringList{QStringLiteral("ab.txt"), QStringLiteral("cd.txt")}
        << QStringList{QStringLiteral("ab.txt"), QStringLiteral("cd.txt")} << QStringLiteral("same")
        << false << false << QStringLiteral("ab.txt>xb.txt copy as; cd.txt>xd.txt copy as");
    QTest::newRow("plain renames in place")
        << QStringLiteral("prefix|1|x")
        << QStringList{QStringLiteral("ab.txt"), QStringLiteral("cd.txt")}
        << QStringList{QStringLiteral("ab.txt"), QStringLiteral("cd.txt")} << QStringLiteral("same")
        << true << false << QStringLiteral("ab.txt>xb.txt rename; cd.txt>xd.txt rename");
    // A name held by a later entry of the run counts as a chain even when files are copied, so no
    // question is planned. Compare "old name not freed by a copy", where the holder comes earlier
    // in the list.
    QTest::newRow("chain in place, copied")
        << seq2 << oneToThree << oneToThree << QStringLiteral("same") << false << false
        << QStringLiteral("1.txt>2.txt copy as, after the file of that name moves; "
                          "2.txt>3.txt copy as, after the file of that name moves; "
                          "3.txt>4.txt copy as");
    QTest::newRow("chain in place")
        << seq2 << oneToThree << oneToThree << QStringLiteral("same") << true << false
        << QStringLiteral("1.txt>2.txt rename, after the file of that name moves; "
                          "2.txt>3.txt rename, after the file of that name moves; "
                          "3.txt>4.txt rename");
    // 2.txt comes first and wants 1.txt, which the second entry still holds, so it waits. By the
    // time 1.txt wants 2.txt, the first entry has left that name, and the second row is a plain
    // rename.
    QTest::newRow("swap in place")
        << QStringLiteral("sequence||1|")
        << QStringList{QStringLiteral("2.txt"), QStringLiteral("1.txt")}
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("2.txt")} << QStringLiteral("same")
        << true << false
        << QStringLiteral(
               "2.txt>1.txt rename, after the file of that name moves; 1.txt>2.txt rename");
    // The first two entries want names held by later ones. The last wants 3.txt, given up by the
    // first, so the circle closes without a third wait.
    QTest::newRow("cycle of three in place")
        << QStringLiteral("sequence||1|")
        << QStringList{QStringLiteral("3.txt"), QStringLiteral("1.txt"), QStringLiteral("2.txt")}
        << oneToThree << QStringLiteral("same") << true << false
        << QStringLiteral("3.txt>1.txt rename, after the file of that name moves; "
                          "1.txt>2.txt rename, after the file of that name moves; "
                          "2.txt>3.txt rename");
    // Leading zeros are stripped, so 01 and 001 both give 1.txt. The first to come gets the name
    // without remark and the conflict is noted on the second. With overwrite set it reads "will
    // replace" instead of "will ask".
    QTest::newRow("two names meet")
        << QStringLiteral("fill-sub|0")
        << QStringList{QStringLiteral("01.txt"), QStringLiteral("001.txt")} << none
        << QStringLiteral("other") << false << true
        << QStringLiteral(
               "01.txt>1.txt copy as; 001.txt>1.txt same new name as another file, will replace");
    // 7.txt has no zero to lose and keeps its name, yet that name still counts as taken by the
    // run, so 07.txt meets it.
    QTest::newRow("a name the run keeps")
        << QStringLiteral("fill-sub|0")
        << QStringList{QStringLiteral("7.txt"), QStringLiteral("07.txt")}
        << QStringList{QStringLiteral("7.txt"), QStringLiteral("07.txt")} << QStringLiteral("same")
        << true << true
        << QStringLiteral(
               "7.txt>7.txt unchanged; 07.txt>7.txt same new name as another file, will replace");
    // Filling up to two digits turns 1 into 01, while the later 01.txt is already long enough and
    // stays. Unlike in a chain, the holder never leaves the name, so the earlier row carries the
    // conflict.
    QTest::newRow("a name a later file keeps")
        << QStringLiteral("fill-add|2|0")
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("01.txt")}
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("01.txt")} << QStringLiteral("same")
        << true << false
        << QStringLiteral(
               "1.txt>01.txt same new name as another file, will ask; 01.txt>01.txt unchanged");
    // 2.txt is in the folder but not selected, so nothing in the run will move it away and the row
    // has to ask.
    QTest::newRow("file outside the run, asked")
        << seq2 << QStringList{QStringLiteral("1.txt")}
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("2.txt")} << QStringLiteral("same")
        << true << false << QStringLiteral("1.txt>2.txt target exists, will ask");
    QTest::newRow("file outside the run, box ticked")
        << seq2 << QStringList{QStringLiteral("1.txt")} << QStringList{QStringLiteral("2.txt")}
        << QStringLiteral("other") << false << true
        << QStringLiteral("1.txt>2.txt target exists, will replace");
    // The folder's set still lists 2.txt when the second row is planned. The plan has to remember
    // that the first entry moved off that name, or this would read as an existing target.
    QTest::newRow("old name freed earlier in place")
        << QStringLiteral("sequence||1|")
        << QStringList{QStringLiteral("2.txt"), QStringLiteral("3.txt")}
        << QStringList{QStringLiteral("2.txt"), QStringLiteral("3.txt")} << QStringLiteral("same")
        << true << false << QStringLiteral("2.txt>1.txt rename; 3.txt>2.txt rename");
    // The same selection as the row above, but copying leaves 2.txt where it is, so the second
    // entry finds its target taken.
    QTest::newRow("old name not freed by a copy")
        << QStringLiteral("sequence||1|")
        << QStringList{QStringLiteral("2.txt"), QStringLiteral("3.txt")}
        << QStringList{QStringLiteral("2.txt"), QStringLiteral("3.txt")} << QStringLiteral("same")
        << false << false
        << QStringLiteral("2.txt>1.txt copy as; 3.txt>2.txt target exists, will ask");
    // Three characters are to be dropped. abcd leaves d and gives xd.txt, but ab has only two
    // before the dot, so there is no new name.
    QTest::newRow("name problem asked and passed over")
        << QStringLiteral("prefix|3|x")
        << QStringList{QStringLiteral("abcd.txt"), QStringLiteral("ab.txt")} << none
        << QStringLiteral("other") << false << false
        << QStringLiteral("abcd.txt>xd.txt copy as; ab.txt> name problem, will ask");
    // The word "ignore" at the end of the mode text turns the question about a name that is too
    // short into a silent skip.
    QTest::newRow("name problem passed over")
        << QStringLiteral("prefix|3|x|ignore") << QStringList{QStringLiteral("ab.txt")} << none
        << QStringLiteral("other") << false << false
        << QStringLiteral("ab.txt> name problem, passed over");
    // Sequential numbering needs a dot in the old name to find the extension; readme has none, so
    // the rule fails and the new name stays empty.
    QTest::newRow("rule failure") << QStringLiteral("sequence|n|1|")
                                  << QStringList{QStringLiteral("readme")} << none
                                  << QStringLiteral("other") << false << false
                                  << QStringLiteral("readme> fails");
    // Dropping x and adding "a/" gives a/b.txt. The slash would make it a path into another
    // folder, so it can't be a file name. The row still shows the name that was built.
    QTest::newRow("invalid new name")
        << QStringLiteral("prefix|1|a/") << QStringList{QStringLiteral("xb.txt")} << none
        << QStringLiteral("other") << false << false
        << QStringLiteral("xb.txt>a/b.txt invalid new name");
    // 255 letters plus "b.txt" make 260 characters, more than the 255 that common file systems
    // allow for one name.
    QTest::newRow("new name too long")
        << QStringLiteral("prefix|1|") + QString(255, QLatin1Char('n'))
        << QStringList{QStringLiteral("xb.txt")} << none << QStringLiteral("other") << false
        << false
        << QStringLiteral("xb.txt>") + QString(255, QLatin1Char('n')) +
               QStringLiteral("b.txt new name too long");
    // 1z has no dot and fails, and this mode ends the run there, so 2.txt gets no new name. The
    // first row is still planned as a chain, because 2.txt is a selected entry that stands later
    // in the list.
    QTest::newRow("a failure ends the run: later rows are not reached")
        << seq2
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("1z"), QStringLiteral("2.txt")}
        << QStringList{QStringLiteral("1.txt"), QStringLiteral("1z"), QStringLiteral("2.txt")}
        << QStringLiteral("same") << true << false
        << QStringLiteral("1.txt>2.txt rename, after the file of that name moves; 1z> fails; "
                          "2.txt> not reached");
    // The counterpart of the row above: in the prefix mode both entries get a bad name and both
    // are reported, with none left as not reached.
    QTest::newRow("a mode that reports failures goes on past them")
        << QStringLiteral("prefix|1|a/")
        << QStringList{QStringLiteral("xb.txt"), QStringLiteral("yc.txt")} << none
        << QStringLiteral("other") << false << false
        << QStringLiteral("xb.txt>a/b.txt invalid new name; yc.txt>a/c.txt invalid new name");
    // Folded, IMG_1.jpg and img_1.jpg are one name. So a.jpg and b.jpg want names that the third
    // and fourth entries still hold and wait for them, while img_3.jpg and img_4.jpg are free.
    QTest::newRow("case-blind: numbering over names that differ only in case")
        << QStringLiteral("sequence|img_|1|")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                       QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")}
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                       QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")}
        << QStringLiteral("same caseless") << true << false
        << QStringLiteral("a.jpg>img_1.jpg rename, after the file of that name moves; "
                          "b.jpg>img_2.jpg rename, after the file of that name moves; "
                          "IMG_1.jpg>img_3.jpg rename; IMG_2.jpg>img_4.jpg rename");
    QTest::newRow("case-sensitive: the same numbering meets nothing")
        << QStringLiteral("sequence|img_|1|")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("IMG_1.jpg")}
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("IMG_1.jpg")}
        << QStringLiteral("same") << true << false
        << QStringLiteral("a.jpg>img_1.jpg rename; IMG_1.jpg>img_2.jpg rename");
    // The mode changes nothing and the other folder is empty, so no file there is in the way. The
    // second entry conflicts with the name the first has just taken, since both fold to img_1.jpg.
    QTest::newRow("case-blind: twins moved into one folder meet")
        << QStringLiteral("prefix|0|")
        << QStringList{QStringLiteral("Img_1.jpg"), QStringLiteral("IMG_1.jpg")} << none
        << QStringLiteral("other caseless") << true << false
        << QStringLiteral(
               "Img_1.jpg>Img_1.jpg rename; IMG_1.jpg>IMG_1.jpg same new name as another file, "
               "will ask");
    // The folder reports A.txt as present, but the file found there is the entry itself. That must
    // not count as an existing target, or a change of case could never be planned without a
    // question.
    QTest::newRow("case-blind: a case-only new name in place is a rename")
        << QStringLiteral("prefix|1|A") << QStringList{QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("a.txt")} << QStringLiteral("same caseless") << true << false
        << QStringLiteral("a.txt>A.txt rename");
    // With copying, A.txt and a.txt are the same file on such a drive, so there is nothing to copy
    // and the row is unchanged rather than a conflict.
    QTest::newRow("case-blind: a case-only copy in place is the file's own")
        << QStringLiteral("prefix|1|A") << QStringList{QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("a.txt")} << QStringLiteral("same caseless") << false << false
        << QStringLiteral("a.txt>A.txt unchanged");
    QTest::newRow("case-sensitive: a case-only new name is a rename")
        << QStringLiteral("prefix|1|A") << QStringList{QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("a.txt")} << QStringLiteral("same") << true << false
        << QStringLiteral("a.txt>A.txt rename");
    // The new name 1.txt folds to the same key as 1.TXT, held by the later entry, so the first row
    // waits. The second keeps its own extension as written and gets 2.TXT, whose key the first
    // entry has given up.
    QTest::newRow("case-blind: a swap that differs only in case")
        << QStringLiteral("sequence||1|")
        << QStringList{QStringLiteral("2.txt"), QStringLiteral("1.TXT")}
        << QStringList{QStringLiteral("1.TXT"), QStringLiteral("2.txt")}
        << QStringLiteral("same caseless") << true << false
        << QStringLiteral(
               "2.txt>1.txt rename, after the file of that name moves; 1.TXT>2.TXT rename");
    QTest::newRow("case-blind: a target outside the run in other case")
        << seq2 << QStringList{QStringLiteral("a.txt")} << QStringList{QStringLiteral("2.TXT")}
        << QStringLiteral("other caseless") << false << false
        << QStringLiteral("a.txt>2.txt target exists, will ask");
    // The new name is a:b.txt, and Windows doesn't allow a colon within a file name.
    QTest::newRow("case-blind: a character the drive refuses")
        << QStringLiteral("prefix|1|a:") << QStringList{QStringLiteral("xb.txt")} << none
        << QStringLiteral("other caseless") << false << false
        << QStringLiteral("xb.txt>a:b.txt invalid new name");
    // The dot is the last character, so the numbering finds an empty extension and builds "n1."
    // without failing. The name is then refused for its trailing dot, which Windows doesn't keep.
    QTest::newRow("case-blind: a trailing dot the drive refuses")
        << QStringLiteral("sequence|n|1|") << QStringList{QStringLiteral("a.")} << none
        << QStringLiteral("other caseless") << false << false
        << QStringLiteral("a.>n1. invalid new name");
    // An unchanged name counts as "unchanged" only when source and target folder are the same.
    // Here the file still has to be copied.
    QTest::newRow("same name in another folder is a copy")
        << QStringLiteral("prefix|0|") << QStringList{QStringLiteral("a.txt")} << none
        << QStringLiteral("other") << false << false << QStringLiteral("a.txt>a.txt copy as");
    QTest::newRow("same name in another folder, moved")
        << QStringLiteral("prefix|0|") << QStringList{QStringLiteral("a.txt")} << none
        << QStringLiteral("other") << true << false << QStringLiteral("a.txt>a.txt rename");
}

void TestRunPlan::plansEveryEntryAsTheRunWill()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, inTarget);
    QFETCH(QString, folders);
    QFETCH(bool, deleteSource);
    QFETCH(bool, overwrite);
    QFETCH(QString, expected);

    RunRequest request;
    std::vector<std::string> names;
    for (const auto& name : selected)
        names.push_back(name.toStdString());
    request.selectAll(std::move(names));
    request.deleteSource = deleteSource;
    request.overwrite = overwrite;
    PlanFolders folder;
    // Whether the run is in place is a flag of its own, not worked out from paths. "same caseless"
    // sets it and also brings in the folding below; "other caseless" brings in only the folding.
    folder.sameDirectory = folders.startsWith(QLatin1String("same"));
    // Has to be set before the names are stored below, because both storing and looking up go
    // through this key. Otherwise IMG_1.jpg would be kept unfolded and a lookup of img_1.jpg would
    // miss it.
    if (folders.endsWith(QLatin1String("caseless")))
        folder.targetNames = NameKeys(&asciiLowerCase);
    std::set<std::string> existing;
    for (const auto& name : inTarget)
        existing.insert(folder.targetNames.key(name.toStdString()));
    // Captures the set and the folder by reference; both live until the end of this function,
    // longer than the call to planRun.
    folder.targetHas = [&](const std::string& name) {
        return existing.count(folder.targetNames.key(name)) > 0;
    };

    const auto naming = modeFromText(mode.toStdString());
    const RunPlan plan = planRun(*naming, request, folder);
    // Checked first, so that a mode refused for its fields shows its message instead of a puzzling
    // difference between the expected text and an empty plan.
    QVERIFY2(plan.fieldProblem.empty(), plan.fieldProblem.c_str());
    QCOMPARE(describe(plan), expected);
}

// One bad field per row. The messages are compared letter for letter, spelling included, so a
// change of wording in the modes has to be made here too.
void TestRunPlan::fieldsThatStopTheRunStopThePlan_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("problem");
    QTest::newRow("final length below 1")
        << QStringLiteral("fill-add|0|0") << QStringLiteral("File lenght can not be less then 1.");
    QTest::newRow("no fill character")
        << QStringLiteral("fill-sub|") << QStringLiteral("Fill character cannot be null.");
    QTest::newRow("no start") << QStringLiteral("sequence|n||")
                              << QStringLiteral("Sequential start cannot be null.");
    // The others have a message of their own. Here the text of the failed number conversion itself
    // becomes the field problem.
    QTest::newRow("length that is no number")
        << QStringLiteral("fill-add|x|0") << QStringLiteral("Type mismatch");
}

void TestRunPlan::fieldsThatStopTheRunStopThePlan()
{
    QFETCH(QString, mode);
    QFETCH(QString, problem);

    RunRequest request;
    request.selectAll({"1.txt"});
    const auto naming = modeFromText(mode.toStdString());
    const RunPlan plan = planRun(*naming, request, {});
    QCOMPARE(QString::fromStdString(plan.fieldProblem), problem);
    QVERIFY(plan.rows.empty());
    // A plan without rows still counts as having problems when a field stopped it, and its summary
    // is then the message alone, without counts.
    QVERIFY(plan.hasProblems());
    QCOMPARE(QString::fromStdString(plan.summary()), problem);
}

void TestRunPlan::summaryCountsRenamesUnchangedAndConflicts()
{
    RunRequest request;
    // With leading zeros stripped, 7 and 8 stay, 07 and 08 run into them, and 009 becomes 9.txt,
    // which no entry of the run holds.
    request.selectAll({"7.txt", "07.txt", "8.txt", "08.txt", "009.txt"});
    request.deleteSource = true;
    PlanFolders folders;
    folders.sameDirectory = true;
    // Says that each name is taken, the entries' own included. The two unchanged rows show that a
    // file isn't reported as being in its own way.
    folders.targetHas = [](const std::string&) { return true; };
    const auto naming = makeCharacterFillSubtraction("0");
    const RunPlan plan = planRun(*naming, request, folders);

    QCOMPARE(plan.count(PlanStatus::Unchanged), 2);
    QCOMPARE(plan.count(PlanStatus::SameNewNameAsk), 2);
    QCOMPARE(plan.count(PlanStatus::TargetExistsAsk), 1);
    // Both kinds of question go into one number, 2 for the same new name plus 1 for the existing
    // target, which leaves 0 to rename out of five entries.
    QCOMPARE(plan.summary(), std::string("0 to rename, 2 unchanged, 3 will ask"));
    QVERIFY(plan.hasProblems());
}

void TestRunPlan::summarySeparatesAskingFailingAndNotReached_data()
{
    QTest::addColumn<bool>("deleteSource");
    QTest::addColumn<QString>("expected");
    QTest::newRow("copy") << false
                          << QStringLiteral("1 to copy, 0 unchanged, 1 will ask, 1 will fail, "
                                            "2 not reached");
    QTest::newRow("move") << true
                          << QStringLiteral("1 to rename, 0 unchanged, 1 will ask, 1 will fail, "
                                            "2 not reached");
}

void TestRunPlan::summarySeparatesAskingFailingAndNotReached()
{
    QFETCH(bool, deleteSource);
    QFETCH(QString, expected);
    RunRequest request;
    // One entry for each outcome, numbered from 1: a.txt gets 1.txt, b.txt finds 2.txt taken, c
    // has no dot and fails, and d.txt and e.txt come after the end of the run.
    request.selectAll({"a.txt", "b.txt", "c", "d.txt", "e.txt"});
    request.deleteSource = deleteSource;
    PlanFolders folders;
    folders.targetHas = [](const std::string& name) { return name == "2.txt"; };
    const auto naming = makeSequentialNumbering("", "1", "");
    const RunPlan plan = planRun(*naming, request, folders);

    QCOMPARE(plan.transfer, deleteSource ? Transfer::Move : Transfer::Copy);
    QCOMPARE(QString::fromStdString(plan.summary()), expected);
    // Entries not reached count as problems as well: 1 asking, 1 failing and 2 not reached.
    QCOMPARE(plan.problemCount(), 4);
}

void TestRunPlan::aFolderAtTheNewNameFailsRatherThanAsks_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    // Sequential numbering ends the run at a failure; the prefix mode goes on after it.
    QTest::newRow("a failure ends the run")
        << QStringLiteral("sequence||1|")
        << QStringLiteral("a.txt>1.txt fails; b.txt> not reached; c.txt> not reached");
    // With nothing dropped and 1 put in front, the three targets are a free name, a folder and an
    // ordinary file, so one table row shows all three outcomes side by side.
    QTest::newRow("a mode that goes on")
        << QStringLiteral("prefix|0|1")
        << QStringLiteral(
               "a.txt>1a.txt copy as; b.txt>1b.txt fails; c.txt>1c.txt target exists, will ask");
}

void TestRunPlan::aFolderAtTheNewNameFailsRatherThanAsks()
{
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    RunRequest request;
    // Needed for the last check, where the failure's detail names the full path, such as
    // /t/1b.txt.
    request.targetDirectory = "/t";
    request.selectAll({"a.txt", "b.txt", "c.txt"});
    PlanFolders folders;
    const std::set<std::string> folderNames{"1.txt", "1b.txt"};
    // Reports a folder as present too, since it does occupy the name. Only targetIsFolder tells it
    // apart from a file that could be replaced after a question.
    folders.targetHas = [&](const std::string& name) {
        return folderNames.count(name) > 0 || name == "1c.txt";
    };
    folders.targetIsFolder = [&](const std::string& name) { return folderNames.count(name) > 0; };
    const RunPlan plan = planRun(*modeFromText(mode.toStdString()), request, folders);
    QCOMPARE(describe(plan), expected);
    const auto failed = std::find_if(plan.rows.begin(), plan.rows.end(), [](const PlanRow& row) {
        return row.status == PlanStatus::Failure;
    });
    // Guards the next line, which would otherwise read through the end iterator if no row had
    // failed.
    QVERIFY(failed != plan.rows.end());
    QCOMPARE(failed->detail, FileError::isDirectory("/t/" + failed->newName).fullText());
}

namespace {

// "1.txt" to "<count>.txt", all of them in the one folder of the run.
struct NumberedFolder {
    // The lambda set here keeps a pointer to this object, so a NumberedFolder must stay where it
    // was built. A copy's targetHas would go on reading the set of the original.
    explicit NumberedFolder(std::size_t count)
    {
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= count; ++i)
            names.push_back(std::to_string(i) + ".txt");
        // Filled before the next line moves the names away.
        held.insert(names.begin(), names.end());
        request.selectAll(std::move(names));
        request.deleteSource = true;
        folders.sameDirectory = true;
        folders.targetHas = [this](const std::string& name) { return held.count(name) > 0; };
    }
    RunRequest request;
    PlanFolders folders;
    std::set<std::string> held;
};

} // namespace

void TestRunPlan::batchesHandOnEveryRowInOrder()
{
    // More rows than the first batch and one full batch after it, so that a third, short
    // one follows; each entry takes the next one's name, so every row but the last is a
    // chain that looks one entry ahead, also across the ends of batches.
    const std::size_t count = 4096 + 65536 + 100;
    // 69732 entries. With numbering from 2 the last one becomes 69733.txt, which the folder
    // doesn't hold.
    NumberedFolder folder(count);
    const auto naming = modeFromText("sequence||2|");
    std::vector<PlanBatch> batches;
    // Each batch comes by value and is moved into the vector, so its rows can still be examined
    // after planning has ended.
    const bool ended =
        planRunInBatches(*naming, folder.request, folder.folders,
                         [&](PlanBatch batch) { batches.push_back(std::move(batch)); });
    QVERIFY(ended);
    QCOMPARE(batches.size(), std::size_t(3));
    QCOMPARE(batches.front().rows.size(), std::size_t(4096));
    std::size_t next = 0;
    PlanRows all;
    for (const PlanBatch& batch : batches) {
        // rowCount is the total of the whole plan and is already right in the first batch; first
        // is the index at which the batch's rows begin, here 0, 4096 and 69632.
        QCOMPARE(batch.rowCount, count);
        QCOMPARE(batch.first, next);
        QVERIFY(batch.fieldProblem.empty());
        // Comparing addresses works because the loop takes the batches by reference; a copy would
        // never equal the last element.
        QCOMPARE(batch.last, &batch == &batches.back());
        next += batch.rows.size();
        all.append(batch.rows);
    }
    QCOMPARE(next, count);
    for (std::size_t i = 0; i < count; ++i) {
        // Row i is the file numbered i + 1 and gets the number i + 2. Row 0 turns 1.txt into
        // 2.txt, and only the last row finds its target free.
        const PlanStatus expected = i + 1 < count ? PlanStatus::Chain : PlanStatus::Rename;
        // A plain test in place of QCOMPARE, so that the text naming the row is built only when
        // one of the many rows differs.
        if (all.status(i) != expected || all.newName(i) != std::to_string(i + 2) + ".txt")
            QFAIL(qPrintable(
                QStringLiteral("row %1: %2 %3")
                    .arg(i)
                    .arg(QString::fromUtf8(all.newName(i).data(), qsizetype(all.newName(i).size())))
                    .arg(QString::fromUtf8(statusText(all.status(i), Transfer::Move)))));
    }
    QCOMPARE(all.tally().count(PlanStatus::Chain), int(count - 1));
    // The whole plan says the same, row by row.
    const RunPlan whole = planRun(*naming, folder.request, folder.folders);
    QCOMPARE(whole.rows.size(), count);
    // Row 69730 holds 69731.txt, the last entry that has to wait for another.
    QCOMPARE(whole.rows[count - 2].oldName, std::to_string(count - 1) + ".txt");
    QCOMPARE(whole.rows[count - 2].status, PlanStatus::Chain);
    QCOMPARE(whole.summary(), all.tally().summary(Transfer::Move));
}

void TestRunPlan::aStoppedPlanHandsOnNoLastBatch()
{
    // Three times the size of the first batch, so there is plenty left to plan when the stop
    // comes.
    NumberedFolder folder(3 * 4096);
    const auto naming = modeFromText("sequence||2|");
    std::stop_source stop;
    std::vector<PlanBatch> batches;
    const bool ended = planRunInBatches(
        *naming, folder.request, folder.folders,
        [&](PlanBatch batch) {
            // A newer plan is asked for as soon as the first rows are out.
            stop.request_stop();
            batches.push_back(std::move(batch));
        },
        stop.get_token());
    QVERIFY(!ended);
    // The batch being handed over when the stop was asked for is the only one. It isn't marked as
    // last, so a receiver can tell that the rows it has are not the whole plan.
    QCOMPARE(batches.size(), std::size_t(1));
    QVERIFY(!batches.front().last);
    // The token is already stopped before this call. planRun has no return value to spare for
    // that, so it marks the plan itself as abandoned.
    const RunPlan abandoned = planRun(*naming, folder.request, folder.folders, stop.get_token());
    QVERIFY(abandoned.abandoned);
}

void TestRunPlan::fieldsThatStopThePlanAreOneBatchWithoutRows()
{
    RunRequest request;
    request.selectAll({"1.txt", "2.txt"});
    std::vector<PlanBatch> batches;
    // A field problem counts as an ended plan, so the result is true; false is what a stopped plan
    // gives.
    QVERIFY(planRunInBatches(*modeFromText("sequence|n||"), request, {},
                             [&](PlanBatch batch) { batches.push_back(std::move(batch)); }));
    QCOMPARE(batches.size(), std::size_t(1));
    QCOMPARE(batches[0].fieldProblem, std::string("Sequential start cannot be null."));
    // Zero although two files are selected, since the plan was refused before it had rows. The
    // batch is still marked as last, so a receiver waiting for the end gets it.
    QCOMPARE(batches[0].rowCount, std::size_t(0));
    QVERIFY(batches[0].rows.empty());
    QVERIFY(batches[0].last);
}

// The tests need no application object. The moc file is included below because a class with
// Q_OBJECT is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(TestRunPlan)
#include "test_run_plan.moc"

// The small forms a plan of a million entries is kept in: the rows (new names in one
// buffer, a byte of status, messages by number), the table of names the planner looks
// names up in and the index of the selection. Each must give back exactly what was put in.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include "convert/name_list.h"
#include "convert/name_table.h"
#include "convert/plan_rows.h"
#include "convert/selection_index.h"

using namespace varnholt;

// PlanStatus and Transfer are columns of the tables below, and Qt stores such values in a
// QVariant, which takes a registered type.
Q_DECLARE_METATYPE(varnholt::PlanStatus)
Q_DECLARE_METATYPE(varnholt::Transfer)

class TestPlanRows : public QObject {
    Q_OBJECT

private slots:
    void rowsGiveBackWhatWasAdded();
    void appendedRowsKeepTheirNamesAndMessages();
    void messagesMayFirstComeLate();
    void tallyCountsEveryStatus_data();
    void tallyCountsEveryStatus();
    void statusSaysWhetherTheFileIsCopiedOrRenamed_data();
    void statusSaysWhetherTheFileIsCopiedOrRenamed();
    void nameTableKeepsTheFirstNumberOfAName();
    void nameTableFindsEveryNameAfterGrowing();
    void selectionIndexFindsTheFirstEntryOfAName();
    void selectionIndexComparesAsTheFolderDoes();
    void aRequestSharingTheListGivesTheSelectedNames();
};

void TestPlanRows::rowsGiveBackWhatWasAdded()
{
    // The four rows mix a name without a message, neither of the two, and both, so that a row
    // lacking one part stands between rows that have it.
    PlanRows rows;
    rows.add(PlanStatus::Rename, "a.txt", {});
    rows.add(PlanStatus::NotReached, {}, {});
    // The byte 0xff occurs in no valid UTF-8. Names are bytes to the rows, so it must come back
    // unchanged in both the name and the message.
    rows.add(PlanStatus::SameNewNameAsk, "b\xff.txt", "Two files, one name: b\xff.txt");
    // The line break inside the message is part of it and must not be taken for the end of an
    // entry.
    rows.add(PlanStatus::Unchanged, "c.txt", "only case\r\ndiffers");
    QCOMPARE(rows.size(), std::size_t(4));
    QCOMPARE(rows.newName(0), std::string_view("a.txt"));
    QCOMPARE(rows.detail(0), std::string_view());
    QCOMPARE(rows.status(1), PlanStatus::NotReached);
    // An empty name in the middle must not shift the ones after it in the shared buffer, which the
    // next check shows with row 2.
    QVERIFY(rows.newName(1).empty());
    QCOMPARE(rows.newName(2), std::string_view("b\xff.txt"));
    QCOMPARE(rows.detail(2), std::string_view("Two files, one name: b\xff.txt"));
    QCOMPARE(rows.status(3), PlanStatus::Unchanged);
    QCOMPARE(rows.detail(3), std::string_view("only case\r\ndiffers"));
}

void TestPlanRows::appendedRowsKeepTheirNamesAndMessages()
{
    // Messages are kept by number, and the two batches meet theirs in a different order. If
    // numbers are given as messages first appear, "modified date" is the second of this batch and
    // the first of the other, so append has to translate them; copied as they are, row 2 would
    // read "date taken".
    PlanRows first;
    first.add(PlanStatus::Rename, "1.txt", "date taken");
    first.add(PlanStatus::Rename, "2.txt", "modified date");
    PlanRows second;
    // The same message as a row of the first, and one of its own, in another order.
    second.add(PlanStatus::Rename, "3.txt", "modified date");
    // The failure has no new name and a message the first batch lacks, so append must add an entry
    // as well as reuse existing ones.
    second.add(PlanStatus::Failure, {}, "Overflow");
    second.add(PlanStatus::Rename, "4.txt", "date taken");
    first.append(second);
    const std::vector<std::string> names{"1.txt", "2.txt", "3.txt", "", "4.txt"};
    const std::vector<std::string> details{"date taken", "modified date", "modified date",
                                           "Overflow", "date taken"};
    QCOMPARE(first.size(), names.size());
    // Comparing by index checks the order too: the appended rows follow the first two in the order
    // they were added.
    for (std::size_t i = 0; i < names.size(); ++i) {
        QCOMPARE(std::string(first.newName(i)), names[i]);
        QCOMPARE(std::string(first.detail(i)), details[i]);
    }
    QCOMPARE(first.status(3), PlanStatus::Failure);
    // The tally covers both batches: two renames from each make 4, and the failure makes the fifth
    // row.
    QCOMPARE(first.tally().count(PlanStatus::Rename), 4);
    QCOMPARE(first.tally().count(PlanStatus::Failure), 1);
}

void TestPlanRows::messagesMayFirstComeLate()
{
    // Rows without messages keep none, also where a later row or batch brings the first.
    PlanRows rows;
    rows.add(PlanStatus::Rename, "1.txt", {});
    PlanRows plain;
    plain.add(PlanStatus::Rename, "2.txt", {});
    // Neither side has a message yet, so this append must work without any to translate.
    rows.append(plain);
    // The first message arrives at row 2. Rows 0 and 1 were added before it and must still read as
    // empty, not as "Overflow".
    rows.add(PlanStatus::Failure, {}, "Overflow");
    PlanRows told;
    told.add(PlanStatus::Rename, "4.txt", {});
    told.add(PlanStatus::NameProblemTold, {}, "No date");
    // The first row of this batch has no message although its batch has one. It must stay without,
    // and "No date" must not be mixed up with the "Overflow" already here.
    rows.append(told);
    // Now a batch without messages joins rows that have some. Its row needs a place among the
    // messages too, or the details would be one entry short for the last row.
    rows.append(plain);
    PlanRows fromTheStart;
    // Appending to empty rows must bring the messages along as well.
    fromTheStart.append(told);
    const std::vector<std::string> details{"", "", "Overflow", "", "No date", ""};
    QCOMPARE(rows.size(), details.size());
    for (std::size_t i = 0; i < details.size(); ++i)
        QCOMPARE(std::string(rows.detail(i)), details[i]);
    QCOMPARE(std::string(fromTheStart.detail(0)), std::string());
    QCOMPARE(std::string(fromTheStart.detail(1)), std::string("No date"));
    // The other extreme: the very first row has a message, with no earlier rows to fill in.
    PlanRows firstRow;
    firstRow.add(PlanStatus::Failure, {}, "Overflow");
    QCOMPARE(std::string(firstRow.detail(0)), std::string("Overflow"));
}

void TestPlanRows::tallyCountsEveryStatus_data()
{
    QTest::addColumn<Transfer>("transfer");
    QTest::addColumn<QString>("expected");
    // Every file that gets its new name, a replace and a chain among them, is counted as
    // the run transfers it.
    QTest::newRow("copy") << Transfer::Copy
                          << QStringLiteral("3 to copy, 2 unchanged, 1 will ask, 1 will fail, "
                                            "1 with a name problem, 2 not reached");
    // The ten rows are the same as for the copy; the verb for files that get their new name is
    // what changes.
    QTest::newRow("move") << Transfer::Move
                          << QStringLiteral("3 to rename, 2 unchanged, 1 will ask, 1 will fail, "
                                            "1 with a name problem, 2 not reached");
}

void TestPlanRows::tallyCountsEveryStatus()
{
    QFETCH(Transfer, transfer);
    QFETCH(QString, expected);
    PlanRows rows;
    // Rename, Chain and TargetExistsReplace give the 3 transferred files, and Unchanged and
    // NameProblemPass the 2 unchanged ones. TargetExistsAsk will ask, InvalidName will fail,
    // NameProblemTold is the name problem, and NotReached is added twice. The groups sum to 3 + 2
    // + 1 + 1 + 1 + 2 = 10, so no row is dropped or counted twice in the summary.
    for (const PlanStatus status :
         {PlanStatus::Rename, PlanStatus::Chain, PlanStatus::TargetExistsReplace,
          PlanStatus::Unchanged, PlanStatus::NameProblemPass, PlanStatus::TargetExistsAsk,
          PlanStatus::InvalidName, PlanStatus::NameProblemTold, PlanStatus::NotReached,
          PlanStatus::NotReached})
        rows.add(status, "x", {});
    QCOMPARE(rows.tally().rows(), 10);
    QCOMPARE(rows.tally().problemCount(), 5);
    QCOMPARE(QString::fromStdString(rows.tally().summary(transfer)), expected);
}

void TestPlanRows::statusSaysWhetherTheFileIsCopiedOrRenamed_data()
{
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<Transfer>("transfer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("copied") << PlanStatus::Rename << Transfer::Copy << QStringLiteral("copy as");
    QTest::newRow("moved") << PlanStatus::Rename << Transfer::Move << QStringLiteral("rename");
    QTest::newRow("copied after a file of the run moves away")
        << PlanStatus::Chain << Transfer::Copy
        << QStringLiteral("copy as, after the file of that name moves");
    QTest::newRow("moved after a file of the run moves away")
        << PlanStatus::Chain << Transfer::Move
        << QStringLiteral("rename, after the file of that name moves");
    // The other statuses say no more than they did; a copy and a move read the same.
    for (const Transfer transfer : {Transfer::Copy, Transfer::Move}) {
        // The word goes into the row's name, so that a failure tells which of the two transfers it
        // belongs to; addRow formats like printf, which newRow does not.
        const char* const run = transfer == Transfer::Copy ? "copy" : "move";
        QTest::addRow("unchanged, %s", run)
            << PlanStatus::Unchanged << transfer << QStringLiteral("unchanged");
        QTest::addRow("replace, %s", run) << PlanStatus::TargetExistsReplace << transfer
                                          << QStringLiteral("target exists, will replace");
        QTest::addRow("not reached, %s", run)
            << PlanStatus::NotReached << transfer << QStringLiteral("not reached");
    }
}

void TestPlanRows::statusSaysWhetherTheFileIsCopiedOrRenamed()
{
    QFETCH(PlanStatus, status);
    QFETCH(Transfer, transfer);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromUtf8(statusText(status, transfer)), expected);
}

void TestPlanRows::nameTableKeepsTheFirstNumberOfAName()
{
    // Four inserts leave three names: the second "a.txt" does not replace the number 3, "A.txt"
    // counts as another name, and the empty name is a key like the rest.
    NameTable table;
    table.insert("a.txt", 3);
    table.insert("A.txt", 4);
    table.insert("a.txt", 5);
    table.insert("", 6);
    QCOMPARE(table.size(), std::size_t(3));
    // find gives a pointer that is null for a missing name. QVERIFY leaves the test in that case,
    // before the next line would read through it.
    QVERIFY(table.find("a.txt"));
    QCOMPARE(*table.find("a.txt"), 3u);
    QCOMPARE(*table.find("A.txt"), 4u);
    QCOMPARE(*table.find(""), 6u);
    // One character less and one more than a stored name: a match needs the same length, not just
    // a common beginning.
    QVERIFY(!table.contains("a.tx"));
    QVERIFY(!table.contains("a.txt "));
}

void TestPlanRows::nameTableFindsEveryNameAfterGrowing()
{
    // Started small, the table grows many times over; no name may get lost on the way.
    NameTable table(4);
    // The numbers run from 0 to 99999, so IMG_100000.jpg is the nearest name that was not put in.
    constexpr std::uint32_t count = 100000;
    for (std::uint32_t i = 0; i < count; ++i)
        table.insert("IMG_" + std::to_string(i) + ".jpg", i);
    QCOMPARE(table.size(), std::size_t(count));
    // The lookups wait until all names are in. Checking each right after its insert would miss a
    // name that a later growth loses.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t* number = table.find("IMG_" + std::to_string(i) + ".jpg");
        if (!number || *number != i)
            QFAIL(qPrintable(QStringLiteral("IMG_%1.jpg lost").arg(i)));
    }
    QVERIFY(!table.contains("IMG_100000.jpg"));
}

void TestPlanRows::selectionIndexFindsTheFirstEntryOfAName()
{
    // Places 0 to 49999 hold different names, and place 50000 holds "7.txt" a second time.
    std::vector<std::string> names;
    for (int i = 0; i < 50000; ++i)
        names.push_back(std::to_string(i) + ".txt");
    names.push_back("7.txt");
    RunRequest request;
    request.selectAll(names);
    const SelectionIndex index(request, NameKeys());
    // The message is put together when a name is missing, not for each of the 50000 lookups.
    for (std::size_t i = 0; i < 50000; ++i) {
        const auto found = index.find(names[i]);
        if (!found || *found != i)
            QFAIL(qPrintable(QStringLiteral("%1 not found at its place").arg(i)));
    }
    // "7.txt" stands at places 7 and 50000, and the first one counts.
    QCOMPARE(index.find("7.txt"), std::optional<std::size_t>(7));
    // There is an entry at place 50000, but its name is "7.txt"; the index must go by names, not
    // by places.
    QCOMPARE(index.find("50000.txt"), std::nullopt);
    QCOMPARE(index.find(""), std::nullopt);
    // An index over an empty selection must answer a lookup too, with nothing found.
    QCOMPARE(SelectionIndex(RunRequest(), NameKeys()).find("a"), std::nullopt);
}

// A request that shares the whole list's names gives the selected ones by their places in
// the list, and the index finds them by their places in the selection.
void TestPlanRows::aRequestSharingTheListGivesTheSelectedNames()
{
    auto list = std::make_shared<NameList>();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        list->push_back(name);
    RunRequest request;
    // The numbers are places in the list counted from 0, so the selection is b.txt and d.txt.
    request.selectFromList(list, {1, 3});
    // listSize is the length of the whole list, 4, and not that of the selection, which the next
    // line checks to be 2.
    QCOMPARE(request.listSize, 4);
    QCOMPARE(request.selectedCount(), 2);
    QCOMPARE(request.selectedName(0), std::string_view("b.txt"));
    QCOMPARE(request.selectedName(1), std::string_view("d.txt"));
    const SelectionIndex index(request, NameKeys());
    // d.txt is at place 3 of the list but at place 1 of the selection, and the index answers with
    // the latter.
    QCOMPARE(index.find("d.txt"), std::optional<std::size_t>(1));
    // a.txt is in the shared list but not selected, so building the index from the list instead of
    // the selection would fail here.
    QCOMPARE(index.find("a.txt"), std::nullopt);

    // The same selection made one file at a time, with each name handed over beside its place and
    // no list set.
    RunRequest picked;
    picked.select(1, "b.txt");
    picked.select(3, "d.txt");
    QCOMPARE(picked.selectedName(1), std::string_view("d.txt"));
    // The outer parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    QCOMPARE(picked.selectedIndices, (std::vector<int>{1, 3}));
}

void TestPlanRows::selectionIndexComparesAsTheFolderDoes()
{
    const std::vector<std::string> names{"IMG_1.JPG", "b.txt", "img_1.jpg"};
    // NameKeys takes a function from a name to the key it is compared by. This one lowers A to Z
    // and leaves other bytes alone, so "IMG_1.JPG" and "img_1.jpg" get the same key; without a
    // function, names compare exactly.
    const NameKeys caseless([](std::string_view name) {
        std::string folded(name);
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return folded;
    });
    RunRequest request;
    request.selectAll(names);
    const SelectionIndex index(request, caseless);
    // The third entry has exactly this name, yet the first has the same key and comes earlier, so
    // the answer is 0.
    QCOMPARE(index.find("img_1.jpg"), std::optional<std::size_t>(0));
    // keyOf gives the folded key, not the name as it stands in the selection.
    QCOMPARE(index.keyOf(0), std::string_view("img_1.jpg"));
    QCOMPARE(index.find("b.txt"), std::optional<std::size_t>(1));
    // The same request with exact keys leads to entry 2, so the folding belongs to the index and
    // leaves the request's names as they were.
    const SelectionIndex exact(request, NameKeys());
    QCOMPARE(exact.find("img_1.jpg"), std::optional<std::size_t>(2));
    QCOMPARE(exact.find("Img_1.jpg"), std::nullopt);
}

QTEST_APPLESS_MAIN(TestPlanRows)
#include "test_plan_rows.moc"

// The preview's table keeps a plan's rows in a compact form and takes them in batches. Each
// row must show what a row of the plan says: the names, the status in words, the message as
// a tip and for assistive technology, the colour and the icon; rows that are not planned yet
// show their old names alone, and batches fill them in, in order, within one plan only.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "app/preview_model.h"

using namespace varnholt;

// Feeds a PreviewModel hand-built batches, with no window shown, and reads the result back through
// data(), the row counts and its signals. requestOf and batchOf build the two arguments of
// showBatch, while cellText and markOf turn the returned variants into values that can be
// compared. One table-driven test covers how a planned row looks, and the other tests cover how
// batches build up, replace or fail to enter the table. The request object passed along with a
// batch says which plan it belongs to, so a test that sends several batches of one plan must keep
// the same pointer and pass it again.
Q_DECLARE_METATYPE(varnholt::PlanStatus)
Q_DECLARE_METATYPE(varnholt::Transfer)

namespace {

// The icon expected in the status cell. It goes through the test table as an int because it has no
// metatype declaration, so a failure prints 0 for None, 1 for Note and 2 for Problem.
enum class Mark { None, Note, Problem };

// QIcon has no equality operator, so icons are compared by the pixels they draw at one fixed size.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Recognises an icon by drawing the current style's own icons and comparing images, so it relies
// on the style drawing the warning and the information icon differently. The warning is tried
// first: were the two alike, a note would be read as Problem.
Mark markOf(const QVariant& decoration)
{
    if (!decoration.isValid())
        return Mark::None;
    const QImage shown = imageOf(qvariant_cast<QIcon>(decoration));
    if (shown == imageOf(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)))
        return Mark::Problem;
    if (shown == imageOf(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)))
        return Mark::Note;
    // An icon that is neither of the two reads as None, the same as no decoration.
    return Mark::None;
}

// A copy run unless told: "Delete source file after copy" starts unticked.
std::shared_ptr<const RunRequest> requestOf(std::vector<std::string> names,
                                            Transfer transfer = Transfer::Copy)
{
    // Each call makes a new object, so two calls with equal names still give two different plans
    // to the model.
    auto request = std::make_shared<RunRequest>();
    request->selectAll(std::move(names));
    // This flag is all that tells the request whether it moves or copies; the model's transfer(),
    // and with it "rename" or "copy as", is expected to follow from it.
    request->deleteSource = transfer == Transfer::Move;
    return request;
}

// rowCount is the size of the whole plan, not of this batch, and first is the zero-based index of
// the batch's first row. For example, rowCount 5 and first 2 with two rows fills rows 2 and 3 of
// five.
PlanBatch batchOf(std::size_t rowCount, std::size_t first, PlanRows rows, bool last)
{
    PlanBatch batch;
    batch.rowCount = rowCount;
    batch.first = first;
    batch.rows = std::move(rows);
    batch.last = last;
    return batch;
}

// An invalid variant also becomes an empty string here, so tests that must tell "no value" from
// "empty text" call data() themselves and check isValid().
QString cellText(const PreviewModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

} // namespace

// Every test slot builds its own model, so no rows or signals carry over from one test to the
// next.
class PreviewRowsTest : public QObject {
    Q_OBJECT

private slots:
    void rowShowsWhatThePlanSays_data();
    void rowShowsWhatThePlanSays();
    void rowsNotPlannedYetShowTheirOldNamesAlone();
    void batchesFillTheRowsInOrderInPlace();
    void batchesOfAnotherPlanAreNotMixedIn();
    void aPlanOfOtherSizeResetsTheTable();
};

void PreviewRowsTest::rowShowsWhatThePlanSays_data()
{
    // The values streamed into each row below must follow this order and these exact types, and
    // the QFETCH names must match the column names.
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<Transfer>("transfer");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("mark");
    // Whether the row has a text colour of its own. In this table that goes together with
    // Mark::Problem; a note has an icon but no colour.
    QTest::addColumn<bool>("red");

    // A null QString compares equal to what toString() gives for an invalid variant, so it can
    // stand for "no message" and "no tip" alike.
    const QString none;
    // A file that gets its new name says whether it is copied or moved (renamed).
    QTest::newRow("plain copy") << PlanStatus::Rename << Transfer::Copy << QStringLiteral("n.txt")
                                << none << QStringLiteral("copy as") << none << int(Mark::None)
                                << false;
    QTest::newRow("plain rename") << PlanStatus::Rename << Transfer::Move << QStringLiteral("n.txt")
                                  << none << QStringLiteral("rename") << none << int(Mark::None)
                                  << false;
    // For a file that gets its name, the message follows the status after a colon and is also the
    // whole tip.
    QTest::newRow("copy with what its name came from")
        << PlanStatus::Rename << Transfer::Copy << QStringLiteral("2019.txt")
        << QStringLiteral("modified date, no date taken")
        << QStringLiteral("copy as: modified date, no date taken")
        << QStringLiteral("modified date, no date taken") << int(Mark::None) << false;
    QTest::newRow("rename with what its name came from")
        << PlanStatus::Rename << Transfer::Move << QStringLiteral("2019.txt")
        << QStringLiteral("modified date, no date taken")
        << QStringLiteral("rename: modified date, no date taken")
        << QStringLiteral("modified date, no date taken") << int(Mark::None) << false;
    // CR LF counts as one break: it becomes a single space in the cell, which stays on one line,
    // and a single line feed in the tip.
    QTest::newRow("unchanged in case only")
        << PlanStatus::Unchanged << Transfer::Move << QStringLiteral("A.txt")
        << QStringLiteral("Only the case\r\ndiffers")
        << QStringLiteral("unchanged: Only the case differs")
        << QStringLiteral("Only the case\ndiffers") << int(Mark::None) << false;
    QTest::newRow("chain of copies is a note")
        << PlanStatus::Chain << Transfer::Copy << QStringLiteral("2.txt") << none
        << QStringLiteral("copy as, after the file of that name moves") << none << int(Mark::Note)
        << false;
    QTest::newRow("chain of renames is a note")
        << PlanStatus::Chain << Transfer::Move << QStringLiteral("2.txt") << none
        << QStringLiteral("rename, after the file of that name moves") << none << int(Mark::Note)
        << false;
    QTest::newRow("replace is a note")
        << PlanStatus::TargetExistsReplace << Transfer::Copy << QStringLiteral("b.txt") << none
        << QStringLiteral("target exists, will replace") << none << int(Mark::Note) << false;
    // Unlike the rows above, a problem keeps its message out of the cell, which shows only the
    // status in words.
    QTest::newRow("same new name asks, the message only in the tip")
        << PlanStatus::SameNewNameAsk << Transfer::Move << QStringLiteral("z.txt")
        << QStringLiteral("Another file of this run gets or keeps the name: z.txt")
        << QStringLiteral("Problem: same new name as another file, will ask")
        << QStringLiteral("Another file of this run gets or keeps the name: z.txt")
        << int(Mark::Problem) << true;
    QTest::newRow("failure with lines")
        << PlanStatus::Failure << Transfer::Copy << QStringLiteral("")
        << QStringLiteral("Name error\r\nType mismatch") << QStringLiteral("Problem: fails")
        << QStringLiteral("Name error\nType mismatch") << int(Mark::Problem) << true;
    // A CR without LF is a line break too, so the tip must not keep it as it is.
    QTest::newRow("told problem with a lone CR")
        << PlanStatus::NameProblemTold << Transfer::Move << QStringLiteral("")
        << QStringLiteral("No date\rtaken") << QStringLiteral("Problem: name problem, told")
        << QStringLiteral("No date\ntaken") << int(Mark::Problem) << true;
    // A name problem that is passed over has no "Problem:" in front, no icon and no colour, though
    // it has no new name either.
    QTest::newRow("passed over") << PlanStatus::NameProblemPass << Transfer::Copy
                                 << QStringLiteral("") << none
                                 << QStringLiteral("name problem, passed over") << none
                                 << int(Mark::None) << false;
    QTest::newRow("not reached") << PlanStatus::NotReached << Transfer::Move << QStringLiteral("")
                                 << none << QStringLiteral("Problem: not reached") << none
                                 << int(Mark::Problem) << true;
    // The 300 characters must come back whole in both the cell and the tip, not shortened.
    QTest::newRow("too long") << PlanStatus::NameTooLong << Transfer::Copy
                              << QString(300, QLatin1Char('x')) << none
                              << QStringLiteral("Problem: new name too long") << none
                              << int(Mark::Problem) << true;
}

void PreviewRowsTest::rowShowsWhatThePlanSays()
{
    QFETCH(PlanStatus, status);
    QFETCH(Transfer, transfer);
    QFETCH(QString, newName);
    QFETCH(QString, detail);
    QFETCH(QString, shown);
    QFETCH(QString, tip);
    QFETCH(int, mark);
    QFETCH(bool, red);

    PreviewModel model;
    PlanRows rows;
    // A plain row in front puts the case under test at index 1, so a mix-up of row indexes would
    // show, and it later proves that the colour stays within its own row.
    rows.add(PlanStatus::Rename, "first.txt", {});
    rows.add(status, newName.toStdString(), detail.toStdString());
    // The old name is given as UTF-8 bytes and must come back as the single character U+00E9. The
    // full stop ends the \xa9 escape; a hex digit in its place would be read as part of it.
    model.showBatch(requestOf({"0.txt", "old \xc3\xa9.txt"}, transfer),
                    batchOf(2, 0, std::move(rows), true));
    QCOMPARE(model.transfer(), transfer);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(cellText(model, 1, PreviewModel::OldName), QStringLiteral("old \u00e9.txt"));
    QCOMPARE(cellText(model, 1, PreviewModel::NewName), newName);
    QCOMPARE(cellText(model, 1, PreviewModel::Status), shown);
    // The names' tips are the names whole; the status's tip is the message in lines.
    QCOMPARE(cellText(model, 1, PreviewModel::OldName, Qt::ToolTipRole),
             QStringLiteral("old \u00e9.txt"));
    QCOMPARE(cellText(model, 1, PreviewModel::NewName, Qt::ToolTipRole), newName);
    const QVariant statusTip = model.data(model.index(1, PreviewModel::Status), Qt::ToolTipRole);
    // Without a message the tip must be an invalid variant, not an empty string; the text
    // comparison below cannot see that difference.
    QCOMPARE(statusTip.isValid(), !tip.isEmpty());
    QCOMPARE(statusTip.toString(), tip);
    QCOMPARE(cellText(model, 1, PreviewModel::Status, Qt::AccessibleDescriptionRole), tip);
    QVERIFY(!model.data(model.index(1, PreviewModel::OldName), Qt::AccessibleDescriptionRole)
                 .isValid());
    QCOMPARE(int(markOf(model.data(model.index(1, PreviewModel::Status), Qt::DecorationRole))),
             mark);
    QVERIFY(!model.data(model.index(1, PreviewModel::NewName), Qt::DecorationRole).isValid());
    for (int column : {PreviewModel::OldName, PreviewModel::NewName, PreviewModel::Status}) {
        const QVariant colour = model.data(model.index(1, column), Qt::ForegroundRole);
        // An invalid variant cannot convert to QColor, so one comparison covers both cases. The
        // colour must be there in all three columns, not just in the status.
        QCOMPARE(colour.canConvert<QColor>(), red);
        QVERIFY(!model.data(model.index(0, column), Qt::ForegroundRole).isValid());
    }
}

void PreviewRowsTest::rowsNotPlannedYetShowTheirOldNamesAlone()
{
    PreviewModel model;
    PlanRows rows;
    rows.add(PlanStatus::Rename, "n1.txt", {});
    // Only row 0 of three is planned, so the old name of row 2 can come from nowhere but the
    // request.
    model.showBatch(requestOf({"1.txt", "2.txt", "3.txt"}), batchOf(3, 0, std::move(rows), false));
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(!model.complete());
    QCOMPARE(cellText(model, 0, PreviewModel::NewName), QStringLiteral("n1.txt"));
    QCOMPARE(cellText(model, 2, PreviewModel::OldName), QStringLiteral("3.txt"));
    QCOMPARE(cellText(model, 2, PreviewModel::OldName, Qt::ToolTipRole), QStringLiteral("3.txt"));
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::DecorationRole),
                     int(Qt::ForegroundRole), int(Qt::AccessibleDescriptionRole)}) {
        // The cells must be invalid in each role, since an empty text would pass for a planned row
        // without a new name.
        QVERIFY(!model.data(model.index(2, PreviewModel::NewName), role).isValid());
        QVERIFY(!model.data(model.index(2, PreviewModel::Status), role).isValid());
    }
}

void PreviewRowsTest::batchesFillTheRowsInOrderInPlace()
{
    PreviewModel model;
    const auto request = requestOf({"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"});
    PlanRows first;
    first.add(PlanStatus::Rename, "a.txt", {});
    first.add(PlanStatus::Rename, "b.txt", {});
    model.showBatch(request, batchOf(5, 0, std::move(first), false));
    // The spies start after the first batch, so they count only what the two later batches cause.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    PlanRows second;
    second.add(PlanStatus::Unchanged, "3.txt", {});
    second.add(PlanStatus::NotReached, {}, {});
    // first is 2 because rows 0 and 1 are already filled; each batch has to start where the rows
    // so far end.
    model.showBatch(request, batchOf(5, 2, std::move(second), false));
    PlanRows third;
    third.add(PlanStatus::NotReached, {}, {});
    model.showBatch(request, batchOf(5, 4, std::move(third), true));

    QVERIFY(model.complete());
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 2);
    // Each batch says which rows it filled in.
    QCOMPARE(changes[0][0].toModelIndex().row(), 2);
    QCOMPARE(changes[0][1].toModelIndex().row(), 3);
    // A batch of one row names the same row as the first and the last changed.
    QCOMPARE(changes[1][0].toModelIndex().row(), 4);
    QCOMPARE(changes[1][1].toModelIndex().row(), 4);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << cellText(model, row, PreviewModel::NewName) + QLatin1Char(' ') +
                     cellText(model, row, PreviewModel::Status);
    // The last two rows have no new name, so their text begins with the space that joins the two
    // cells.
    QCOMPARE(shown, (QStringList{QStringLiteral("a.txt copy as"), QStringLiteral("b.txt copy as"),
                                 QStringLiteral("3.txt unchanged"),
                                 QStringLiteral(" Problem: not reached"),
                                 QStringLiteral(" Problem: not reached")}));
    // The tally runs over all batches: the two rows not reached came in separate ones. The
    // transfer picks the wording "to copy".
    QCOMPARE(model.plannedRows().tally().summary(model.transfer()),
             std::string("2 to copy, 1 unchanged, 2 not reached"));
}

void PreviewRowsTest::batchesOfAnotherPlanAreNotMixedIn()
{
    PreviewModel model;
    const auto older = requestOf({"1.txt", "2.txt", "3.txt"});
    // The same names and the same size on purpose: only the request object tells the two plans
    // apart.
    const auto newer = requestOf({"1.txt", "2.txt", "3.txt"});
    PlanRows olderFirst;
    olderFirst.add(PlanStatus::Rename, "old1.txt", {});
    model.showBatch(older, batchOf(3, 0, std::move(olderFirst), false));
    PlanRows newerFirst;
    newerFirst.add(PlanStatus::Rename, "new1.txt", {});
    // A batch starting at 0 with a new request begins that plan afresh, so the older plan's row is
    // replaced rather than added to.
    model.showBatch(newer, batchOf(3, 0, std::move(newerFirst), false));
    // The older plan's next batch comes late: it belongs to a request no longer shown.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    PlanRows olderRest;
    olderRest.add(PlanStatus::Rename, "old2.txt", {});
    olderRest.add(PlanStatus::Rename, "old3.txt", {});
    // Its start at 1 would fit exactly behind the newer plan's single row, so position alone could
    // not keep it out. Its last flag must not complete the newer plan either.
    model.showBatch(older, batchOf(3, 1, std::move(olderRest), true));
    QCOMPARE(changes.size(), 0);
    QVERIFY(!model.complete());
    QCOMPARE(model.plannedRows().size(), std::size_t(1));
    QVERIFY(!model.data(model.index(1, PreviewModel::NewName)).isValid());
    // A batch that would leave a gap is not taken either.
    PlanRows gap;
    gap.add(PlanStatus::Rename, "new3.txt", {});
    // Only row 0 is planned, so starting at 2 would leave row 1 without a plan.
    model.showBatch(newer, batchOf(3, 2, std::move(gap), true));
    QCOMPARE(model.plannedRows().size(), std::size_t(1));
    PlanRows newerRest;
    newerRest.add(PlanStatus::Rename, "new2.txt", {});
    newerRest.add(PlanStatus::Rename, "new3.txt", {});
    // The refused batch must leave no trace: the plan still goes on from row 1, and this batch
    // completes it.
    model.showBatch(newer, batchOf(3, 1, std::move(newerRest), true));
    QVERIFY(model.complete());
    for (int row = 0; row < 3; ++row)
        QCOMPARE(cellText(model, row, PreviewModel::NewName),
                 QStringLiteral("new%1.txt").arg(row + 1));
}

void PreviewRowsTest::aPlanOfOtherSizeResetsTheTable()
{
    PreviewModel model;
    PlanRows two;
    two.add(PlanStatus::Rename, "a.txt", {});
    two.add(PlanStatus::Rename, "b.txt", {});
    model.showBatch(requestOf({"1.txt", "2.txt"}), batchOf(2, 0, std::move(two), true));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    PlanRows one;
    one.add(PlanStatus::Rename, "a.txt", {});
    // Going from two rows to one cannot be told as changed cells, so the model must reset once and
    // emit no dataChanged.
    model.showBatch(requestOf({"1.txt"}), batchOf(1, 0, std::move(one), true));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(model.rowCount(), 1);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // clear() resets as well, which makes two resets with the one from the smaller plan.
    QCOMPARE(resets.size(), 2);
}

// This sets up the application object before the tests run; markOf needs it, as it asks
// QApplication for the style's icons.
QTEST_MAIN(PreviewRowsTest)
#include "test_preview_rows.moc"

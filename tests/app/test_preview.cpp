// The preview window on a real main window: its rows, statuses and summary follow the
// selection, the mode, the fields, the boxes and the target folder; problem rows are marked
// by icon, colour and words; the window opens from the menu and its shortcut and is named
// for assistive technology.
#include <filesystem>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include "app/frm_preview.h"
#include "app/preview_model.h"
#include "app/window_fixture.h"
#include "support/fuse_volume.h"
#include "system/entry_lookup.h"
#include "system/posix_file_services.h"
#include "system/run_services.h"
#include "widgets/dir_list_box.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Each row as "old > new: status", as the table shows it.
QStringList shownRows(const PreviewModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto text = [&](int column) {
            return model.data(model.index(row, column)).toString();
        };
        rows << text(PreviewModel::OldName) + QStringLiteral(" > ") + text(PreviewModel::NewName) +
                    QStringLiteral(": ") + text(PreviewModel::Status);
    }
    return rows;
}

QString row(const char* oldName, const char* newName, const char* status)
{
    return QString::fromUtf8(oldName) + QStringLiteral(" > ") + QString::fromUtf8(newName) +
           QStringLiteral(": ") + QString::fromUtf8(status);
}

QString summaryOf(const FrmPreview& preview)
{
    return control<QLabel>(preview, "lblSummary")->text();
}

void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QImage iconImage(const QVariant& decoration)
{
    return qvariant_cast<QIcon>(decoration).pixmap(16, 16).toImage();
}

QImage standardIconImage(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(16, 16).toImage();
}

// The main window on 1.txt, 2.txt and a.txt with the first two selected and the preview
// open; both panes show the one folder.
struct PreviewFixture {
    PreviewFixture()
    {
        dir.write("1.txt", "one");
        dir.write("2.txt", "two");
        dir.write("a.txt", "a");
        window = std::make_unique<WindowFixture>(dir.path());
        main().show();
        list()->setSelected(0, true);
        list()->setSelected(1, true);
        control<QAction>(main(), "mnuViewPreview")->trigger();
    }

    FrmMain& main() const { return *window->window; }
    FileListBox* list() const { return control<FileListBox>(main(), "FileSource"); }
    template <typename Control> Control* get(const char* name) const
    {
        return control<Control>(main(), name);
    }
    FrmPreview& preview() const { return *main().preview(); }
    const PreviewModel& model() const { return preview().model(); }

    void chooseSequential(const char* start) const
    {
        QTest::mouseClick(get<QRadioButton>("optSequential"), Qt::LeftButton);
        retype(get<QLineEdit>("txtSequentialStart"), QString::fromUtf8(start));
    }

    TestDir dir;
    std::unique_ptr<WindowFixture> window;
};

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowModeAndFields();
    void rowsFollowSelectionBoxesAndTargetFolder();
    void rowsAndSummarySayWhetherFilesAreCopiedOrRenamed();
    void oneFolderThroughALinkIsOneFolder();
    void problemRowsAreMarked();
    void summarySaysWhyNothingWouldHappen();
    void typingIsCoalescedIntoOnePlan();
    void runEndRefreshesThePreview();
    void openedByMenuAndShortcutAndNamedForAssistiveTechnology();
    void closesWithTheMainWindow();
    void closedPreviewPlansAgainWhenReopened();
    void placedBesideTheMainWindow_data();
    void placedBesideTheMainWindow();
    void targetLookupSeesEveryKindOfEntry();
    void keptFoldersInPlaceSeeSelectedAndOtherEntries();
    void aTargetCardHoldsANameInAnotherCase();
    void namesShowWholeAtTheDefaultWidth();
    void filesOtherProgramsMakeShowInTheListAndThePreview();
    void rowsFollowTheStepsList();
    void rowsTellTheNamesAfterEachStep();
    void nameColumnsShareTheRoom_data();
    void nameColumnsShareTheRoom();
    void longNamesAreNotCutWhileTheStatusHasRoom();
};

void PreviewTest::rowsFollowModeAndFields()
{
    PreviewFixture f;
    QVERIFY(f.preview().isVisible());
    f.chooseSequential("2");
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "copy as, after the file of that name moves"),
                              row("2.txt", "3.txt", "copy as")}));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("2 to copy, 0 unchanged"));

    retype(f.get<QLineEdit>("txtSequentialStart"), QStringLiteral("5"));
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "5.txt", "copy as"), row("2.txt", "6.txt", "copy as")}));

    retype(f.get<QLineEdit>("txtSequentialPrefix"), QStringLiteral("a"));
    retype(f.get<QLineEdit>("txtSequentialSuffix"), QStringLiteral("_"));
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "a5_.txt", "copy as"),
                                                    row("2.txt", "a6_.txt", "copy as")}));

    // A removal prefix longer than the names: the run would ask at each of them...
    QTest::mouseClick(f.get<QRadioButton>("optLenPrefix"), Qt::LeftButton);
    retype(f.get<QLineEdit>("txtPrefixSize"), QStringLiteral("5"));
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "", "Problem: name problem, will ask"),
                              row("2.txt", "", "Problem: name problem, will ask")}));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("0 to copy, 0 unchanged, 2 will ask"));

    // ... and passes them over when told to ignore names smaller than the prefix.
    f.get<QCheckBox>("chkFixedPrefix")->setChecked(true);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "", "name problem, passed over"),
                              row("2.txt", "", "name problem, passed over")}));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("0 to copy, 2 unchanged"));

    QTest::mouseClick(f.get<QRadioButton>("optCharAdd"), Qt::LeftButton);
    retype(f.get<QLineEdit>("txtFillChar"), QStringLiteral("0"));
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "01.txt", "copy as"),
                                                    row("2.txt", "02.txt", "copy as")}));
    retype(f.get<QLineEdit>("txtFileLength"), QStringLiteral("3"));
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "001.txt", "copy as"),
                                                    row("2.txt", "002.txt", "copy as")}));

    // Find and replace: an empty Find stops the run before any file...
    QTest::mouseClick(f.get<QRadioButton>("optReplace"), Qt::LeftButton);
    QTRY_COMPARE(summaryOf(f.preview()),
                 QStringLiteral("START would stop before the first file: Find cannot be empty. "
                                "Type the text to look for."));
    // ... and a name without a match keeps its name.
    retype(f.get<QLineEdit>("txtFind"), QStringLiteral("2"));
    retype(f.get<QLineEdit>("txtReplaceWith"), QStringLiteral("two"));
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "1.txt", "unchanged"),
                                                    row("2.txt", "two.txt", "copy as")}));

    QTest::mouseClick(f.get<QRadioButton>("optCase"), Qt::LeftButton);
    f.get<QComboBox>("cboCaseTo")->setCurrentIndex(1);   // UPPER CASE
    f.get<QComboBox>("cboCasePart")->setCurrentIndex(2); // the name and its extension
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1.TXT", "copy as"), row("2.txt", "2.TXT", "copy as")}));

    // Name template: each row tells which date its name was made from.
    QTest::mouseClick(f.get<QRadioButton>("optTemplate"), Qt::LeftButton);
    retype(f.get<QLineEdit>("txtTemplate"), QStringLiteral("{taken:%Y}_{n:2}{ext}"));
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "", "Problem: name problem, told"),
                              row("2.txt", "", "Problem: name problem, told")}));
    f.get<QCheckBox>("chkFallbackModified")->setChecked(true);
    const QString year = QString::number(QDate::currentDate().year());
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", qPrintable(year + QStringLiteral("_01.txt")),
                                  "copy as: modified date, no date taken"),
                              row("2.txt", qPrintable(year + QStringLiteral("_02.txt")),
                                  "copy as: modified date, no date taken")}));
}

void PreviewTest::rowsFollowSelectionBoxesAndTargetFolder()
{
    PreviewFixture f;
    f.chooseSequential("1");
    // 2.txt would take the name of 1.txt, which is not part of the run.
    f.list()->setSelected(0, false);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("2.txt", "1.txt", "Problem: target exists, will ask")}));
    f.get<QCheckBox>("chkOverwrite")->setChecked(true);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("2.txt", "1.txt", "target exists, will replace")}));

    f.dir.mkdir("out");
    f.dir.write("out/2.txt");
    control<DirListBox>(f.main(), "DirTarget")->setPath(f.dir / "out");
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("2.txt", "1.txt", "copy as")}));

    // A file that was in the target folder before the run is no file of the run.
    f.list()->setSelected(2, true);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("2.txt", "1.txt", "copy as"),
                              row("a.txt", "2.txt", "target exists, will replace")}));
    f.get<QCheckBox>("chkOverwrite")->setChecked(false);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("2.txt", "1.txt", "copy as"),
                              row("a.txt", "2.txt", "Problem: target exists, will ask")}));
}

// Without "Delete source file after copy" the run copies each file and keeps the source:
// rows and summary say "copy as" and "to copy". Ticked, the same plan is a rename.
void PreviewTest::rowsAndSummarySayWhetherFilesAreCopiedOrRenamed()
{
    PreviewFixture f;
    f.chooseSequential("2");
    auto* summary = control<QLabel>(f.preview(), "lblSummary");
    const QStringList copies{row("1.txt", "2.txt", "copy as, after the file of that name moves"),
                             row("2.txt", "3.txt", "copy as")};
    QTRY_COMPARE(shownRows(f.model()), copies);
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("2 to copy, 0 unchanged"));
    QCOMPARE(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name),
             QStringLiteral("Summary: 2 to copy, 0 unchanged"));

    f.get<QCheckBox>("chkDelete")->setChecked(true);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "rename, after the file of that name moves"),
                              row("2.txt", "3.txt", "rename")}));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("2 to rename, 0 unchanged"));
    QCOMPARE(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name),
             QStringLiteral("Summary: 2 to rename, 0 unchanged"));

    // Into another folder a move is still a rename; a replace reads the same either way.
    f.dir.mkdir("out");
    f.dir.write("out/3.txt");
    f.get<QCheckBox>("chkOverwrite")->setChecked(true);
    control<DirListBox>(f.main(), "DirTarget")->setPath(f.dir / "out");
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "rename"),
                              row("2.txt", "3.txt", "target exists, will replace")}));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("2 to rename, 0 unchanged"));
    f.get<QCheckBox>("chkDelete")->setChecked(false);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "copy as"),
                              row("2.txt", "3.txt", "target exists, will replace")}));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("2 to copy, 0 unchanged"));
}

void PreviewTest::oneFolderThroughALinkIsOneFolder()
{
    PreviewFixture f;
    std::filesystem::create_directory_symlink(f.dir.path(), f.dir / "link");
    control<DirListBox>(f.main(), "DirTarget")->setPath(f.dir / "link");
    QCOMPARE(control<DirListBox>(f.main(), "DirTarget")->path(), f.dir / "link");
    f.chooseSequential("2");
    // 2.txt is a file of this run that moves on, not a stranger to be asked about.
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "copy as, after the file of that name moves"),
                              row("2.txt", "3.txt", "copy as")}));
}

void PreviewTest::problemRowsAreMarked()
{
    PreviewFixture f;
    f.chooseSequential("1");
    f.list()->setSelected(2, true);
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "1.txt", "unchanged"),
                                                    row("2.txt", "2.txt", "unchanged"),
                                                    row("a.txt", "3.txt", "copy as")}));
    retype(f.get<QLineEdit>("txtSequentialStart"), QStringLiteral("2"));
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "copy as, after the file of that name moves"),
                              row("2.txt", "3.txt", "copy as"), row("a.txt", "4.txt", "copy as")}));
    f.list()->setSelected(1, false);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "2.txt", "Problem: target exists, will ask"),
                              row("a.txt", "3.txt", "copy as")}));
    f.list()->setSelected(1, true);
    QTRY_COMPARE(f.model().rowCount(), 3);

    const PreviewModel& model = f.model();
    const auto cell = [&](int row, int column, int role) {
        return model.data(model.index(row, column), role);
    };
    // The chain is a note, the plain copy carries no mark.
    QCOMPARE(iconImage(cell(0, PreviewModel::Status, Qt::DecorationRole)),
             standardIconImage(QStyle::SP_MessageBoxInformation));
    QVERIFY(!cell(0, PreviewModel::Status, Qt::ForegroundRole).isValid());
    QVERIFY(!cell(1, PreviewModel::Status, Qt::DecorationRole).isValid());
    QVERIFY(!cell(1, PreviewModel::OldName, Qt::ForegroundRole).isValid());

    // A run-produced name taken twice: the run will ask, a problem in icon, colour and words.
    QTest::mouseClick(f.get<QRadioButton>("optLenPrefix"), Qt::LeftButton);
    retype(f.get<QLineEdit>("txtPrefixSize"), QStringLiteral("1"));
    retype(f.get<QLineEdit>("txtReplacementPrefix"), QStringLiteral("z"));
    QTRY_COMPARE(
        shownRows(f.model()),
        (QStringList{row("1.txt", "z.txt", "copy as"),
                     row("2.txt", "z.txt", "Problem: same new name as another file, will ask"),
                     row("a.txt", "z.txt", "Problem: same new name as another file, will ask")}));
    QCOMPARE(iconImage(cell(1, PreviewModel::Status, Qt::DecorationRole)),
             standardIconImage(QStyle::SP_MessageBoxWarning));
    for (int column : {PreviewModel::OldName, PreviewModel::NewName, PreviewModel::Status}) {
        QVERIFY(cell(1, column, Qt::ForegroundRole).canConvert<QColor>());
        QVERIFY(!cell(0, column, Qt::ForegroundRole).isValid());
    }
    QCOMPARE(cell(1, PreviewModel::Status, Qt::ToolTipRole).toString(),
             QStringLiteral("Another file of this run gets or keeps the name: z.txt"));
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("1 to copy, 0 unchanged, 2 will ask"));
}

void PreviewTest::summarySaysWhyNothingWouldHappen()
{
    PreviewFixture f;
    QTest::mouseClick(f.get<QRadioButton>("optSequential"), Qt::LeftButton);
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("START would stop before the first file: "
                                                        "Sequential start cannot be null."));
    QCOMPARE(f.model().rowCount(), 0);
    QVERIFY(!control<QLabel>(f.preview(), "lblSummaryIcon")->isHidden());

    // Nothing selected comes first, as in the run.
    f.list()->setSelected(0, false);
    f.list()->setSelected(1, false);
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("No files selected."));

    QTest::mouseClick(f.get<QPushButton>("cmdSelectAll"), Qt::LeftButton);
    retype(f.get<QLineEdit>("txtSequentialStart"), QStringLiteral("7"));
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("3 to copy, 0 unchanged"));
    QVERIFY(control<QLabel>(f.preview(), "lblSummaryIcon")->isHidden());

    // The search pattern re-reads the list without a click of its own.
    retype(f.get<QLineEdit>("txtSearchPattern"), QStringLiteral("1*"));
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("No files selected."));
}

void PreviewTest::typingIsCoalescedIntoOnePlan()
{
    PreviewFixture f;
    f.chooseSequential("1");
    QTRY_VERIFY(!f.preview().updatePending());
    const QStringList before = shownRows(f.model());
    QSignalSpy changes(&f.preview().model(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&f.preview().model(), &QAbstractItemModel::modelReset);

    // Keys typed faster than the window settles: nothing is planned between them.
    QTest::keyClicks(f.get<QLineEdit>("txtSequentialStart"), QStringLiteral("234"));
    QVERIFY(f.preview().updatePending());
    QCOMPARE(shownRows(f.model()), before);
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "1234.txt", "copy as"),
                                                    row("2.txt", "1235.txt", "copy as")}));
    QCOMPARE(changes.size() + resets.size(), 1);
}

void PreviewTest::runEndRefreshesThePreview()
{
    PreviewFixture f;
    f.chooseSequential("5");
    f.get<QCheckBox>("chkDelete")->setChecked(true);
    QTRY_VERIFY(!f.preview().updatePending());
    QCOMPARE(shownRows(f.model()),
             (QStringList{row("1.txt", "5.txt", "rename"), row("2.txt", "6.txt", "rename")}));
    QTest::mouseClick(f.get<QPushButton>("cmdSequentialStart"), Qt::LeftButton);
    QVERIFY(f.window->prompter.satisfied());
    QCOMPARE(f.dir.names(), (std::vector<std::string>{"5.txt", "6.txt", "a.txt"}));
    // The run re-read the list, leaving nothing selected, and said nothing to the preview.
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("No files selected."));
    QCOMPARE(f.model().rowCount(), 0);
}

void PreviewTest::openedByMenuAndShortcutAndNamedForAssistiveTechnology()
{
    TestDir dir;
    dir.write("1.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    QStringList menus;
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (strings({"&Edit", "&View", "&Presets", "&Help"})));
    auto* item = control<QAction>(w, "mnuViewPreview");
    QCOMPARE(item->text(), QStringLiteral("&Preview"));
    QCOMPARE(control<QMenu>(w, "mnuView")->actions(), QList<QAction*>{item});

    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.preview());
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(w.preview());
    FrmPreview& preview = *w.preview();
    QVERIFY(preview.isVisible());
    QVERIFY(preview.isWindow());
    QVERIFY(!preview.isModal());
    QCOMPARE(preview.objectName(), QStringLiteral("frmPreview"));

    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTest::keyClick(&preview, Qt::Key_Escape);
    QVERIFY(!preview.isVisible());
    item->trigger();
    QVERIFY(preview.isVisible());
    QCOMPARE(w.preview(), &preview);

    auto* grid = control<QTableView>(preview, "grdPlan");
    auto* summary = control<QLabel>(preview, "lblSummary");
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&preview);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Preview"));
    QVERIFY(!window->text(QAccessible::Description).isEmpty());
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Planned names"));
    QVERIFY(!table->text(QAccessible::Description).isEmpty());
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name),
                 QStringLiteral("Summary: No files selected."));

    // A reader of the table hears the status in words, problem rows included.
    control<FileListBox>(w, "FileSource")->setSelected(0, true);
    retype(control<QLineEdit>(w, "txtPrefixSize"), QStringLiteral("3"));
    QTRY_COMPARE(preview.model().rowCount(), 1);
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->columnCount(), 3);
    QCOMPARE(cells->cellAt(0, PreviewModel::Status)->text(QAccessible::Name),
             QStringLiteral("Problem: name problem, will ask"));
    QCOMPARE(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name),
             QStringLiteral("Summary: 0 to copy, 0 unchanged, 1 will ask"));
}

void PreviewTest::closesWithTheMainWindow()
{
    PreviewFixture f;
    QVERIFY(f.preview().isVisible());
    QVERIFY(f.main().close());
    QVERIFY(!f.preview().isVisible());
}

void PreviewTest::closedPreviewPlansAgainWhenReopened()
{
    PreviewFixture f;
    f.chooseSequential("5");
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "5.txt", "copy as"), row("2.txt", "6.txt", "copy as")}));
    f.preview().close();
    QSignalSpy changes(&f.preview().model(), &QAbstractItemModel::dataChanged);
    retype(f.get<QLineEdit>("txtSequentialStart"), QStringLiteral("8"));
    QTRY_VERIFY(!f.preview().updatePending());
    QCOMPARE(changes.size(), 0);
    // Opened again, it never shows the rows of before, and plans the window as it is now
    // without waiting for a change.
    control<QAction>(f.main(), "mnuViewPreview")->trigger();
    QCOMPARE(shownRows(f.model()), QStringList());
    QCOMPARE(summaryOf(f.preview()), QStringLiteral("Planning..."));
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "8.txt", "copy as"), row("2.txt", "9.txt", "copy as")}));
}

void PreviewTest::placedBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("occupied");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("room on the right")
        << QRect(0, 0, 1920, 1080) << QRect(620, 270, 680, 540) << QRect(1300, 270, 560, 540);
    QTest::newRow("more room on the left")
        << QRect(0, 0, 1920, 1080) << QRect(1200, 100, 680, 540) << QRect(640, 100, 560, 540);
    QTest::newRow("kept on the screen, beside rather than above")
        << QRect(0, 0, 1920, 1080) << QRect(0, 700, 680, 540) << QRect(680, 540, 560, 540);
    QTest::newRow("below, as wide as the window, when the sides are narrow")
        << QRect(0, 0, 1280, 1024) << QRect(306, 242, 668, 540) << QRect(306, 782, 668, 242);
    QTest::newRow("below on a narrow screen")
        << QRect(0, 0, 800, 1200) << QRect(60, 0, 680, 540) << QRect(60, 540, 680, 540);
    QTest::newRow("too narrow at either side, too low above and below")
        << QRect(0, 0, 1280, 800) << QRect(400, 150, 668, 540) << QRect();
    QTest::newRow("no room anywhere")
        << QRect(0, 0, 800, 600) << QRect(60, 30, 680, 540) << QRect();
}

void PreviewTest::placedBesideTheMainWindow()
{
    QFETCH(QRect, available);
    QFETCH(QRect, occupied);
    QFETCH(QRect, expected);
    const QRect place = frameBeside(available, occupied, QSize(560, 540));
    QCOMPARE(place, expected);
    if (!place.isEmpty()) {
        QVERIFY(!place.intersects(occupied));
        QVERIFY(available.contains(place));
    }
}

// A run asks about, or fails at, any entry of the new name; the plan must see them all.
void PreviewTest::targetLookupSeesEveryKindOfEntry()
{
    TestDir dir;
    makeMixedDirectory(dir);
    PosixFileServices files;
    const auto has = entryLookup(dir.path(), files);
    for (const char* name : {"b.txt", "a10.txt", ".hidden", "folder", "link-to-file",
                             "link-to-folder", "dangling", "pipe"})
        QVERIFY2(has(name), name);
    for (const char* name : {"missing", "B.txt", "a10", "folder/"})
        QVERIFY2(!has(name), name);
    // Read when asked for, not when looked up.
    dir.write("later.txt");
    QVERIFY(!has("later.txt"));
    QVERIFY(entryLookup(dir.path(), files)("later.txt"));
}

// The preview keeps the folders while only the fields change; in place the selected names
// are answered by the selection's index and only the others are kept from the folder, and
// together they must still see every entry.
void PreviewTest::keptFoldersInPlaceSeeSelectedAndOtherEntries()
{
    TestDir dir;
    makeMixedDirectory(dir);
    PosixFileServices files;
    RunServices runs(files);
    RunRequest request;
    request.sourceDirectory = request.targetDirectory = dir.path();
    request.selectAll({"b.txt", "link-to-file"});
    const auto folders = runs.keptPlanFolders(request);
    QVERIFY(folders->sameDirectory);
    QVERIFY(folders->selection);
    QCOMPARE(folders->selection->find("link-to-file"), std::optional<std::size_t>(1));
    for (const char* name : {"b.txt", "link-to-file", "a10.txt", ".hidden", "folder",
                             "link-to-folder", "dangling", "pipe"})
        QVERIFY2(folders->targetHas(name), name);
    for (const char* name : {"missing", "B.txt", "a10"})
        QVERIFY2(!folders->targetHas(name), name);
    // What the caller knows is not kept a second time.
    const auto others =
        entryLookup(dir.path(), files, {}, [](std::string_view name) { return name == "b.txt"; });
    QVERIFY(!others("b.txt"));
    QVERIFY(others("a10.txt"));
    // Another folder is no plan in place: no index, the folder looked up whole.
    RunRequest elsewhere = request;
    TestDir other;
    elsewhere.targetDirectory = other.path();
    other.write("b.txt");
    const auto apart = runs.keptPlanFolders(elsewhere);
    QVERIFY(!apart->sameDirectory);
    QVERIFY(!apart->selection);
    QVERIFY(apart->targetHas("b.txt"));
    QVERIFY(!apart->targetHas("link-to-file"));
}

// A card that ignores case holds "1.txt" when it holds "1.TXT": the preview asks the card
// without writing to it.
void PreviewTest::aTargetCardHoldsANameInAnotherCase()
{
    FuseVolume card(FuseVolume::Kind::Fat);
    if (!card.mounted())
        QSKIP(card.skipReason());
    writeFile(card.root() / "1.TXT", "outside");
    PreviewFixture f;
    f.chooseSequential("1");
    f.list()->setSelected(0, false);
    f.dir.mkdir("out");
    f.dir.write("out/1.TXT");
    control<DirListBox>(f.main(), "DirTarget")->setPath(f.dir / "out");
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("2.txt", "1.txt", "copy as")}));
    control<DirListBox>(f.main(), "DirTarget")->setPath(card.root());
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("2.txt", "1.txt", "Problem: target exists, will ask")}));
}

// Camera names and the names they get are what the user reads: at the window's default
// width they are not cut, and the status keeps the rest.
void PreviewTest::namesShowWholeAtTheDefaultWidth()
{
    TestDir dir;
    dir.write("IMG_20240506_123456.jpg", "one");
    dir.write("IMG_20240506_123457.jpg", "two");
    WindowFixture window(dir.path());
    FrmMain& main = *window.window;
    main.show();
    control<FileListBox>(main, "FileSource")->selectAll();
    QTest::mouseClick(control<QRadioButton>(main, "optSequential"), Qt::LeftButton);
    retype(control<QLineEdit>(main, "txtSequentialPrefix"), QStringLiteral("holiday_in_rome_"));
    retype(control<QLineEdit>(main, "txtSequentialStart"), QStringLiteral("1"));
    control<QAction>(main, "mnuViewPreview")->trigger();
    FrmPreview& preview = *main.preview();
    QTRY_COMPARE(preview.model().rowCount(), 2);
    auto* grid = control<QTableView>(preview, "grdPlan");
    QTRY_VERIFY(grid->viewport()->width() > 0);
    const QFontMetrics metrics = grid->fontMetrics();
    const QHeaderView* header = grid->horizontalHeader();
    QVERIFY(header->sectionSize(PreviewModel::OldName) >
            metrics.horizontalAdvance(QStringLiteral("IMG_20240506_123456.jpg")));
    QVERIFY(header->sectionSize(PreviewModel::NewName) >
            metrics.horizontalAdvance(QStringLiteral("holiday_in_rome_1.jpg")));
    QVERIFY(header->sectionSize(PreviewModel::Status) >=
            metrics.horizontalAdvance(QStringLiteral("copy as")));
    QVERIFY(header->sectionSize(PreviewModel::OldName) +
                header->sectionSize(PreviewModel::NewName) +
                header->sectionSize(PreviewModel::Status) <=
            grid->viewport()->width());
}

// 1.txt and 2.txt are to become 2.txt and 3.txt in place; another program then makes 3.txt
// and removes a.txt: the list shows it at once, with 1.txt and 2.txt still selected, and
// the preview says the run would now ask.
void PreviewTest::filesOtherProgramsMakeShowInTheListAndThePreview()
{
    PreviewFixture f;
    f.get<QCheckBox>("chkDelete")->setChecked(true);
    f.chooseSequential("2");
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("2 to rename, 0 unchanged"));
    f.dir.write("3.txt", "made by another program");
    std::filesystem::remove(f.dir / "a.txt");
    QTRY_COMPARE(f.list()->list(2), std::string("3.txt"));
    QCOMPARE(f.list()->listCount(), 3);
    QVERIFY(f.list()->selected(0) && f.list()->selected(1) && !f.list()->selected(2));
    QCOMPARE(f.get<QLabel>("lblSourceTotal")->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(f.get<QLabel>("lblSourceSelected")->text(), QStringLiteral("Selected Files: 2"));
    QTRY_COMPARE(summaryOf(f.preview()), QStringLiteral("1 to rename, 0 unchanged, 1 will ask"));
}

// Steps added, switched off and removed replan as a field does; an empty list is the mode
// alone again.
void PreviewTest::rowsFollowTheStepsList()
{
    PreviewFixture f;
    const WindowControls& ui = f.window->ui;
    addStep(ui, ui.optReplace,
            {{ui.txtFind, "."}, {ui.txtReplaceWith, "_"}, {ui.chkWholeName, "1"}});
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1_txt", "copy as"), row("2.txt", "2_txt", "copy as")}));
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}, {ui.cboCasePart, "both"}});
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1_TXT", "copy as"), row("2.txt", "2_TXT", "copy as")}));
    ui.lstSteps->item(0)->setCheckState(Qt::Unchecked);
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1.TXT", "copy as"), row("2.txt", "2.TXT", "copy as")}));
    // The mode shown, Change case, edits the selected second step.
    setField(ui.cboCaseTo, QStringLiteral("title"));
    setField(ui.cboCasePart, QStringLiteral("extension"));
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1.Txt", "copy as"), row("2.txt", "2.Txt", "copy as")}));
    ui.lstSteps->item(1)->setCheckState(Qt::Unchecked);
    QTRY_COMPARE(summaryOf(f.preview()),
                 QStringLiteral("START would stop before the first file: No step is switched on. "
                                "Switch on a step to run."));
    ui.cmdRemoveStep->click();
    ui.cmdRemoveStep->click();
    QCOMPARE(ui.lstSteps->count(), 0);
    // The mode shown alone: the first step's Find and replace, loaded when it was selected.
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1_txt", "copy as"), row("2.txt", "2_txt", "copy as")}));
}

// The tip of a new name lists the name after each step; a problem says in the status which
// step told it.
void PreviewTest::rowsTellTheNamesAfterEachStep()
{
    PreviewFixture f;
    const WindowControls& ui = f.window->ui;
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}, {ui.cboCasePart, "both"}});
    addStep(ui, ui.optReplace, {{ui.txtFind, "1"}, {ui.txtReplaceWith, ""}});
    addStep(ui, ui.optTemplate, {{ui.txtTemplate, "x{name}{ext}"}});
    const char* hidden = "The new name of 1.TXT, .TXT, would become a hidden file. It keeps its "
                         "name.";
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "",
                                  qPrintable(QStringLiteral("Problem: name problem, told: Step 2 "
                                                            "(Find and replace): ") +
                                             QString::fromUtf8(hidden))),
                              row("2.txt", "x2.TXT", "copy as")}));
    QTRY_VERIFY(f.model().complete());
    const auto tip = [&](int row) {
        return f.model().data(f.model().index(row, PreviewModel::NewName), Qt::ToolTipRole);
    };
    QCOMPARE(tip(1).toString(), QStringLiteral("x2.TXT\n\n"
                                               "1. Change case: 2.TXT\n"
                                               "2. Find and replace: 2.TXT\n"
                                               "3. Name template: x2.TXT"));
    QCOMPARE(tip(0).toString(), QStringLiteral("1. Change case: 1.TXT\n"
                                               "2. Find and replace: name problem: ") +
                                    QString::fromUtf8(hidden));

    // Steps switched off keep their numbers; the tip follows the plan shown.
    ui.lstSteps->item(1)->setCheckState(Qt::Unchecked);
    QTRY_COMPARE(shownRows(f.model()), (QStringList{row("1.txt", "x1.TXT", "copy as"),
                                                    row("2.txt", "x2.TXT", "copy as")}));
    QCOMPARE(tip(0).toString(),
             QStringLiteral("x1.TXT\n\n1. Change case: 1.TXT\n3. Name template: x1.TXT"));

    // The mode alone, as the first step left the controls, has no steps to tell.
    ui.cmdRemoveStep->click();
    ui.cmdRemoveStep->click();
    ui.cmdRemoveStep->click();
    QTRY_COMPARE(shownRows(f.model()),
                 (QStringList{row("1.txt", "1.TXT", "copy as"), row("2.txt", "2.TXT", "copy as")}));
    QCOMPARE(tip(0).toString(), QStringLiteral("1.TXT"));
}

void PreviewTest::nameColumnsShareTheRoom_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("wantedOld");
    QTest::addColumn<int>("wantedNew");
    QTest::addColumn<int>("oldWidth");
    QTest::addColumn<int>("newWidth");
    QTest::newRow("both fit") << 500 << 200 << 250 << 200 << 250;
    QTest::newRow("both fit exactly") << 450 << 200 << 250 << 200 << 250;
    QTest::newRow("a short old name keeps its width") << 400 << 100 << 350 << 100 << 300;
    QTest::newRow("a short new name keeps its width") << 400 << 350 << 100 << 300 << 100;
    QTest::newRow("both long: half each") << 401 << 300 << 250 << 200 << 201;
}

void PreviewTest::nameColumnsShareTheRoom()
{
    QFETCH(int, room);
    QFETCH(int, wantedOld);
    QFETCH(int, wantedNew);
    QFETCH(int, oldWidth);
    QFETCH(int, newWidth);
    QCOMPARE(nameColumnWidths(room, {wantedOld, wantedNew}), std::make_pair(oldWidth, newWidth));
}

// Long names beside a short status: the names show whole while the status has room, and
// are cut short only when the window cannot hold them.
void PreviewTest::longNamesAreNotCutWhileTheStatusHasRoom()
{
    TestDir dir;
    const char* oldName = "Screenshot from 2023-03-01 10-11-12 of the weekly planning meeting.png";
    const QString newName =
        QStringLiteral("Screenshot_from_2023-03-01_10-11-12_of_the_weekly_planning_meeting.png");
    dir.write(oldName);
    WindowFixture window(dir.path());
    FrmMain& main = *window.window;
    const WindowControls& ui = window.ui;
    main.show();
    ui.FileSource->selectAll();
    addStep(ui, ui.optReplace, {{ui.txtFind, " "}, {ui.txtReplaceWith, "_"}});
    control<QAction>(main, "mnuViewPreview")->trigger();
    FrmPreview& preview = *main.preview();
    QTRY_COMPARE(shownRows(preview.model()),
                 QStringList{row(oldName, qPrintable(newName), "copy as")});
    auto* grid = control<QTableView>(preview, "grdPlan");
    const QFontMetrics metrics = grid->fontMetrics();
    const int oldWidth = metrics.horizontalAdvance(QString::fromUtf8(oldName));
    const int newWidth = metrics.horizontalAdvance(newName);
    const int statusWidth = metrics.horizontalAdvance(QStringLiteral("copy as"));
    const QHeaderView* header = grid->horizontalHeader();
    // A cell's text stands inside margins of a few pixels.
    constexpr int kCellMargins = 10;

    // Room for both names and a good deal more, but less than two and a half times the
    // wider name: neither may take a fixed share of the table.
    const int extra = grid->width() - grid->viewport()->width();
    preview.resize(oldWidth + newWidth + 4 * statusWidth + extra + 2 * kCellMargins,
                   preview.height());
    QTRY_VERIFY(header->sectionSize(PreviewModel::OldName) >= oldWidth + kCellMargins);
    QVERIFY(header->sectionSize(PreviewModel::NewName) >= newWidth + kCellMargins);
    QVERIFY(header->sectionSize(PreviewModel::Status) >= statusWidth);
    QVERIFY(header->sectionSize(PreviewModel::OldName) +
                header->sectionSize(PreviewModel::NewName) +
                header->sectionSize(PreviewModel::Status) <=
            grid->viewport()->width());

    // Too narrow for both: the names are cut short, the status keeps its word, and the
    // three columns still fit in the table.
    preview.resize(oldWidth, preview.height());
    QTRY_VERIFY(header->sectionSize(PreviewModel::OldName) < oldWidth);
    QVERIFY(header->sectionSize(PreviewModel::NewName) < newWidth);
    QVERIFY(header->sectionSize(PreviewModel::Status) >= statusWidth);
    QCOMPARE(header->length(), grid->viewport()->width());
}

QTEST_MAIN(PreviewTest)
#include "test_preview.moc"

// The main window as it opens: its load labels, control places, tab order, captions and
// the names assistive technology reads.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "app/window_fixture.h"
#include "widgets/dir_list_box.h"
#include "widgets/drive_list_box.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

// Compares the main window, as the fixture builds it, with literal expected values: label texts,
// geometries, tab order, visibility, menu items, caption widths and accessible names. Each test
// makes its own TestDir and then a WindowFixture on its path, so control changes made in one test
// do not reach the next. Most tests read the controls of a window that is never shown; those for
// focus, resizing and centring show it first. The geometry test runs once per row of a table
// filled beforehand by its _data slot.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void loadOnEmptyDirectoryKeepsSelectedCaption();
    void loadCountsFilesWithNothingSelected();
    void bothPanesStartOnTheCurrentDirectory();
    // Qt Test does not run a slot ending in _data as a test; it calls it to fill the table for the
    // slot of the same name without the suffix. Rename both together, or the QFETCH calls find no
    // data.
    void controlsSitAtFixedPlaces_data();
    void controlsSitAtFixedPlaces();
    void startValues();
    void tabOrderIsFixedAndStartsOnTheFirstMode();
    void onlyDefaultModeControlsShown();
    void helpMenuItemsInOrder();
    void noCaptionIsClipped();
    void captionsOfOneColumnShareTheLargestSizeThatFits();
    void fieldsAreNamedAfterTheirLabels();
    void windowHasMinimiseButNoMaximise();
    void controlsDoNotMoveOnResize();
    void windowIsCentredWhenFirstShown();
};

// With no files to select, the source label keeps its bare caption, without a number, while the
// target label reads N/A. The next test covers the other case, where files exist and the source
// label gets a count.
void MainWindowTest::loadOnEmptyDirectoryKeepsSelectedCaption()
{
    // Declared before the fixture, so it is destroyed after it: the directory object outlives the
    // window that was opened on its path.
    TestDir dir;
    WindowFixture fixture(dir.path());
    QCOMPARE(fixture.ui.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
    QCOMPARE(fixture.ui.lblTargetTotal->text(), QStringLiteral("Total Files: 0"));
    QCOMPARE(fixture.ui.lblSourceSelected->text(), QStringLiteral("Selected Files:"));
    QCOMPARE(fixture.ui.lblTargetSelected->text(), QStringLiteral("Selected Files: N/A"));
}

// Four entries are made and three are counted: the dot file counts as a file, the folder does not.
// Both panes give the same total because both list the same directory.
void MainWindowTest::loadCountsFilesWithNothingSelected()
{
    TestDir dir;
    dir.write("a.txt");
    dir.write("b.txt");
    dir.write(".hidden");
    dir.mkdir("folder");
    WindowFixture fixture(dir.path());
    QCOMPARE(fixture.ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(fixture.ui.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    // Once there are files the label ends in a number, even though that number is 0; only the
    // empty directory leaves the caption bare.
    QCOMPARE(fixture.ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
}

void MainWindowTest::bothPanesStartOnTheCurrentDirectory()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    // Both sides go through canonical, which resolves symbolic links and relative parts, so two
    // spellings of one directory compare equal. It throws for a path that does not exist, which
    // also fails the test.
    const auto expected = std::filesystem::canonical(dir.path());
    QCOMPARE(std::filesystem::canonical(fixture.ui.DirSource->path()), expected);
    QCOMPARE(std::filesystem::canonical(fixture.ui.DirTarget->path()), expected);
    QCOMPARE(std::filesystem::canonical(fixture.ui.FileSource->path()), expected);
    QCOMPARE(std::filesystem::canonical(fixture.ui.FileTarget->path()), expected);
}

// Each row is one run of controlsSitAtFixedPlaces, reported under the row's title, so one
// misplaced control does not hide the others.
void MainWindowTest::controlsSitAtFixedPlaces_data()
{
    QTest::addColumn<QString>("name");
    // The rectangles are x, y, width, height, not two corners.
    QTest::addColumn<QRect>("geometry");
    // Twips divided by 15; pane controls relative to their frame.
    QTest::newRow("fraSource") << "fraSource" << QRect(8, 16, 417, 233);
    // A place inside a frame: (264, 24) within fraSource at (8, 16) is (272, 40) in the
    // coordinates of the frame's own parent. Moving the frame therefore leaves this row as it is.
    QTest::newRow("FileSource") << "FileSource" << QRect(264, 24, 137, 136);
    QTest::newRow("fraTarget") << "fraTarget" << QRect(8, 272, 417, 233);
    QTest::newRow("cmdDirectoryMatch") << "cmdDirectoryMatch" << QRect(264, 200, 145, 21);
    QTest::newRow("optSequential") << "optSequential" << QRect(448, 144, 137, 33);
    QTest::newRow("txtPrefixSize") << "txtPrefixSize" << QRect(568, 232, 25, 24);
    QTest::newRow("chkFixedPrefix") << "chkFixedPrefix" << QRect(440, 352, 225, 25);
    // This rectangle is shared by cmdLenPrefix, cmdSequentialStart and cmdTemplate, so the buttons
    // lie on top of each other and only one of them may be shown at a time.
    // onlyDefaultModeControlsShown checks that for the opening state.
    QTest::newRow("cmdLenPrefix") << "cmdLenPrefix" << QRect(448, 440, 73, 49);
    QTest::newRow("cmdSequentialStart") << "cmdSequentialStart" << QRect(448, 440, 73, 49);
    QTest::newRow("cmdExit") << "cmdExit" << QRect(544, 440, 73, 49);
    // The modes after the first four: a second column of options, fields on the same rows.
    QTest::newRow("optReplace") << "optReplace" << QRect(592, 24, 137, 33);
    QTest::newRow("optTemplate") << "optTemplate" << QRect(592, 104, 137, 33);
    // Its right edge is 568 + 161 = 729, the same as that of the second options column, 592 + 137.
    // The client's width of 737 leaves 8 pixels beyond it, so widening these controls means
    // changing the last row too.
    QTest::newRow("txtFind") << "txtFind" << QRect(568, 232, 161, 23);
    QTest::newRow("cboCasePart") << "cboCasePart" << QRect(568, 264, 161, 23);
    QTest::newRow("txtCounterStep") << "txtCounterStep" << QRect(568, 352, 89, 23);
    QTest::newRow("chkWholeName") << "chkWholeName" << QRect(592, 376, 137, 25);
    QTest::newRow("cmdTemplate") << "cmdTemplate" << QRect(448, 440, 73, 49);
    QTest::newRow("frmMainClient, as wide as its rightmost control needs, as high as the band")
        << "frmMainClient" << QRect(0, 0, 737, 665);
}

// The window is not shown here, so the places have to be set by the time the fixture is built, not
// by a later layout pass.
void MainWindowTest::controlsSitAtFixedPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TestDir dir;
    WindowFixture fixture(dir.path());
    // The search goes through all descendants, so controls inside the frames are found by name
    // alone; geometry() is then relative to the direct parent, as the table expects.
    auto* control = fixture.window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->geometry(), geometry);
}

void MainWindowTest::startValues()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    QCOMPARE(w.windowTitle(), QStringLiteral("Varnholt"));
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*"));
    QCOMPARE(ui.txtPrefixSize->text(), QStringLiteral("0"));
    QCOMPARE(ui.txtFileLength->text(), QStringLiteral("2"));
    for (QLineEdit* empty : {ui.txtReplacementPrefix, ui.txtFillChar, ui.txtSequentialPrefix,
                             ui.txtSequentialStart, ui.txtSequentialSuffix})
        QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
    // Two characters limit a typed number to 99.
    QCOMPARE(ui.txtPrefixSize->maxLength(), 2);
    QCOMPARE(ui.txtFileLength->maxLength(), 2);
    QCOMPARE(ui.txtSequentialStart->maxLength(), 10);
    QVERIFY(ui.optLenPrefix->isChecked());
    for (QCheckBox* box : {ui.chkDelete, ui.chkOverwrite, ui.chkFixedPrefix, ui.chkFileLength})
        QVERIFY(!box->isChecked());
    QCOMPARE(ui.lblWorking->text(), QStringLiteral("Working........--"));
    // text() returns the caption with its ampersand, which marks the shortcut letter, so the
    // expected strings must carry it as well.
    QCOMPARE(ui.cmdLenPrefix->text(), QStringLiteral("&START"));
    QCOMPARE(ui.cmdExit->text(), QStringLiteral("E&xit"));
    // The comparison is exact, so the space at the end of the caption is part of what is expected.
    QCOMPARE(ui.chkFileLength->text(),
             QStringLiteral("Ignore files larger then final file length "));
    for (QLineEdit* empty : {ui.txtFind, ui.txtReplaceWith})
        QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
    // The choice lists are checked by the caption shown, not by the value a choice may hold behind
    // it.
    QCOMPARE(ui.cboCaseTo->currentText(), QStringLiteral("lower case"));
    QCOMPARE(ui.cboCasePart->currentText(), QStringLiteral("Name"));
    QCOMPARE(ui.txtTemplate->text(), QStringLiteral("{name}{ext}"));
    QCOMPARE(ui.txtCounterStart->text(), QStringLiteral("1"));
    QCOMPARE(ui.txtCounterStep->text(), QStringLiteral("1"));
    QCOMPARE(ui.txtCounterStart->maxLength(), 9);
    for (QCheckBox* box :
         {ui.chkRegex, ui.chkIgnoreCase, ui.chkFirstMatch, ui.chkWholeName, ui.chkFallbackModified})
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QCOMPARE(ui.cmdTemplate->text(), QStringLiteral("&START"));
}

// The order takes in the controls of all modes, hidden ones included, so that switching the mode
// does not change the sequence of those that stay.
void MainWindowTest::tabOrderIsFixedAndStartsOnTheFirstMode()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    // The sequence is not the one the eye follows: FileTarget comes after the START buttons, and
    // the drive lists and tick boxes come after Exit. A new control needs its place in this list.
    const QList<QWidget*> order = {ui.optLenPrefix,
                                   ui.optCharAdd,
                                   ui.optCharSub,
                                   ui.optSequential,
                                   ui.optReplace,
                                   ui.optCase,
                                   ui.optTemplate,
                                   ui.txtSearchPattern,
                                   ui.txtPrefixSize,
                                   ui.txtReplacementPrefix,
                                   ui.txtFileLength,
                                   ui.txtFillChar,
                                   ui.txtSequentialPrefix,
                                   ui.txtSequentialStart,
                                   ui.txtSequentialSuffix,
                                   ui.txtFind,
                                   ui.txtReplaceWith,
                                   ui.cboCaseTo,
                                   ui.cboCasePart,
                                   ui.txtTemplate,
                                   ui.txtCounterStart,
                                   ui.txtCounterStep,
                                   ui.DirSource,
                                   ui.FileSource,
                                   ui.DirTarget,
                                   ui.cmdLenPrefix,
                                   ui.cmdCharSub,
                                   ui.cmdCharAdd,
                                   ui.cmdSequentialStart,
                                   ui.cmdReplace,
                                   ui.cmdCase,
                                   ui.cmdTemplate,
                                   ui.FileTarget,
                                   ui.cmdExit,
                                   ui.DriveSource,
                                   ui.DriveTarget,
                                   ui.chkDelete,
                                   ui.chkOverwrite,
                                   ui.chkFileLength,
                                   ui.chkFixedPrefix,
                                   ui.chkRegex,
                                   ui.chkIgnoreCase,
                                   ui.chkFirstMatch,
                                   ui.chkWholeName,
                                   ui.chkFallbackModified,
                                   ui.cmdSelectAll,
                                   ui.cmdDirectoryMatch};
    // An empty result means the order holds; otherwise the text becomes the failure message.
    QVERIFY2(tabOrderBreak(order).isEmpty(), qPrintable(tabOrderBreak(order)));
    w.show();
    // No widget of the application has the focus until its window is active, so reading
    // focusWidget() without this wait could give null.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), ui.optLenPrefix);
}

// isHidden() is used because the window is not shown: isVisible() would be false for every control
// here, while isHidden() tells whether the control itself was hidden.
void MainWindowTest::onlyDefaultModeControlsShown()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    // The element type is spelled out because the list mixes labels, fields and buttons, from
    // which no common pointer type would be deduced.
    for (QWidget* shown : std::initializer_list<QWidget*>{
             ui.lblPrefixSize, ui.txtPrefixSize, ui.lblReplacementPrefix, ui.txtReplacementPrefix,
             ui.chkFixedPrefix, ui.cmdLenPrefix, ui.chkDelete, ui.chkOverwrite, ui.cmdExit,
             ui.txtSearchPattern})
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui.lblFileLength,
                                                           ui.txtFileLength,
                                                           ui.lblFillChar,
                                                           ui.txtFillChar,
                                                           ui.lblSeqPrefix,
                                                           ui.txtSequentialPrefix,
                                                           ui.lblSeqStart,
                                                           ui.txtSequentialStart,
                                                           ui.lblSeqSuffix,
                                                           ui.txtSequentialSuffix,
                                                           ui.chkFileLength,
                                                           ui.lblWorking,
                                                           ui.cmdCharAdd,
                                                           ui.cmdCharSub,
                                                           ui.cmdSequentialStart,
                                                           ui.txtFind,
                                                           ui.txtReplaceWith,
                                                           ui.chkRegex,
                                                           ui.chkIgnoreCase,
                                                           ui.chkFirstMatch,
                                                           ui.chkWholeName,
                                                           ui.cmdReplace,
                                                           ui.cboCaseTo,
                                                           ui.cboCasePart,
                                                           ui.cmdCase,
                                                           ui.txtTemplate,
                                                           ui.txtCounterStart,
                                                           ui.txtCounterStep,
                                                           ui.chkFallbackModified,
                                                           ui.cmdTemplate})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
}

void MainWindowTest::helpMenuItemsInOrder()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    QStringList names;
    QStringList captions;
    // The dash items are actions too, so they appear in both lists, and one index means the same
    // item in each.
    for (QAction* item : fixture.ui.mnuHelp->actions()) {
        names << item->objectName();
        captions << item->text();
    }
    QCOMPARE(fixture.ui.mnuHelp->title(), QStringLiteral("&Help"));
    // The first items keep their places; the later modes follow them all, and the page of
    // steps and presets comes last.
    QCOMPARE(names, (strings({"mnuHelpFLP", "mnuHelpCFA", "mnuHelpCFS", "mnuHelpSN", "mnuDash",
                              "mnuHelpAbout", "mnuHelpTech", "mnuDashModes", "mnuHelpFR",
                              "mnuHelpCC", "mnuHelpNT", "mnuDashSteps", "mnuHelpSteps"})));
    // The extra parentheses keep the macro from splitting the braced list at its commas. The empty
    // captions, fifth, eighth and twelfth, belong to mnuDash, mnuDashModes and mnuDashSteps.
    QCOMPARE(captions, (strings({"Fixed length prefix", "Character fill addition",
                                 "Character fill subtraction", "Sequential Numbering", "", "About",
                                 "Tech Support", "", "Find and replace", "Change case",
                                 "Name template", "", "Steps and presets"})));
}

// Hidden controls are measured as well, so the captions of modes not yet chosen are covered
// without switching to them.
void MainWindowTest::noCaptionIsClipped()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    for (QLabel* label : fixture.window->findChildren<QLabel*>()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(needed <= label->width(), qPrintable(label->objectName()));
    }
    for (QAbstractButton* button : fixture.window->findChildren<QAbstractButton*>()) {
        // Push buttons are left out, so their captions are not measured by this test.
        if (qobject_cast<QPushButton*>(button))
            continue;
        // The size hint covers the indicator and its gap as well as the text, so measuring the
        // text alone would let a clipped radio button or tick box pass.
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->objectName()));
    }
}

namespace {

// Measures as noCaptionIsClipped does: the text alone for a label, the whole size hint for
// anything else. The width follows the widget's current font, which lets the caller change the
// font and ask again.
int neededWidth(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->fontMetrics().horizontalAdvance(label->text());
    return widget->sizeHint().width();
}

} // namespace

// One caption in a smaller font than its neighbours looks like a fault; the whole column
// is as large as its longest caption allows, and no larger.
void MainWindowTest::captionsOfOneColumnShareTheLargestSizeThatFits()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    const QList<QList<QWidget*>> columns = {
        {ui.optLenPrefix, ui.optCharAdd, ui.optCharSub, ui.optSequential},
        {ui.chkDelete, ui.chkOverwrite, ui.chkFixedPrefix, ui.chkFileLength},
        {ui.lblSearchPattern, ui.lblPrefixSize, ui.lblReplacementPrefix, ui.lblFileLength,
         ui.lblFillChar, ui.lblSeqPrefix, ui.lblSeqStart, ui.lblSeqSuffix}};
    // One starting size per column, in the order of the columns above and read by the same index;
    // a column added there needs its size here.
    const double askedSizes[] = {8.0, 8.0, 9.75};
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QList<QWidget*>& column = columns[c];
        const double size = column.front()->font().pointSizeF();
        // One widget that would clip is enough, since the longest caption holds back the whole
        // column.
        bool largerClips = false;
        for (QWidget* widget : column) {
            const QByteArray name = widget->objectName().toUtf8();
            QVERIFY2(widget->font().pointSizeF() == size, name.constData());
            QVERIFY2(neededWidth(widget) <= widget->width(), name.constData());
            QFont larger = widget->font();
            // Tries the next quarter point. A column at 9.25 that was asked for 9.75 passes only
            // if some caption no longer fits at 9.5. The checks at the real size come first
            // because the widget keeps the larger font afterwards.
            larger.setPointSizeF(size + 0.25);
            widget->setFont(larger);
            largerClips = largerClips || neededWidth(widget) > widget->width();
        }
        // Either the column has the size asked for, and need not be pushed to its limit, or it was
        // reduced and a quarter point more would clip.
        QVERIFY2(
            size == askedSizes[c] || largerClips,
            qPrintable(column.front()->objectName() + QStringLiteral(" column at %1").arg(size)));
    }
}

void MainWindowTest::fieldsAreNamedAfterTheirLabels()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    QCOMPARE(ui.txtPrefixSize->accessibleName(), QStringLiteral("Removal prefix size"));
    QCOMPARE(ui.txtReplacementPrefix->accessibleName(), QStringLiteral("Replacement prefix"));
    QCOMPARE(ui.txtSequentialStart->accessibleName(), QStringLiteral("Sequential Start"));
    QCOMPARE(ui.FileSource->accessibleName(), QStringLiteral("Source files"));
    QCOMPARE(ui.DirTarget->accessibleName(), QStringLiteral("Target directories"));
    // Asks through the accessibility interface, as a screen reader would, because a tick box can
    // take its name from its caption without accessibleName() being set. The pointer is checked
    // before use, as the query can return null.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(ui.chkDelete);
    QVERIFY(button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Delete source file after copy"));
}

// Reads the flags the window asks for; what a window manager makes of them is not tested.
void MainWindowTest::windowHasMinimiseButNoMaximise()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const Qt::WindowFlags flags = fixture.window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void MainWindowTest::controlsDoNotMoveOnResize()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // Taken after show(), so that any placing done on showing is already in it and only the resize
    // can make a difference.
    const QRect before = ui.cmdExit->geometry();
    w.resize(w.width() + 200, w.height() + 150);
    QCOMPARE(ui.cmdExit->geometry(), before);
    // The list keeps the size it has in the geometry table, so it does not stretch into the added
    // 200 by 150 pixels either.
    QCOMPARE(ui.FileSource->size(), QSize(137, 136));
}

void MainWindowTest::windowIsCentredWhenFirstShown()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    // The window manager may place the window and add its frame only once it is mapped, so the
    // position is read after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The frame, title bar included, is centred in the part of the screen that panels leave free,
    // not in the whole screen.
    const QPoint offset = w.frameGeometry().center() - w.screen()->availableGeometry().center();
    // The horizontal and vertical offsets are added, which leaves room for rounding when a size is
    // odd: (1, 1) gives 2 and passes, (2, 1) gives 3 and fails.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

// The class is declared in a source file, so the moc output has to be included below it; without
// that the class has no meta-object and the program does not link.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"

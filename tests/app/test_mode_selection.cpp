// Choosing a naming mode, the digit filter of the numeric fields, and Exit.
#include <algorithm>
#include <utility>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/window_fixture.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Names are matched exactly, and whatever matches no test falls through to the sequential option.
// The names used by the data functions therefore have to stay the same as the ones tested here.
QRadioButton* option(const WindowControls& ui, const QString& mode)
{
    if (mode == QLatin1String("prefix"))
        return ui.optLenPrefix;
    if (mode == QLatin1String("add"))
        return ui.optCharAdd;
    if (mode == QLatin1String("sub"))
        return ui.optCharSub;
    if (mode == QLatin1String("replace"))
        return ui.optReplace;
    if (mode == QLatin1String("case"))
        return ui.optCase;
    if (mode == QLatin1String("template"))
        return ui.optTemplate;
    // "sequential" has no test of its own above; it arrives here as the remaining case.
    return ui.optSequential;
}

// Collects the object names of the mode controls that are not hidden, in the order of the list
// below and not in screen order. The tests compare the result with the lists of modeControls(),
// and QStringList equality depends on order as well as content.
QStringList shownModeControls(const WindowControls& ui)
{
    // A control left out of this list is never looked at, so it could stay on screen in the wrong
    // mode unnoticed. The fill character label and field belong to two modes but stand here once,
    // between the add and the sub controls.
    const QList<QWidget*> every = {ui.cmdLenPrefix,
                                   ui.lblPrefixSize,
                                   ui.lblReplacementPrefix,
                                   ui.txtPrefixSize,
                                   ui.txtReplacementPrefix,
                                   ui.chkFixedPrefix,
                                   ui.cmdCharAdd,
                                   ui.lblFileLength,
                                   ui.txtFileLength,
                                   ui.chkFileLength,
                                   ui.lblFillChar,
                                   ui.txtFillChar,
                                   ui.cmdCharSub,
                                   ui.lblSeqPrefix,
                                   ui.txtSequentialPrefix,
                                   ui.lblSeqStart,
                                   ui.txtSequentialStart,
                                   ui.lblSeqSuffix,
                                   ui.txtSequentialSuffix,
                                   ui.cmdSequentialStart,
                                   ui.lblFind,
                                   ui.txtFind,
                                   ui.lblReplaceWith,
                                   ui.txtReplaceWith,
                                   ui.chkRegex,
                                   ui.chkIgnoreCase,
                                   ui.chkFirstMatch,
                                   ui.chkWholeName,
                                   ui.cmdReplace,
                                   ui.lblCaseTo,
                                   ui.cboCaseTo,
                                   ui.lblCasePart,
                                   ui.cboCasePart,
                                   ui.cmdCase,
                                   ui.lblTemplate,
                                   ui.txtTemplate,
                                   ui.lblCounterStart,
                                   ui.txtCounterStart,
                                   ui.lblCounterStep,
                                   ui.txtCounterStep,
                                   ui.chkFallbackModified,
                                   ui.cmdTemplate};
    QStringList shown;
    // isHidden() asks about the control's own state, while isVisible() would also need each parent
    // up to the window to be on screen.
    for (QWidget* control : every)
        if (!control->isHidden())
            shown << control->objectName();
    return shown;
}

// The mode controls each mode shows, by the mode's short name.
QList<std::pair<QString, QStringList>> modeControls()
{
    // Each inner list keeps the relative order used in shownModeControls(). For "sub" that gives
    // lblFillChar, txtFillChar, cmdCharSub, because the shared fill controls come before
    // cmdCharSub there; any other order would fail the comparison although the right controls are
    // shown.
    return {
        {QStringLiteral("prefix"),
         strings({"cmdLenPrefix", "lblPrefixSize", "lblReplacementPrefix", "txtPrefixSize",
                  "txtReplacementPrefix", "chkFixedPrefix"})},
        {QStringLiteral("add"), strings({"cmdCharAdd", "lblFileLength", "txtFileLength",
                                         "chkFileLength", "lblFillChar", "txtFillChar"})},
        {QStringLiteral("sub"), strings({"lblFillChar", "txtFillChar", "cmdCharSub"})},
        {QStringLiteral("sequential"),
         strings({"lblSeqPrefix", "txtSequentialPrefix", "lblSeqStart", "txtSequentialStart",
                  "lblSeqSuffix", "txtSequentialSuffix", "cmdSequentialStart"})},
        {QStringLiteral("replace"),
         strings({"lblFind", "txtFind", "lblReplaceWith", "txtReplaceWith", "chkRegex",
                  "chkIgnoreCase", "chkFirstMatch", "chkWholeName", "cmdReplace"})},
        {QStringLiteral("case"),
         strings({"lblCaseTo", "cboCaseTo", "lblCasePart", "cboCasePart", "cmdCase"})},
        {QStringLiteral("template"),
         strings({"lblTemplate", "txtTemplate", "lblCounterStart", "txtCounterStart",
                  "lblCounterStep", "txtCounterStep", "chkFallbackModified", "cmdTemplate"})},
    };
}

// Runs the control's own accessibility action, as a screen reader or voice control does.
void doAccessibleAction(QWidget* control, const QString& action)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    // A failing QVERIFY only returns from this helper, not from the test that called it. Callers
    // therefore check QTest::currentTestFailed() afterwards and stop there.
    QVERIFY(accessible);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    QVERIFY(actions);
    // doAction() returns nothing, so an action the control does not offer could pass without a
    // trace. The name is checked first, and on failure the message lists the actions that are
    // offered.
    QVERIFY2(actions->actionNames().contains(action),
             qPrintable(actions->actionNames().join(QLatin1Char(','))));
    actions->doAction(action);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the slot it is named after. Each test builds its own TestDir and then its own
// WindowFixture, so no control state carries over, and the window is destroyed before the
// directory object.
class ModeSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void eachModeShowsOnlyItsOwnControls_data();
    void eachModeShowsOnlyItsOwnControls();
    void everyWayOfChoosingAModeShowsItsControls_data();
    void everyWayOfChoosingAModeShowsItsControls();
    void arrowKeyChoosesTheNextMode();
    void startOfAModeChosenThroughAccessibilityRunsThatMode();
    void modeChangeKeepsTextsChecksAndFocus();
    void fillCharacterIsSharedByBothFillModes();
    void sequentialPrefixIsDrawnAboveSearchPattern();
    void digitFilter_data();
    void digitFilter();
    void digitFilterAppliesToAllThreeNumericFields();
    void numericFieldsTakeNoComposedText();
    void tabInSequentialModeReachesTheShownPrefixField();
    void maximumLengthsHold();
    void fillCharacterHoldsOneCodePoint();
    void exitAnsweredNoChangesNothing();
    void exitAnsweredYesEndsTheProgram();
    void closingTheWindowAsksNothing();
};

void ModeSelectionTest::eachModeShowsOnlyItsOwnControls_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("shown");
    // One row per mode, named after the mode, so that a failure report tells which mode broke.
    for (const auto& [mode, shown] : modeControls())
        QTest::newRow(qPrintable(mode)) << mode << shown;
}

void ModeSelectionTest::eachModeShowsOnlyItsOwnControls()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, shown);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // From another mode first, so that every control really changes.
    QTest::mouseClick(mode == QLatin1String("sequential") ? ui.optCharAdd : ui.optSequential,
                      Qt::LeftButton);
    // For the row "sub" the clicks go to optSequential and then to optCharSub: the seven
    // sequential controls have to disappear and the three of "sub" have to appear. Only the row
    // "sequential" starts from optCharAdd.
    QTest::mouseClick(option(ui, mode), Qt::LeftButton);
    QVERIFY(option(ui, mode)->isChecked());
    // Comparing the whole list finds both a control that failed to appear and one left over from
    // the previous mode.
    QCOMPARE(shownModeControls(ui), shown);
    // These controls are not in the list of shownModeControls(), so they are checked one by one.
    // The first three stay on screen in each mode, and lblWorking stays hidden because no run was
    // started.
    QVERIFY(!ui.txtSearchPattern->isHidden());
    QVERIFY(!ui.chkDelete->isHidden());
    QVERIFY(!ui.chkOverwrite->isHidden());
    QVERIFY(ui.lblWorking->isHidden());
}

// Seven modes times two ways give fourteen rows, with names such as "prefix, accessibility".
void ModeSelectionTest::everyWayOfChoosingAModeShowsItsControls_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("shown");
    for (const auto& [mode, shown] : modeControls()) {
        for (const char* way : {"accessibility", "code"})
            QTest::addRow("%s, %s", qPrintable(mode), way)
                << QString::fromUtf8(way) << mode << shown;
    }
}

// A screen reader's "toggle" checks the option without a click; the fields must follow
// all the same, or START would run another mode than the one shown as chosen.
void ModeSelectionTest::everyWayOfChoosingAModeShowsItsControls()
{
    QFETCH(QString, way);
    QFETCH(QString, mode);
    QFETCH(QStringList, shown);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(mode == QLatin1String("sequential") ? ui.optCharAdd : ui.optSequential,
                      Qt::LeftButton);
    // Neither way sends a mouse event. setChecked() emits toggled but not clicked, so a window
    // that listened only to clicked would keep showing the fields of the mode chosen before.
    if (way == QLatin1String("accessibility"))
        doAccessibleAction(option(ui, mode), QAccessibleActionInterface::toggleAction());
    else
        option(ui, mode)->setChecked(true);
    // Failed checks inside doAccessibleAction() do not end this function, so the failure has to be
    // looked for here before going on.
    if (QTest::currentTestFailed())
        return;
    const QList<QRadioButton*> options = w.findChildren<QRadioButton*>();
    // Choosing an option without a click must still clear the one chosen before. All radio buttons
    // of the window are counted, and the expected value is a std::ptrdiff_t because QCOMPARE wants
    // the same type as count_if returns.
    QCOMPARE(std::count_if(options.begin(), options.end(),
                           [](const QRadioButton* other) { return other->isChecked(); }),
             std::ptrdiff_t{1});
    QVERIFY(option(ui, mode)->isChecked());
    QCOMPARE(shownModeControls(ui), shown);
}

void ModeSelectionTest::arrowKeyChoosesTheNextMode()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // Keyboard focus only takes effect in an active window, so the test waits for that before it
    // sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.optCharAdd->setFocus();
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    // Within a group of radio buttons the Down key moves to the next one and checks it too. No
    // click is sent to optCharSub, so its fields can only appear because the window follows the
    // checked state.
    QTest::keyClick(ui.optCharAdd, Qt::Key_Down);
    QVERIFY(ui.optCharSub->isChecked());
    QCOMPARE(shownModeControls(ui), strings({"lblFillChar", "txtFillChar", "cmdCharSub"}));
}

// Goes all the way from choosing a mode by accessibility to the renamed file on disk, so it proves
// which mode really ran and not only which fields are shown.
void ModeSelectionTest::startOfAModeChosenThroughAccessibilityRunsThatMode()
{
    TestDir dir;
    dir.write("007.jpg", "seven");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(ui.optSequential, Qt::LeftButton);
    // The sequential fields are filled on purpose. If the window still took sequential for the
    // chosen mode, a run would have usable values there and would give the file another name than
    // the expected 7.jpg.
    ui.txtSequentialPrefix->setText(QStringLiteral("img_"));
    ui.txtSequentialStart->setText(QStringLiteral("1"));
    doAccessibleAction(ui.optCharSub, QAccessibleActionInterface::toggleAction());
    if (QTest::currentTestFailed())
        return;
    // With "0" as the fill character, this mode strips the leading zeros: 007.jpg becomes 7.jpg.
    // The extension stays as it is.
    ui.txtFillChar->setText(QStringLiteral("0"));
    // With this box checked the old name must be gone after the run, which is why the list of
    // names below holds a single entry.
    ui.chkDelete->setChecked(true);
    ui.FileSource->setSelected(0, true);
    // Checked before the press: the start button of the old mode has to be gone and the one of the
    // new mode has to be there, or the press would prove nothing about what a user can reach.
    QVERIFY(ui.cmdSequentialStart->isHidden());
    QVERIFY(!ui.cmdCharSub->isHidden());
    doAccessibleAction(ui.cmdCharSub, QAccessibleActionInterface::pressAction());
    if (QTest::currentTestFailed())
        return;
    // A press from assistive technology is an animated click: it lands a moment later.
    QTRY_COMPARE(dir.names(), (std::vector<std::string>{"7.jpg"}));
    // The content shows that the file was carried over under its new name and not created empty.
    QCOMPARE(dir.read("7.jpg"), std::string("seven"));
    QVERIFY(fixture.prompter.satisfied());
}

// Changing the mode only hides and shows controls. Texts and checks in hidden fields have to
// survive, so a user can look at another mode and come back without typing again.
void ModeSelectionTest::modeChangeKeepsTextsChecksAndFocus()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    ui.txtFileLength->setText(QStringLiteral("7"));
    ui.chkFileLength->setChecked(true);
    // These two belong to the prefix mode and are hidden at this moment. They are set from code to
    // show that values of a mode that is not chosen survive the changes as well.
    ui.txtPrefixSize->setText(QStringLiteral("12"));
    ui.chkFixedPrefix->setChecked(true);
    // The handler itself moves no focus (the keyboard or mouse that chose the option may).
    ui.txtSearchPattern->setFocus();
    // click() sends no mouse event, so the button does not take the focus the way a real click
    // could. The search pattern field stays visible in both modes and can therefore keep the
    // focus.
    ui.optSequential->click();
    QCOMPARE(QApplication::focusWidget(), ui.txtSearchPattern);
    QVERIFY(ui.txtFileLength->isHidden());
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    QCOMPARE(ui.txtFileLength->text(), QStringLiteral("7"));
    QVERIFY(ui.chkFileLength->isChecked());
    QCOMPARE(ui.txtPrefixSize->text(), QStringLiteral("12"));
    QVERIFY(ui.chkFixedPrefix->isChecked());
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*"));

    // Choosing the mode that is already chosen changes nothing that can be seen.
    const QStringList before = shownModeControls(ui);
    // The button is already checked, so this click does not toggle it. The fields must neither
    // disappear nor double up with those of another mode.
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    QCOMPARE(shownModeControls(ui), before);
}

// Both fill modes use the same field, so what is typed in one is the fill character of the other.
// A change that clears the field when the mode changes would break this.
void ModeSelectionTest::fillCharacterIsSharedByBothFillModes()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    QTest::keyClicks(ui.txtFillChar, QStringLiteral("0"));
    QTest::mouseClick(ui.optCharSub, Qt::LeftButton);
    QCOMPARE(ui.txtFillChar->text(), QStringLiteral("0"));
    QVERIFY(!ui.txtFillChar->isHidden());
}

void ModeSelectionTest::sequentialPrefixIsDrawnAboveSearchPattern()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(ui.optSequential, Qt::LeftButton);
    QWidget* parent = ui.txtSequentialPrefix->parentWidget();
    const QPoint middle = ui.txtSequentialPrefix->geometry().center();
    // childAt() returns the topmost visible child at a point, which is the widget a real pointer
    // would hit. If the stacking order changed, another widget lying at the same place would be
    // returned here.
    QCOMPARE(parent->childAt(middle), ui.txtSequentialPrefix);
    const QPoint labelMiddle = ui.lblSeqPrefix->geometry().center();
    QCOMPARE(parent->childAt(labelMiddle), ui.lblSeqPrefix);
    // A label does not paint a background by default, so without this setting whatever lies
    // beneath it would show through its text.
    QVERIFY(ui.lblSeqPrefix->autoFillBackground());
    QTest::mouseClick(ui.txtSequentialPrefix, Qt::LeftButton);
    QTest::keyClicks(ui.txtSequentialPrefix, QStringLiteral("img_"));
    QCOMPARE(ui.txtSequentialPrefix->text(), QStringLiteral("img_"));
    // The pattern field must still hold its starting text, so none of the typed characters may end
    // up there.
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*"));
}

void ModeSelectionTest::digitFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Typed into "12" with the cursor at its end, or at its start for Delete.
    QTest::addColumn<QString>("expected");

    // Key codes and modifiers travel through the table as plain int columns, and digitFilter()
    // casts them back.
    const int none = Qt::NoModifier;
    QTest::newRow("digit") << int(Qt::Key_3) << none << "123";
    // Keypad digits carry a modifier of their own. A filter that turned away each key with a
    // modifier would lose them.
    QTest::newRow("keypad digit") << int(Qt::Key_4) << int(Qt::KeypadModifier) << "124";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "1";
    // From here to "alt+space" the rows name keys that must leave "12" as it is.
    QTest::newRow("letter") << int(Qt::Key_A) << none << "12";
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << "12";
    QTest::newRow("point") << int(Qt::Key_Period) << none << "12";
    QTest::newRow("space") << int(Qt::Key_Space) << none << "12";
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "12";
    QTest::newRow("ctrl+x cuts nothing") << int(Qt::Key_X) << int(Qt::ControlModifier) << "12";
    QTest::newRow("alt+letter") << int(Qt::Key_Q) << int(Qt::AltModifier) << "12";
    QTest::newRow("alt+space") << int(Qt::Key_Space) << int(Qt::AltModifier) << "12";
    // Left moves the cursor from behind the 2 to between the two digits, so the following 3 gives
    // "132". Home moves it to the front, which gives "312". An unchanged "123" would mean that the
    // filter swallowed the cursor key.
    QTest::newRow("left then digit goes before") << int(Qt::Key_Left) << none << "132";
    QTest::newRow("home then digit goes first") << int(Qt::Key_Home) << none << "312";
    QTest::newRow("delete at the start") << int(Qt::Key_Delete) << none << "2";
}

void ModeSelectionTest::digitFilter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(ui.optSequential, Qt::LeftButton);
    // The rows need room for three digits. The other two numeric fields stop at two characters, so
    // "123" would not fit in them.
    QLineEdit* field = ui.txtSequentialStart;
    field->setText(QStringLiteral("12"));
    field->setFocus();
    // The argument false moves the cursor without selecting. With a selection, the next digit
    // would replace the selected text instead of being added to it.
    if (key == Qt::Key_Delete)
        field->home(false);
    else
        field->end(false);
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Keys that move the cursor are followed by a digit to show where it went.
    if (key == Qt::Key_Left || key == Qt::Key_Home)
        QTest::keyClick(field, Qt::Key_3);
    QCOMPARE(field->text(), expected);
}

void ModeSelectionTest::digitFilterAppliesToAllThreeNumericFields()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // Each round chooses the mode first, so that its numeric field is on screen, and then types
    // the same mixed text into that field.
    for (QRadioButton* mode : {ui.optLenPrefix, ui.optCharAdd, ui.optSequential}) {
        QTest::mouseClick(mode, Qt::LeftButton);
        QLineEdit* field = mode == ui.optLenPrefix ? ui.txtPrefixSize
                           : mode == ui.optCharAdd ? ui.txtFileLength
                                                   : ui.txtSequentialStart;
        field->clear();
        // Only 1 and 2 get through, and "12" just fits the two characters allowed in the shorter
        // fields. The tab comes last because it may move the focus.
        QTest::keyClicks(field, QStringLiteral("a-1 .b2\t"));
        QCOMPARE(field->text(), QStringLiteral("12"));
        // Free-text fields take everything.
        QTest::keyClicks(ui.txtSearchPattern, QStringLiteral("x"));
    }
    // One x is typed in each of the three rounds, after the starting text "*.*".
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*xxx"));
}

// Text from an input method arrives in its own kind of event and not as key presses, so a filter
// on keys would never see it. The numeric fields have the attribute turned off for that reason.
// The window need not be shown, as only attributes are read.
void ModeSelectionTest::numericFieldsTakeNoComposedText()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    for (QLineEdit* field : {ui.txtPrefixSize, ui.txtFileLength, ui.txtSequentialStart})
        QVERIFY2(!field->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(field->objectName()));
    // The counterpart: a free-text field has to go on accepting composed characters.
    QVERIFY(ui.txtReplacementPrefix->testAttribute(Qt::WA_InputMethodEnabled));
}

void ModeSelectionTest::tabInSequentialModeReachesTheShownPrefixField()
{
    TestDir dir;
    dir.write("a.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.FileSource->setSelected(0, true);
    QTest::mouseClick(ui.optSequential, Qt::LeftButton);
    // The focus is set explicitly so that Tab starts from a known widget, whatever the click did
    // with it.
    ui.optSequential->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui.txtSequentialPrefix);
    QTest::keyClicks(ui.txtSequentialPrefix, QStringLiteral("img_"));
    QCOMPARE(ui.txtSequentialPrefix->text(), QStringLiteral("img_"));
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*"));
    // The way through the window by Tab must not disturb the file selection made at the start.
    QVERIFY(ui.FileSource->selected(0));

    // Back in another mode the search pattern takes the focus again.
    QTest::mouseClick(ui.optLenPrefix, Qt::LeftButton);
    // The focus is not set by hand this time; Tab starts from whatever holds it after the click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui.txtSearchPattern);
}

void ModeSelectionTest::maximumLengthsHold()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    ui.txtPrefixSize->clear();
    // The third digit is dropped, and the first two stay.
    QTest::keyClicks(ui.txtPrefixSize, QStringLiteral("123"));
    QCOMPARE(ui.txtPrefixSize->text(), QStringLiteral("12"));
    QTest::mouseClick(ui.optSequential, Qt::LeftButton);
    // Twelve digits are typed and the first ten stay. The field is not cleared before, so this
    // also relies on it being empty at the start.
    QTest::keyClicks(ui.txtSequentialStart, QStringLiteral("123456789012"));
    QCOMPARE(ui.txtSequentialStart->text(), QStringLiteral("1234567890"));
    // Pasted text is not filtered but still cut at the maximum length.
    ui.txtFileLength->clear();
    // insert() puts text in without key events, as pasting does. The letter x therefore gets in,
    // and "x5y" is cut to two characters.
    ui.txtFileLength->insert(QStringLiteral("x5y"));
    QCOMPARE(ui.txtFileLength->text(), QStringLiteral("x5"));
}

// The limit is one code point, which a plain maximum length cannot express, because QLineEdit
// counts UTF-16 units: a limit of one would cut the emoji in half, and a limit of two would let
// "ab" in.
void ModeSelectionTest::fillCharacterHoldsOneCodePoint()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(ui.optCharSub, Qt::LeftButton);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // The emoji is sent as the text of a single key event. keyClicks() sends one QChar at a time
    // and would split the surrogate pair.
    QTest::sendKeyEvent(QTest::Press, ui.txtFillChar, Qt::Key_unknown, emoji, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, ui.txtFillChar, Qt::Key_unknown, emoji, Qt::NoModifier);
    QCOMPARE(ui.txtFillChar->text(), emoji);
    // The field already holds its one character, so a further one is refused and does not replace
    // it.
    QTest::keyClicks(ui.txtFillChar, QStringLiteral("a"));
    QCOMPARE(ui.txtFillChar->text(), emoji);
    ui.txtFillChar->clear();
    QTest::keyClicks(ui.txtFillChar, QStringLiteral("ab"));
    QCOMPARE(ui.txtFillChar->text(), QStringLiteral("a"));
}

void ModeSelectionTest::exitAnsweredNoChangesNothing()
{
    TestDir dir;
    dir.write("a.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    // The window is put into a state that differs from its start, so that a reset after the answer
    // No would show in the checks below.
    ui.txtFillChar->setText(QStringLiteral("0"));
    ui.chkDelete->setChecked(true);
    ui.FileSource->setSelected(0, true);
    // The answer has to be scripted before the click, because the question is asked while the
    // click is being handled.
    fixture.prompter.expect("Are you sure you want to exit the program?", MessageStyle::Question,
                            "Exit?", Answer::No);
    QTest::mouseClick(ui.cmdExit, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(fixture.ender.calls, 0);
    QVERIFY(ui.optCharAdd->isChecked());
    QCOMPARE(ui.txtFillChar->text(), QStringLiteral("0"));
    QVERIFY(ui.chkDelete->isChecked());
    QVERIFY(ui.FileSource->selected(0));
    QVERIFY(w.isVisible());
}

void ModeSelectionTest::exitAnsweredYesEndsTheProgram()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    fixture.prompter.expect("Are you sure you want to exit the program?", MessageStyle::Question,
                            "Exit?", Answer::Yes);
    QTest::mouseClick(ui.cmdExit, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    // The recording ender counts the call and does not end the process, so the test can go on and
    // check that it came exactly once.
    QCOMPARE(fixture.ender.calls, 1);
}

// Only the Exit button asks and calls the ender. Closing the window does neither, so no answer is
// scripted, and a question would show up in the list of messages.
void ModeSelectionTest::closingTheWindowAsksNothing()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QVERIFY(w.close());
    QVERIFY(fixture.prompter.shown().empty());
    QCOMPARE(fixture.ender.calls, 0);
}

// Creates the QApplication and runs the slots. The moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(ModeSelectionTest)
#include "test_mode_selection.moc"

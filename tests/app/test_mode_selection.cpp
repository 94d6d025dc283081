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
#include "platform/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

QRadioButton* option(FrmMain& w, const QString& mode)
{
    if (mode == QLatin1String("prefix"))
        return w.optLenPrefix;
    if (mode == QLatin1String("add"))
        return w.optCharAdd;
    if (mode == QLatin1String("sub"))
        return w.optCharSub;
    return w.optSequential;
}

QStringList shownModeControls(FrmMain& w)
{
    const QList<QWidget*> twenty = {
        w.cmdLenPrefix,         w.lblPrefixSize,  w.lblReplacementPrefix, w.txtPrefixSize,
        w.txtReplacementPrefix, w.chkFixedPrefix, w.cmdCharAdd,           w.lblFileLength,
        w.txtFileLength,        w.chkFileLength,  w.lblFillChar,          w.txtFillChar,
        w.cmdCharSub,           w.lblSeqPrefix,   w.txtSequentialPrefix,  w.lblSeqStart,
        w.txtSequentialStart,   w.lblSeqSuffix,   w.txtSequentialSuffix,  w.cmdSequentialStart};
    QStringList shown;
    for (QWidget* control : twenty)
        if (!control->isHidden())
            shown << control->objectName();
    return shown;
}

// The mode controls each mode shows, by the mode's short name.
QList<std::pair<QString, QStringList>> modeColumns()
{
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
    };
}

// Runs the control's own accessibility action, as a screen reader or voice control does.
void doAccessibleAction(QWidget* control, const QString& action)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY2(actions->actionNames().contains(action),
             qPrintable(actions->actionNames().join(QLatin1Char(','))));
    actions->doAction(action);
}

} // namespace

class ModeSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void eachModeShowsItsColumn_data();
    void eachModeShowsItsColumn();
    void everyWayOfChoosingAModeShowsItsColumn_data();
    void everyWayOfChoosingAModeShowsItsColumn();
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

void ModeSelectionTest::eachModeShowsItsColumn_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("shown");
    for (const auto& [mode, shown] : modeColumns())
        QTest::newRow(qPrintable(mode)) << mode << shown;
}

void ModeSelectionTest::eachModeShowsItsColumn()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, shown);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    // From another mode first, so every column is really applied.
    QTest::mouseClick(mode == QLatin1String("sequential") ? w.optCharAdd : w.optSequential,
                      Qt::LeftButton);
    QTest::mouseClick(option(w, mode), Qt::LeftButton);
    QVERIFY(option(w, mode)->isChecked());
    QCOMPARE(shownModeControls(w), shown);
    QVERIFY(!w.txtSearchPattern->isHidden());
    QVERIFY(!w.chkDelete->isHidden());
    QVERIFY(!w.chkOverwrite->isHidden());
    QVERIFY(w.lblWorking->isHidden());
}

void ModeSelectionTest::everyWayOfChoosingAModeShowsItsColumn_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("shown");
    for (const auto& [mode, shown] : modeColumns()) {
        for (const char* way : {"accessibility", "code"})
            QTest::addRow("%s, %s", qPrintable(mode), way)
                << QString::fromUtf8(way) << mode << shown;
    }
}

// A screen reader's "toggle" checks the option without a click; the fields must follow
// all the same, or START would run another mode than the one shown as chosen.
void ModeSelectionTest::everyWayOfChoosingAModeShowsItsColumn()
{
    QFETCH(QString, way);
    QFETCH(QString, mode);
    QFETCH(QStringList, shown);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QTest::mouseClick(mode == QLatin1String("sequential") ? w.optCharAdd : w.optSequential,
                      Qt::LeftButton);
    if (way == QLatin1String("accessibility"))
        doAccessibleAction(option(w, mode), QAccessibleActionInterface::toggleAction());
    else
        option(w, mode)->setChecked(true);
    if (QTest::currentTestFailed())
        return;
    const QList<QRadioButton*> options = w.findChildren<QRadioButton*>();
    QCOMPARE(std::count_if(options.begin(), options.end(),
                           [](const QRadioButton* other) { return other->isChecked(); }),
             std::ptrdiff_t{1});
    QVERIFY(option(w, mode)->isChecked());
    QCOMPARE(shownModeControls(w), shown);
}

void ModeSelectionTest::arrowKeyChoosesTheNextMode()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.optCharAdd->setFocus();
    QTest::mouseClick(w.optCharAdd, Qt::LeftButton);
    QTest::keyClick(w.optCharAdd, Qt::Key_Down);
    QVERIFY(w.optCharSub->isChecked());
    QCOMPARE(shownModeControls(w), strings({"lblFillChar", "txtFillChar", "cmdCharSub"}));
}

void ModeSelectionTest::startOfAModeChosenThroughAccessibilityRunsThatMode()
{
    TestDir dir;
    dir.write("007.jpg", "seven");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QTest::mouseClick(w.optSequential, Qt::LeftButton);
    w.txtSequentialPrefix->setText(QStringLiteral("img_"));
    w.txtSequentialStart->setText(QStringLiteral("1"));
    doAccessibleAction(w.optCharSub, QAccessibleActionInterface::toggleAction());
    if (QTest::currentTestFailed())
        return;
    w.txtFillChar->setText(QStringLiteral("0"));
    w.chkDelete->setChecked(true);
    w.FileSource->setSelected(0, true);
    QVERIFY(w.cmdSequentialStart->isHidden());
    QVERIFY(!w.cmdCharSub->isHidden());
    doAccessibleAction(w.cmdCharSub, QAccessibleActionInterface::pressAction());
    if (QTest::currentTestFailed())
        return;
    // A press from assistive technology is an animated click: it lands a moment later.
    QTRY_COMPARE(dir.names(), (std::vector<std::string>{"7.jpg"}));
    QCOMPARE(dir.read("7.jpg"), std::string("seven"));
    QVERIFY(fixture.prompter.satisfied());
}

void ModeSelectionTest::modeChangeKeepsTextsChecksAndFocus()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.optCharAdd, Qt::LeftButton);
    w.txtFileLength->setText(QStringLiteral("7"));
    w.chkFileLength->setChecked(true);
    w.txtPrefixSize->setText(QStringLiteral("12"));
    w.chkFixedPrefix->setChecked(true);
    // The handler itself moves no focus (the keyboard or mouse that chose the option may).
    w.txtSearchPattern->setFocus();
    w.optSequential->setChecked(true);
    w.optSequentialClick();
    QCOMPARE(QApplication::focusWidget(), w.txtSearchPattern);
    QVERIFY(w.txtFileLength->isHidden());
    QTest::mouseClick(w.optCharAdd, Qt::LeftButton);
    QCOMPARE(w.txtFileLength->text(), QStringLiteral("7"));
    QVERIFY(w.chkFileLength->isChecked());
    QCOMPARE(w.txtPrefixSize->text(), QStringLiteral("12"));
    QVERIFY(w.chkFixedPrefix->isChecked());
    QCOMPARE(w.txtSearchPattern->text(), QStringLiteral("*.*"));

    // Choosing the mode that is already chosen changes nothing that can be seen.
    const QStringList before = shownModeControls(w);
    QTest::mouseClick(w.optCharAdd, Qt::LeftButton);
    QCOMPARE(shownModeControls(w), before);
}

void ModeSelectionTest::fillCharacterIsSharedByBothFillModes()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QTest::mouseClick(w.optCharAdd, Qt::LeftButton);
    QTest::keyClicks(w.txtFillChar, QStringLiteral("0"));
    QTest::mouseClick(w.optCharSub, Qt::LeftButton);
    QCOMPARE(w.txtFillChar->text(), QStringLiteral("0"));
    QVERIFY(!w.txtFillChar->isHidden());
}

void ModeSelectionTest::sequentialPrefixIsDrawnAboveSearchPattern()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QTest::mouseClick(w.optSequential, Qt::LeftButton);
    QWidget* parent = w.txtSequentialPrefix->parentWidget();
    const QPoint middle = w.txtSequentialPrefix->geometry().center();
    QCOMPARE(parent->childAt(middle), w.txtSequentialPrefix);
    const QPoint labelMiddle = w.lblSeqPrefix->geometry().center();
    QCOMPARE(parent->childAt(labelMiddle), w.lblSeqPrefix);
    QVERIFY(w.lblSeqPrefix->autoFillBackground());
    QTest::mouseClick(w.txtSequentialPrefix, Qt::LeftButton);
    QTest::keyClicks(w.txtSequentialPrefix, QStringLiteral("img_"));
    QCOMPARE(w.txtSequentialPrefix->text(), QStringLiteral("img_"));
    QCOMPARE(w.txtSearchPattern->text(), QStringLiteral("*.*"));
}

void ModeSelectionTest::digitFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected"); // typed into "12" with the cursor at its end

    const int none = Qt::NoModifier;
    QTest::newRow("digit") << int(Qt::Key_3) << none << "123";
    QTest::newRow("keypad digit") << int(Qt::Key_4) << int(Qt::KeypadModifier) << "124";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "1";
    QTest::newRow("letter") << int(Qt::Key_A) << none << "12";
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << "12";
    QTest::newRow("point") << int(Qt::Key_Period) << none << "12";
    QTest::newRow("space") << int(Qt::Key_Space) << none << "12";
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "12";
    QTest::newRow("ctrl+x cuts nothing") << int(Qt::Key_X) << int(Qt::ControlModifier) << "12";
    QTest::newRow("alt+letter") << int(Qt::Key_Q) << int(Qt::AltModifier) << "12";
    QTest::newRow("alt+space") << int(Qt::Key_Space) << int(Qt::AltModifier) << "12";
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
    w.show();
    QTest::mouseClick(w.optSequential, Qt::LeftButton);
    QLineEdit* field = w.txtSequentialStart;
    field->setText(QStringLiteral("12"));
    field->setFocus();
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
    w.show();
    for (QRadioButton* mode : {w.optLenPrefix, w.optCharAdd, w.optSequential}) {
        QTest::mouseClick(mode, Qt::LeftButton);
        QLineEdit* field = mode == w.optLenPrefix ? w.txtPrefixSize
                           : mode == w.optCharAdd ? w.txtFileLength
                                                  : w.txtSequentialStart;
        field->clear();
        QTest::keyClicks(field, QStringLiteral("a-1 .b2\t"));
        QCOMPARE(field->text(), QStringLiteral("12"));
        // Free-text fields take everything.
        QTest::keyClicks(w.txtSearchPattern, QStringLiteral("x"));
    }
    QCOMPARE(w.txtSearchPattern->text(), QStringLiteral("*.*xxx"));
}

void ModeSelectionTest::numericFieldsTakeNoComposedText()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    for (QLineEdit* field : {w.txtPrefixSize, w.txtFileLength, w.txtSequentialStart})
        QVERIFY2(!field->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(field->objectName()));
    QVERIFY(w.txtReplacementPrefix->testAttribute(Qt::WA_InputMethodEnabled));
}

void ModeSelectionTest::tabInSequentialModeReachesTheShownPrefixField()
{
    TestDir dir;
    dir.write("a.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.FileSource->setSelected(0, true);
    QTest::mouseClick(w.optSequential, Qt::LeftButton);
    w.optSequential->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.txtSequentialPrefix);
    QTest::keyClicks(w.txtSequentialPrefix, QStringLiteral("img_"));
    QCOMPARE(w.txtSequentialPrefix->text(), QStringLiteral("img_"));
    QCOMPARE(w.txtSearchPattern->text(), QStringLiteral("*.*"));
    QVERIFY(w.FileSource->selected(0));

    // Back in another mode the search pattern takes the focus again.
    QTest::mouseClick(w.optLenPrefix, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.txtSearchPattern);
}

void ModeSelectionTest::maximumLengthsHold()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    w.txtPrefixSize->clear();
    QTest::keyClicks(w.txtPrefixSize, QStringLiteral("123"));
    QCOMPARE(w.txtPrefixSize->text(), QStringLiteral("12"));
    QTest::mouseClick(w.optSequential, Qt::LeftButton);
    QTest::keyClicks(w.txtSequentialStart, QStringLiteral("123456789012"));
    QCOMPARE(w.txtSequentialStart->text(), QStringLiteral("1234567890"));
    // Pasted text is not filtered but still cut at the maximum length.
    w.txtFileLength->clear();
    w.txtFileLength->insert(QStringLiteral("x5y"));
    QCOMPARE(w.txtFileLength->text(), QStringLiteral("x5"));
}

void ModeSelectionTest::fillCharacterHoldsOneCodePoint()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QTest::mouseClick(w.optCharSub, Qt::LeftButton);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    QTest::sendKeyEvent(QTest::Press, w.txtFillChar, Qt::Key_unknown, emoji, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w.txtFillChar, Qt::Key_unknown, emoji, Qt::NoModifier);
    QCOMPARE(w.txtFillChar->text(), emoji);
    QTest::keyClicks(w.txtFillChar, QStringLiteral("a"));
    QCOMPARE(w.txtFillChar->text(), emoji);
    w.txtFillChar->clear();
    QTest::keyClicks(w.txtFillChar, QStringLiteral("ab"));
    QCOMPARE(w.txtFillChar->text(), QStringLiteral("a"));
}

void ModeSelectionTest::exitAnsweredNoChangesNothing()
{
    TestDir dir;
    dir.write("a.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    QTest::mouseClick(w.optCharAdd, Qt::LeftButton);
    w.txtFillChar->setText(QStringLiteral("0"));
    w.chkDelete->setChecked(true);
    w.FileSource->setSelected(0, true);
    fixture.prompter.expect("Are you sure you want to exit the program?", MessageStyle::Question,
                            "Exit?", Answer::No);
    QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(fixture.ender.calls, 0);
    QCOMPARE(w.overwriteAnswer, Answer::No);
    QVERIFY(w.optCharAdd->isChecked());
    QCOMPARE(w.txtFillChar->text(), QStringLiteral("0"));
    QVERIFY(w.chkDelete->isChecked());
    QVERIFY(w.FileSource->selected(0));
    QVERIFY(w.isVisible());
}

void ModeSelectionTest::exitAnsweredYesEndsTheProgram()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    fixture.prompter.expect("Are you sure you want to exit the program?", MessageStyle::Question,
                            "Exit?", Answer::Yes);
    QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(fixture.ender.calls, 1);
}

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

QTEST_MAIN(ModeSelectionTest)
#include "test_mode_selection.moc"

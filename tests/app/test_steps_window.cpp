// The steps list of the real window: its buttons, the mode controls editing the selected
// step, the line that says how many steps START runs, a run of three steps over a folder,
// and a wrong field of a step that sends the user to it.
#include <QListWidget>
#include <QTest>

#include "app/window_fixture.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Drives the steps list of a real window with simulated input and compares the widgets with
// expected values. The table test replays strings of actions through play(), and small readers
// then turn the list, the buttons and the fields into plain values that a table row can hold. The
// other tests each build a window over a temporary folder and check a run, the way to a wrong
// field, the tab order and the layout. Steps are numbered from 1 in the helpers, as in the item
// texts, while list rows count from 0, which leaves 0 free to mean that no step is selected.
QListWidgetItem* itemOf(const WindowControls& ui, int number)
{
    QListWidgetItem* item = ui.lstSteps->item(number - 1);
    // QListWidget::item() gives null for a row outside the list. qFatal ends the program there, so
    // callers can use the result unchecked.
    if (!item)
        qFatal("there is no step %d", number);
    return item;
}

// The rectangle of an item is in viewport coordinates, so the click goes to the viewport and not
// to the list itself. Nothing scrolls first: the step must already be in view. With Ctrl held, a
// click on a selected step takes its selection away.
void clickStep(const WindowControls& ui, int number, Qt::KeyboardModifiers keys = {})
{
    const QRect place = ui.lstSteps->visualItemRect(itemOf(ui, number));
    QTest::mouseClick(ui.lstSteps->viewport(), Qt::LeftButton, keys, place.center());
}

// Plays one action of the table on the window: "add", "remove", "up", "down",
// "mode OPTION", "set CONTROL=VALUE", "select N", "deselect N", "untick N", "tick N".
void play(const FrmMain& window, const WindowControls& ui, const QString& action)
{
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    // The rest runs to the end of the action, spaces included: "set txtTemplate={n:2} {name}{ext}"
    // gives the verb "set" and the rest "txtTemplate={n:2} {name}{ext}".
    const QString rest = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("add")) {
        QTest::mouseClick(ui.cmdAddStep, Qt::LeftButton);
    } else if (verb == QLatin1String("remove")) {
        QTest::mouseClick(ui.cmdRemoveStep, Qt::LeftButton);
    } else if (verb == QLatin1String("up")) {
        QTest::mouseClick(ui.cmdMoveStepUp, Qt::LeftButton);
    } else if (verb == QLatin1String("down")) {
        QTest::mouseClick(ui.cmdMoveStepDown, Qt::LeftButton);
    } else if (verb == QLatin1String("mode")) {
        QTest::mouseClick(control<QRadioButton>(window, qPrintable(rest)), Qt::LeftButton);
    } else if (verb == QLatin1String("set")) {
        // Only the first "=" divides the control's name from its value; a later one stays in the
        // value.
        setField(control<QWidget>(window, qPrintable(rest.section(QLatin1Char('='), 0, 0))),
                 rest.section(QLatin1Char('='), 1));
    } else if (verb == QLatin1String("select")) {
        // A number that does not parse becomes 0, which itemOf turns into row -1 and stops on.
        clickStep(ui, rest.toInt());
    } else if (verb == QLatin1String("deselect")) {
        clickStep(ui, rest.toInt(), Qt::ControlModifier);
    } else if (verb == QLatin1String("untick") || verb == QLatin1String("tick")) {
        // The tick is set on the item rather than clicked, so the selection stays where it was:
        // after three adds, "untick 2" leaves step 3 selected.
        itemOf(ui, rest.toInt())
            ->setCheckState(verb == QLatin1String("tick") ? Qt::Checked : Qt::Unchecked);
    } else {
        // A misspelt action stops the program, so a row cannot pass with one of its actions left
        // out.
        qFatal("no action %s", qPrintable(action));
    }
}

// Each text starts with the step's number, so comparing the texts also checks that steps are
// renumbered after a move or a removal.
QStringList itemTexts(const WindowControls& ui)
{
    QStringList texts;
    for (int i = 0; i < ui.lstSteps->count(); ++i)
        texts << ui.lstSteps->item(i)->text();
    return texts;
}

// "x" for a ticked step, "-" for one switched off.
QString ticks(const WindowControls& ui)
{
    QString marks;
    for (int i = 0; i < ui.lstSteps->count(); ++i)
        marks +=
            ui.lstSteps->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('-');
    return marks;
}

// Reads the selection and not the current row, because a Ctrl+click can leave a row current
// without its being selected.
int selectedStep(const WindowControls& ui)
{
    const QList<QListWidgetItem*> selected = ui.lstSteps->selectedItems();
    return selected.isEmpty() ? 0 : ui.lstSteps->row(selected.front()) + 1;
}

// "RUD": Remove, Move Up and Move Down enabled; "-" in the place of one that is not.
QString enabledButtons(const WindowControls& ui)
{
    QString marks;
    marks += ui.cmdRemoveStep->isEnabled() ? QLatin1Char('R') : QLatin1Char('-');
    marks += ui.cmdMoveStepUp->isEnabled() ? QLatin1Char('U') : QLatin1Char('-');
    marks += ui.cmdMoveStepDown->isEnabled() ? QLatin1Char('D') : QLatin1Char('-');
    return marks;
}

// Gives a field's value in the form the table writes it. A combo box answers with the data of its
// choice, such as "upper", not with the words it displays, and a check box answers "1" or nothing.
QString valueOf(QWidget* field)
{
    if (auto* text = qobject_cast<QLineEdit*>(field))
        return text->text();
    if (auto* choices = qobject_cast<QComboBox*>(field))
        return choices->currentData().toString();
    if (auto* tick = qobject_cast<QCheckBox*>(field))
        return tick->isChecked() ? QStringLiteral("1") : QString();
    // qFatal does not return, so no value is needed after it.
    qFatal("%s is no mode field", qPrintable(field->objectName()));
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The add comes first because a new step is selected at once, and the mode and set actions after
// it then edit that step. Played the other way round, they would edit the step selected before.
const QStringList kFirst =
    strings({"add", "mode optReplace", "set txtFind=_", "set txtReplaceWith=-"});
const QStringList kSecond = strings({"add", "mode optCase", "set cboCaseTo=upper"});
const QStringList kThird =
    strings({"add", "mode optTemplate", "set txtTemplate={n:2} {name}{ext}"});
// Constants of one file are initialised from top to bottom, so this sum must stay below its three
// parts.
const QStringList kThree = kFirst + kSecond + kThird;
// The number is part of the text, so these three fit only a step in its first place; rows that
// move a step spell out its new text.
const char* const kFirstItem = "1. Find and replace: find=_ with=-";
const char* const kSecondItem = "2. Change case: to=upper part=name";
const char* const kThirdItem = "3. Name template: template=\"{n:2} {name}{ext}\" start=1 step=1";

} // namespace

class StepsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with listActions by the "_data" ending, so the two must be renamed
    // together.
    void listActions_data();
    void listActions();
    void startRunsTheTickedStepsOverTheFolder();
    void aWrongFieldInAStepSelectsItAndFocusesTheField();
    void theNewControlsComeLastInTheTabOrder();
    void theBandSitsBelowTheFirstClientArea();
};

void StepsWindowTest::listActions_data()
{
    // The rows below stream their values in this order and with these types, and listActions
    // fetches them by these names.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("count"); // empty: the line is hidden
    // The option checked, then CONTROL=VALUE the mode controls show, ";" between.
    QTest::addColumn<QString>("shows");

    QTest::newRow("an empty list: the mode alone")
        << QStringList() << QStringList() << text("") << 0 << text("---") << text("")
        << text("optLenPrefix");
    QTest::newRow("add copies what the controls hold and selects it")
        << kFirst << strings({kFirstItem}) << text("x") << 1 << text("R--") << text("Runs 1 step")
        << text("optReplace;txtFind=_;txtReplaceWith=-");
    QTest::newRow("three steps, the last selected")
        << kThree << strings({kFirstItem, kSecondItem, kThirdItem}) << text("xxx") << 3
        << text("RU-") << text("Runs 3 steps") << text("optTemplate;txtTemplate={n:2} {name}{ext}");
    QTest::newRow("selecting a step loads its mode and fields")
        << kThree + strings({"select 1"}) << strings({kFirstItem, kSecondItem, kThirdItem})
        << text("xxx") << 1 << text("R-D") << text("Runs 3 steps")
        << text("optReplace;txtFind=_;txtReplaceWith=-");
    // The second add copies "_" into step 2 and the set then changes it to "x" there alone. Going
    // back to step 1 must bring "_" back into the field.
    QTest::newRow("two steps of one mode each load their own fields")
        << kFirst + strings({"add", "set txtFind=x", "select 1"})
        << strings({kFirstItem, "2. Find and replace: find=x with=-"}) << text("xx") << 1
        << text("R-D") << text("Runs 2 steps") << text("optReplace;txtFind=_");
    QTest::newRow("a field change changes the selected step at once")
        << kThree + strings({"select 1", "set txtFind=a", "set chkRegex=1"})
        << strings({"1. Find and replace: find=a with=- regex", kSecondItem, kThirdItem})
        << text("xxx") << 1 << text("R-D") << text("Runs 3 steps")
        << text("optReplace;txtFind=a;chkRegex=1");
    QTest::newRow("another mode chosen changes the selected step's mode")
        << kThree + strings({"select 2", "mode optCharAdd"})
        << strings({kFirstItem, "2. Character fill addition: length=2 fill=\"\"", kThirdItem})
        << text("xxx") << 2 << text("RUD") << text("Runs 3 steps")
        << text("optCharAdd;txtFileLength=2");
    // No select is needed, since the third step is still selected from its add. The selection
    // follows it to place 2, where it can move both ways.
    QTest::newRow("move up")
        << kThree + strings({"up"})
        << strings({kFirstItem, "2. Name template: template=\"{n:2} {name}{ext}\" start=1 step=1",
                    "3. Change case: to=upper part=name"})
        << text("xxx") << 2 << text("RUD") << text("Runs 3 steps") << text("optTemplate");
    // Unticking step 1 gives "-xx"; moving it down swaps the first two marks to "x-x", and two
    // steps are left to run.
    QTest::newRow("move down, the tick going with its step")
        << kThree + strings({"untick 1", "select 1", "down"})
        << strings({"1. Change case: to=upper part=name", "2. Find and replace: find=_ with=-",
                    kThirdItem})
        << text("x-x") << 2 << text("RUD") << text("Runs 2 steps") << text("optReplace;txtFind=_");
    QTest::newRow("the first step cannot move up, the last not down")
        << kFirst + strings({"add"}) << strings({kFirstItem, "2. Find and replace: find=_ with=-"})
        << text("xx") << 2 << text("RU-") << text("Runs 2 steps") << text("optReplace");
    // The old step 3 moves into place 2 and is now the last, so Move Up is enabled and Move Down
    // is not.
    QTest::newRow("remove selects the step that took its place")
        << kThree + strings({"select 2", "remove"})
        << strings({kFirstItem, "2. Name template: template=\"{n:2} {name}{ext}\" start=1 step=1"})
        << text("xx") << 2 << text("RU-") << text("Runs 2 steps") << text("optTemplate");
    QTest::newRow("remove the last selects the one before")
        << kThree + strings({"remove"}) << strings({kFirstItem, kSecondItem}) << text("xx") << 2
        << text("RU-") << text("Runs 2 steps") << text("optCase;cboCaseTo=upper");
    QTest::newRow("a step switched off is not counted")
        << kThree + strings({"untick 2"}) << strings({kFirstItem, kSecondItem, kThirdItem})
        << text("x-x") << 3 << text("RU-") << text("Runs 2 steps") << text("optTemplate");
    QTest::newRow("switched on again")
        << kThree + strings({"untick 2", "untick 3", "tick 2"})
        << strings({kFirstItem, kSecondItem, kThirdItem}) << text("xx-") << 3 << text("RU-")
        << text("Runs 2 steps") << text("optTemplate");
    // The line stays visible at 0 because the list still holds a step; it is hidden only for an
    // empty list.
    QTest::newRow("every step switched off")
        << kFirst + strings({"untick 1"}) << strings({kFirstItem}) << text("-") << 1 << text("R--")
        << text("Runs 0 steps") << text("optReplace");
    // After the deselect, the new text and mode reach the controls but not the step, whose item
    // must still read find=_.
    QTest::newRow("with no step selected the controls edit none")
        << kFirst + strings({"deselect 1", "set txtFind=zzz", "mode optCase"})
        << strings({kFirstItem}) << text("x") << 0 << text("---") << text("Runs 1 step")
        << text("optCase");
    // The mode controls keep the values of the removed step.
    QTest::newRow("the last step removed: the list is empty, the line hidden")
        << kFirst + strings({"remove"}) << QStringList() << text("") << 0 << text("---") << text("")
        << text("optReplace;txtFind=_");
}

void StepsWindowTest::listActions()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, items);
    QFETCH(QString, ticked);
    QFETCH(int, selected);
    QFETCH(QString, buttons);
    QFETCH(QString, count);
    QFETCH(QString, shows);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // The window has to be on screen: a child of a hidden window reports isVisible() as false, and
    // the line that counts the steps is checked by it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const QString& action : actions)
        play(w, ui, action);

    QCOMPARE(itemTexts(ui), items);
    QCOMPARE(ticks(ui), ticked);
    QCOMPARE(selectedStep(ui), selected);
    QCOMPARE(enabledButtons(ui), buttons);
    QVERIFY(ui.cmdAddStep->isEnabled());
    QCOMPARE(ui.lblStepCount->isVisible(), !count.isEmpty());
    if (!count.isEmpty())
        QCOMPARE(ui.lblStepCount->text(), count);
    // The first part names the radio button that must be checked and the others are fields, so a
    // value in this column cannot hold a ";".
    const QStringList shown = shows.split(QLatin1Char(';'));
    QVERIFY2(control<QRadioButton>(w, qPrintable(shown.front()))->isChecked(),
             qPrintable(shown.front()));
    for (const QString& field : shown.mid(1)) {
        const QString name = field.section(QLatin1Char('='), 0, 0);
        QCOMPARE(valueOf(control<QWidget>(w, qPrintable(name))),
                 field.section(QLatin1Char('='), 1));
    }
}

// Spaces to underscores, then upper case, then a counter in front: one START, and each file
// moved once, from its old name to its last.
void StepsWindowTest::startRunsTheTickedStepsOverTheFolder()
{
    TestDir dir;
    dir.write("a b.txt", "first");
    dir.write("c d.txt", "second");
    dir.write("e.txt", "third");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    ui.FileSource->selectAll();
    ui.chkDelete->setChecked(true);
    addStep(ui, ui.optReplace, {{ui.txtFind, " "}, {ui.txtReplaceWith, "_"}});
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}});
    // If this step ran it would put an "x" into the names, so the names expected below also show
    // that it was skipped.
    addStep(ui, ui.optLenPrefix, {{ui.txtPrefixSize, "0"}, {ui.txtReplacementPrefix, "x"}});
    addStep(ui, ui.optTemplate, {{ui.txtTemplate, "{n:2}_{name}{ext}"}});
    // The third step switched off: the one before and the one after meet.
    itemOf(ui, 3)->setCheckState(Qt::Unchecked);
    QCOMPARE(ui.lblStepCount->text(), QStringLiteral("Runs 3 steps"));

    // The START shown is the last step's mode's; it runs the list.
    QVERIFY(ui.cmdTemplate->isVisible());
    // "a b.txt" becomes "a_b.txt", then "A_B.txt", then "01_A_B.txt": the case step leaves the
    // extension alone and {n:2} pads the counter to two digits.
    QTest::mouseClick(ui.cmdTemplate, Qt::LeftButton);

    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(dir.names(), (std::vector<std::string>{"01_A_B.txt", "02_C_D.txt", "03_E.txt"}));
    QCOMPARE(dir.read("01_A_B.txt"), std::string("first"));
    QCOMPARE(dir.read("03_E.txt"), std::string("third"));
    // The steps stay for the next run.
    QCOMPARE(ui.lstSteps->count(), 4);
}

void StepsWindowTest::aWrongFieldInAStepSelectsItAndFocusesTheField()
{
    TestDir dir;
    dir.write("a.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // Waits for an active window, not just a visible one, because the test goes on to read the
    // application's focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.FileSource->selectAll();
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}});
    // The empty Find sits in the middle step while the third stays selected, so the selection has
    // to move for the test to pass.
    addStep(ui, ui.optReplace, {{ui.txtFind, ""}, {ui.txtReplaceWith, "x"}});
    addStep(ui, ui.optCharAdd, {{ui.txtFileLength, "9"}, {ui.txtFillChar, "0"}});
    QCOMPARE(selectedStep(ui), 3);

    // The prompt comes up during the click, so it must be expected beforehand.
    fixture.prompter.expect("Step 2 (Find and replace): Find cannot be empty. Type the text to "
                            "look for.",
                            MessageStyle::Exclamation);
    QTest::mouseClick(ui.cmdCharAdd, Qt::LeftButton);

    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(dir.names(), std::vector<std::string>{"a.txt"});
    QCOMPARE(selectedStep(ui), 2);
    QVERIFY(ui.optReplace->isChecked());
    QCOMPARE(ui.txtReplaceWith->text(), QStringLiteral("x"));
    // Polls for a while, as the focus may arrive only once events have been handled.
    QTRY_COMPARE(QApplication::focusWidget(), ui.txtFind);
    // Going there changed no step.
    QCOMPARE(itemTexts(ui),
             strings({"1. Change case: to=upper part=name", "2. Find and replace: find=\"\" with=x",
                      "3. Character fill addition: length=9 fill=0"}));

    // Left the only step, it runs as its mode alone, message and all; the focus still finds
    // the step while no step is selected and another mode is shown.
    clickStep(ui, 3);
    // Removing step 3 and then step 1 leaves Find and replace, renumbered from 2 to 1.
    ui.cmdRemoveStep->click();
    clickStep(ui, 1);
    ui.cmdRemoveStep->click();
    clickStep(ui, 1, Qt::ControlModifier);
    QTest::mouseClick(ui.optCase, Qt::LeftButton);
    QCOMPARE(selectedStep(ui), 0);
    fixture.prompter.expect("Find cannot be empty. Type the text to look for.",
                            MessageStyle::Exclamation);
    // This START belongs to the mode shown, Change case, yet the message expected is that of the
    // Find and replace step in the list.
    QTest::mouseClick(ui.cmdCase, Qt::LeftButton);
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(selectedStep(ui), 1);
    QVERIFY(ui.optReplace->isChecked());
    QTRY_COMPARE(QApplication::focusWidget(), ui.txtFind);
}

void StepsWindowTest::theNewControlsComeLastInTheTabOrder()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    // The order starts with the two controls before the steps list and ends with optLenPrefix,
    // where Tab goes on after Move Down.
    const QList<QWidget*> order = {ui.cmdSelectAll,    ui.cmdDirectoryMatch, ui.lstSteps,
                                   ui.cmdAddStep,      ui.cmdRemoveStep,     ui.cmdMoveStepUp,
                                   ui.cmdMoveStepDown, ui.optLenPrefix};
    // With three steps and the middle one selected, every button can act.
    ui.cmdAddStep->click();
    ui.cmdAddStep->click();
    ui.lstSteps->setCurrentRow(0);
    ui.cmdAddStep->click();
    ui.lstSteps->setCurrentRow(1);
    // Tab passes over a disabled button, so all three must be enabled before the order is checked.
    QCOMPARE(enabledButtons(ui), QStringLiteral("RUD"));
    QVERIFY2(tabOrderBreak(order).isEmpty(), qPrintable(tabOrderBreak(order)));
    QCOMPARE(ui.lblSteps->buddy(), ui.lstSteps);
    QCOMPARE(ui.lstSteps->accessibleName(), QStringLiteral("Steps"));
}

void StepsWindowTest::theBandSitsBelowTheFirstClientArea()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    // Twips divided by 15.
    QCOMPARE(ui.lstSteps->geometry(), QRect(8, 542, 321, 115));
    QCOMPARE(ui.cmdAddStep->geometry(), QRect(336, 542, 89, 25));
    // Its lower edge meets that of the list: 632 + 25 and 542 + 115 are both 657.
    QCOMPARE(ui.cmdMoveStepDown->geometry(), QRect(336, 632, 89, 25));
    QCOMPARE(ui.lblStepCount->geometry(), QRect(448, 492, 169, 17));
}

// Supplies main() with a QApplication. The .moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(StepsWindowTest)
#include "test_steps_window.moc"

// Undo last run in the real window: its menu item, a run of START taken back with both
// lists showing the old names again, no undo while a run is going on, and neither a run
// nor an undo in a folder that another run holds.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "app/window_fixture.h"
#include "support/other_run.h"
#include "support/private_user_folders.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// The names a file list shows, in order.
std::vector<std::string> shownNames(const FileListBox& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.listCount(); ++i)
        names.push_back(list.list(i));
    return names;
}

// Triggers an action from inside the first prompt of a run, and records what it shows.
class TriggeringPrompter : public ScriptedPrompter {
public:
    Answer show(const std::string& text, MessageStyle style, const std::string& title) override
    {
        if (action) {
            QAction* once = action;
            action = nullptr;
            once->trigger();
        }
        return ScriptedPrompter::show(text, style, title);
    }
    QAction* action = nullptr;
};

} // namespace

class UndoMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editMenuHoldsUndoLastRun();
    void undoTakesARunOfStartBack();
    void undoIsIgnoredWhileARunIsGoing();
    void aFolderAnotherRunHoldsIsLeftAsItIs();
    void newModesRunInPlaceAndUndoBringsEveryNameBack_data();
    void newModesRunInPlaceAndUndoBringsEveryNameBack();
    void aTerminalRunInARelativeFolderIsTakenBackPastADamagedJournal();

private:
    // Made before each window, which reads where its journals and trash go.
    std::unique_ptr<PrivateUserFolders> m_user;
};

void UndoMenuTest::init()
{
    m_user = std::make_unique<PrivateUserFolders>();
}

void UndoMenuTest::cleanup()
{
    m_user.reset();
}

void UndoMenuTest::editMenuHoldsUndoLastRun()
{
    TestDir dir;
    dir.write("1.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    auto* menu = control<QMenu>(w, "mnuEdit");
    auto* item = control<QAction>(w, "mnuEditUndo");
    QCOMPARE(w.menuBar()->actions().first(), menu->menuAction());
    QCOMPARE(menu->title(), QStringLiteral("&Edit"));
    QCOMPARE(menu->actions(), QList<QAction*>{item});
    QCOMPARE(item->text(), QStringLiteral("&Undo last run"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(!item->toolTip().isEmpty());
    QVERIFY(!item->statusTip().isEmpty());
    QVERIFY(item->isEnabled());

    // A screen reader reads the item by its text, with its shortcut.
    QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(items);
    QCOMPARE(items->childCount(), 1);
    QCOMPARE(items->child(0)->text(QAccessible::Name), QStringLiteral("Undo last run"));
    QCOMPARE(items->child(0)->text(QAccessible::Accelerator),
             QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));

    // Ctrl+Z from the file list reaches the item: with no run made yet, it says so.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    fixture.ui.FileSource->setFocus();
    fixture.prompter.expect("There is no run to undo.", MessageStyle::Exclamation);
    QTest::keyClick(fixture.ui.FileSource, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(fixture.prompter.satisfied());
}

// A run in place that also replaces a file outside it, taken back from the menu as after
// a restart of nothing but the window's own state.
void UndoMenuTest::undoTakesARunOfStartBack()
{
    TestDir dir;
    dir.write("abc_1.txt", "one");
    dir.write("abc_2.txt", "two");
    dir.write("x2.txt", "kept from before");
    const std::vector<std::string> before{"abc_1.txt", "abc_2.txt", "x2.txt"};
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QCOMPARE(shownNames(*ui.FileSource), before);
    ui.FileSource->setSelected(0, true);
    ui.FileSource->setSelected(1, true);
    ui.txtPrefixSize->setText(QStringLiteral("4"));
    ui.txtReplacementPrefix->setText(QStringLiteral("x"));
    ui.chkDelete->setChecked(true);
    ui.chkOverwrite->setChecked(true);
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(dir.names(), (std::vector<std::string>{"x1.txt", "x2.txt"}));
    QCOMPARE(dir.read("x2.txt"), std::string("two"));
    QCOMPARE(m_user->inTrash("files"), std::vector<std::string>{"x2.txt"});
    QCOMPARE(shownNames(*ui.FileSource), (std::vector<std::string>{"x1.txt", "x2.txt"}));

    // It asks first, naming the run by its time and folder: No leaves everything as it is.
    const std::string question = " in " + dir.path().string() + ": 2 files?";
    fixture.prompter.expectContaining(question, MessageStyle::Question, {}, Answer::No);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY(fixture.prompter.satisfied());
    QVERIFY(fixture.prompter.shown().back().text.starts_with("Take back the run of "));
    QCOMPARE(dir.names(), (std::vector<std::string>{"x1.txt", "x2.txt"}));
    QCOMPARE(m_user->inTrash("files"), std::vector<std::string>{"x2.txt"});

    fixture.prompter.expectContaining(question, MessageStyle::Question, {}, Answer::Yes);
    fixture.prompter.expect("2 files were taken back.", MessageStyle::OkOnly);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY2(fixture.prompter.satisfied(), fixture.prompter.surprises().empty()
                                               ? "a prompt did not come"
                                               : fixture.prompter.surprises().front().c_str());
    QCOMPARE(dir.names(), before);
    QCOMPARE(dir.read("abc_1.txt"), std::string("one"));
    QCOMPARE(dir.read("abc_2.txt"), std::string("two"));
    QCOMPARE(dir.read("x2.txt"), std::string("kept from before"));
    QCOMPARE(m_user->inTrash("files"), std::vector<std::string>());
    QCOMPARE(m_user->inTrash("info"), std::vector<std::string>());
    // Both lists were read again, as at the end of a run.
    QCOMPARE(shownNames(*ui.FileSource), before);
    QCOMPARE(shownNames(*ui.FileTarget), before);
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
    QVERIFY(ui.lblWorking->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!w.isRunning());

    fixture.prompter.expect("There is no run to undo.", MessageStyle::Exclamation);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(dir.names(), before);
}

void UndoMenuTest::undoIsIgnoredWhileARunIsGoing()
{
    TestDir dir;
    dir.write("abc_1.txt", "one");
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
    TriggeringPrompter prompter;
    RecordingEnder ender;
    FrmMain w(FrmMainServices{&prompter, nullptr, &ender, rootVolumeOnly()});
    const WindowControls ui(w);
    w.show();
    ui.FileSource->setSelected(0, true);
    ui.txtPrefixSize->setText(QStringLiteral("4"));
    ui.txtReplacementPrefix->setText(QStringLiteral("x"));
    ui.chkDelete->setChecked(true);
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);
    QCOMPARE(dir.names(), std::vector<std::string>{"x1.txt"});

    // A second START with nothing selected says so while it runs; an undo asked for then
    // would take the first run back under it and show a message of its own.
    prompter.action = control<QAction>(w, "mnuEditUndo");
    prompter.expect("No files selected.", MessageStyle::Exclamation);
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);
    QVERIFY(prompter.satisfied());
    QCOMPARE(dir.names(), std::vector<std::string>{"x1.txt"});

    // Once the run has ended, the undo goes ahead.
    prompter.expectContaining("Take back the run of ", MessageStyle::Question, {}, Answer::Yes);
    prompter.expect("1 file was taken back.", MessageStyle::OkOnly);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY(prompter.satisfied());
    QCOMPARE(dir.names(), std::vector<std::string>{"abc_1.txt"});
    QDir::setCurrent(QDir::tempPath());
}

// varnholt-batch works in the window's folder: START and Undo last run each show why they
// change nothing, naming that run, and go ahead once it is gone.
void UndoMenuTest::aFolderAnotherRunHoldsIsLeftAsItIs()
{
    TestDir dir;
    dir.write("abc_1.txt", "one");
    dir.write("abc_2.txt", "two");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    ui.FileSource->selectAll();
    ui.txtPrefixSize->setText(QStringLiteral("4"));
    ui.txtReplacementPrefix->setText(QStringLiteral("x"));
    ui.chkDelete->setChecked(true);
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    const std::vector<std::string> afterRun{"x1.txt", "x2.txt"};
    QCOMPARE(dir.names(), afterRun);

    OtherRun other(dir.path(), dir.path());
    QVERIFY(other.holding());
    ui.FileSource->selectAll();
    ui.txtPrefixSize->setText(QStringLiteral("1"));
    ui.txtReplacementPrefix->setText(QStringLiteral("y"));
    fixture.prompter.expect(other.refusal(dir.path()), MessageStyle::Exclamation);
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);
    QVERIFY2(fixture.prompter.satisfied(), fixture.prompter.surprises().empty()
                                               ? "a prompt did not come"
                                               : fixture.prompter.surprises().front().c_str());
    QCOMPARE(dir.names(), afterRun);
    QVERIFY(!w.isRunning());
    QVERIFY(!QApplication::overrideCursor());

    // The undo is refused before it asks.
    fixture.prompter.expect(other.refusal(dir.path()), MessageStyle::Exclamation);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY2(fixture.prompter.satisfied(), fixture.prompter.surprises().empty()
                                               ? "a prompt did not come"
                                               : fixture.prompter.surprises().front().c_str());
    QCOMPARE(dir.names(), afterRun);

    other.kill();
    fixture.prompter.expectContaining("Take back the run of ", MessageStyle::Question, {},
                                      Answer::Yes);
    fixture.prompter.expect("2 files were taken back.", MessageStyle::OkOnly);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(dir.names(), (std::vector<std::string>{"abc_1.txt", "abc_2.txt"}));
}

void UndoMenuTest::newModesRunInPlaceAndUndoBringsEveryNameBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<std::vector<std::string>>("before");
    QTest::addColumn<std::vector<std::string>>("after");
    // Each number grows by a "1": 1.txt takes the name 11.txt leaves; a name that is not
    // UTF-8 keeps its stray byte.
    QTest::newRow("find and replace, a chain")
        << QStringLiteral("replace") << std::vector<std::string>{"1.txt", "11.txt", "caf\xe9 7.txt"}
        << std::vector<std::string>{"11.txt", "111.txt", "caf\xe9 71.txt"};
    QTest::newRow("change case, letters beyond ASCII")
        << QStringLiteral("case")
        << std::vector<std::string>{"stra\xc3\x9f"
                                    "e.txt",
                                    "\xc3\xa4rger.JPG"}
        << std::vector<std::string>{"STRASSE.TXT", "\xc3\x84RGER.JPG"};
    QTest::newRow("name template, a chain")
        << QStringLiteral("template") << std::vector<std::string>{"1.txt", "2.txt", "3.txt"}
        << std::vector<std::string>{"2.txt", "3.txt", "4.txt"};
    // Upper case, a counter from 2, lower-case extensions: one run, one journal.
    QTest::newRow("three steps, a chain")
        << QStringLiteral("steps") << std::vector<std::string>{"1.txt", "2.txt", "3.txt"}
        << std::vector<std::string>{"2.txt", "3.txt", "4.txt"};
}

void UndoMenuTest::newModesRunInPlaceAndUndoBringsEveryNameBack()
{
    QFETCH(QString, mode);
    QFETCH(std::vector<std::string>, before);
    QFETCH(std::vector<std::string>, after);
    TestDir dir;
    for (const std::string& name : before)
        dir.write(name, "content of " + name);
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    ui.FileSource->selectAll();
    ui.chkDelete->setChecked(true);
    QPushButton* start = nullptr;
    if (mode == QLatin1String("replace")) {
        QTest::mouseClick(ui.optReplace, Qt::LeftButton);
        ui.txtFind->setText(QStringLiteral("(\\d+)"));
        ui.txtReplaceWith->setText(QStringLiteral("${1}1"));
        ui.chkRegex->setChecked(true);
        start = ui.cmdReplace;
    } else if (mode == QLatin1String("case")) {
        QTest::mouseClick(ui.optCase, Qt::LeftButton);
        ui.cboCaseTo->setCurrentIndex(ui.cboCaseTo->findText(QStringLiteral("UPPER CASE")));
        ui.cboCasePart->setCurrentIndex(
            ui.cboCasePart->findText(QStringLiteral("Name and extension")));
        start = ui.cmdCase;
    } else if (mode == QLatin1String("template")) {
        QTest::mouseClick(ui.optTemplate, Qt::LeftButton);
        ui.txtTemplate->setText(QStringLiteral("{n}{ext}"));
        ui.txtCounterStart->setText(QStringLiteral("2"));
        start = ui.cmdTemplate;
    } else {
        addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}, {ui.cboCasePart, "both"}});
        addStep(ui, ui.optTemplate, {{ui.txtTemplate, "{n}{ext}"}, {ui.txtCounterStart, "2"}});
        addStep(ui, ui.optCase, {{ui.cboCaseTo, "lower"}, {ui.cboCasePart, "extension"}});
        start = ui.cmdCase;
    }
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY2(fixture.prompter.satisfied(), fixture.prompter.surprises().empty()
                                               ? "a prompt did not come"
                                               : fixture.prompter.surprises().front().c_str());
    std::vector<std::string> sortedAfter = after;
    std::sort(sortedAfter.begin(), sortedAfter.end());
    QCOMPARE(dir.names(), sortedAfter);
    for (std::size_t i = 0; i < before.size(); ++i)
        QCOMPARE(dir.read(after[i]), "content of " + before[i]);

    fixture.prompter.expectContaining(" in " + dir.path().string(), MessageStyle::Question, {},
                                      Answer::Yes);
    fixture.prompter.expectContaining("taken back.", MessageStyle::OkOnly);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY(fixture.prompter.satisfied());
    std::vector<std::string> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    QCOMPARE(dir.names(), sortedBefore);
    for (const std::string& name : before)
        QCOMPARE(dir.read(name), "content of " + name);
    // One undo took the whole run back: nothing of it is left to take back.
    fixture.prompter.expect("There is no run to undo.", MessageStyle::Exclamation);
    control<QAction>(w, "mnuEditUndo")->trigger();
    VERIFY_PROMPTS(fixture.prompter);
}

// "varnholt-batch replace . . --delete" run in the folder itself, then a journal newer than
// it that is no journal at all: the window's undo sets the damaged one aside and asks about
// the terminal's run in one question, naming both, and takes it back.
void UndoMenuTest::aTerminalRunInARelativeFolderIsTakenBackPastADamagedJournal()
{
    TestDir dir;
    dir.write("files/a b.txt", "one");
    dir.write("files/c d.txt", "two");
    dir.mkdir("elsewhere");
    QProcess batch;
    batch.setWorkingDirectory(QString::fromStdString((dir / "files").string()));
    batch.start(qEnvironmentVariable("VARNHOLT_BATCH"),
                {QStringLiteral("replace"), QStringLiteral("."), QStringLiteral("."),
                 QStringLiteral("--find"), QStringLiteral(" "), QStringLiteral("--with"),
                 QStringLiteral("_"), QStringLiteral("--delete")});
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), 0);
    QCOMPARE(dir.names("files"), (std::vector<std::string>{"a_b.txt", "c_d.txt"}));
    const std::filesystem::path damaged =
        m_user->journals() / "99991231-000000-000000000-1.journal";
    writeFile(damaged, "not a journal\n");

    WindowFixture fixture(dir / "elsewhere");
    FrmMain& w = *fixture.window;
    w.show();
    const std::string setAside = "The journal " + damaged.string() + " is damaged";
    const std::string folder = std::filesystem::canonical(dir / "files").string();
    fixture.prompter.expectContaining(setAside, MessageStyle::Question, {}, Answer::Yes);
    fixture.prompter.expectContaining("2 files were taken back.", MessageStyle::Exclamation);
    control<QAction>(w, "mnuEditUndo")->trigger();
    QVERIFY2(fixture.prompter.satisfied(), fixture.prompter.surprises().empty()
                                               ? "a prompt did not come"
                                               : fixture.prompter.surprises().front().c_str());
    const std::string question = fixture.prompter.shown().front().text;
    QVERIFY2(question.find(" in " + folder + ": 2 files?") != std::string::npos, question.c_str());
    QCOMPARE(dir.names("files"), (std::vector<std::string>{"a b.txt", "c d.txt"}));
    QVERIFY(std::filesystem::exists(damaged.string() + ".damaged"));
}

QTEST_MAIN(UndoMenuTest)
#include "test_undo_menu.moc"

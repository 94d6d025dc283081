// The Presets menu of the real window: steps saved under a name and loaded back from their
// item, the mode shown saved as one step, a name refused, a replace and a new search
// pattern asked first, a preset that cannot be used changing nothing, a preset deleted,
// and presets shared with varnholt-batch both ways.
#include <filesystem>
#include <memory>

#include <QListWidget>
#include <QMenuBar>
#include <QTest>

#include "app/window_fixture.h"
#include "convert/preset.h"
#include "support/batch_driver.h"
#include "support/private_config_home.h"
#include "system/preset_folder.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Drives the Presets menu of a real main window and checks each outcome in the menu, in the
// window's controls and in the preset files on disk. Each test gets a private configuration home
// from init(), then builds a folder of files and a window on it; PresetFolder, the window and the
// terminal tool all meet in that home's presets folder. Answers are queued before an action is
// triggered: names and choices in fixture.presetAsker, replies to messages in fixture.prompter.
// The helpers above the class find menu items by object name or text, and build steps from the
// mode catalog.
QMenu* presetsMenu(const FrmMain& window)
{
    return control<QMenu>(window, "mnuPresets");
}

// The menu as it opens: the presets of the folder now.
QList<QAction*> presetItems(const FrmMain& window)
{
    // Emitting the signal by hand runs what is connected to the opening of the menu without
    // showing a popup. A preset saved behind the window's back is therefore seen by the next call,
    // so take the list anew after each change to the folder.
    QMenu* menu = presetsMenu(window);
    emit menu->aboutToShow();
    QList<QAction*> items;
    for (QAction* item : menu->actions()) {
        // The object name tells the presets from the fixed items, whose names are mnuPresetsSave,
        // mnuPresetsDelete and the two dashes.
        if (item->objectName() == QLatin1String("mnuPresetItem"))
            items << item;
    }
    return items;
}

// Gives the texts as the menu holds them, so an "&" in a preset's name comes out doubled: "b & c"
// is "b && c" here.
QStringList presetNames(const FrmMain& window)
{
    QStringList names;
    for (QAction* item : presetItems(window))
        names << item->text();
    return names;
}

// Looks the item up by its menu text, so a name with an "&" would have to be passed with the "&"
// doubled. It returns right after the trigger and touches no other item of the list, whatever
// loading did to the menu.
void loadPreset(const FrmMain& window, const QString& name)
{
    for (QAction* item : presetItems(window)) {
        if (item->text() == name) {
            item->trigger();
            return;
        }
    }
    // qFatal ends the whole test program: a preset missing from the menu must not look like a load
    // that changed nothing.
    qFatal("the Presets menu has no %s", qPrintable(name));
}

void trigger(const FrmMain& window, const char* item)
{
    control<QAction>(window, item)->trigger();
}

// The check state of a step is not part of its text, so tests that care about it compare
// checkState() as well.
QStringList itemTexts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// A step of the mode with its fields as the window shows them at start, but those given.
Step step(const char* mode, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    // The start values go in first and the given fields over them, so a test names only what it
    // changes: step("case", {{"to", "upper"}}) keeps the start value of "part" and shows in the
    // list as "to=upper part=name".
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName == mode) {
            Step made{mode, row.initialValues(), true};
            for (const auto& [key, value] : fields)
                made.values.set(key, value);
            return made;
        }
    }
    // qFatal does not return, which is why the function can end here without a value.
    qFatal("no mode %s", mode);
}

} // namespace

// Qt Test calls the private slots as tests in the order they are declared. The tests share no
// state but m_config, which is renewed for each of them, so each can be run alone.
class PresetsMenuTest : public QObject {
    Q_OBJECT

private slots:
    // init and cleanup are names Qt Test knows: they run around each test function, and around
    // each row of one that has data.
    void init();
    void cleanup();
    void menuStandsAfterViewWithItsItems();
    void savedStepsComeBackFromTheirItem();
    void anEmptyListSavesTheModeShownAsOneStep();
    void replacingAPresetAsksFirst();
    // Qt Test pairs a table with its test by the "_data" ending, so the two must be renamed
    // together.
    void aNameNoPresetCanHaveIsRefused_data();
    void aNameNoPresetCanHaveIsRefused();
    void aPresetThatChangesThePatternAsksFirst();
    void aPresetThatCannotBeUsedChangesNothing_data();
    void aPresetThatCannotBeUsedChangesNothing();
    void deletingAPresetAsksAndRemovesIt();
    void aPresetOfTheWindowRunsInTheTerminalTool();
    void aPresetOfTheTerminalToolLoadsIntoTheWindow();

private:
    // The configuration home of the running test; its presets() is the folder where saved presets
    // are found as "<name>.json".
    std::unique_ptr<PrivateConfigHome> m_config;
};

// Runs before the test body makes its window, so window and PresetFolder find the private home
// from the start. A fresh one each time keeps the presets of one test out of the menu of the next.
void PresetsMenuTest::init()
{
    m_config = std::make_unique<PrivateConfigHome>();
}

// Runs after a failed test too. The window is a local of the test body, so it is gone before its
// configuration home is.
void PresetsMenuTest::cleanup()
{
    m_config.reset();
}

void PresetsMenuTest::menuStandsAfterViewWithItsItems()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    QStringList menus;
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, strings({"&Edit", "&View", "&Presets", "&Help"}));
    QStringList items;
    // Object name and text are joined, so a separator, which has no text, shows as its name and a
    // space.
    for (QAction* item : presetsMenu(w)->actions())
        items << item->objectName() + QLatin1Char(' ') + item->text();
    QCOMPARE(items, strings({"mnuPresetsSave &Save Steps As...", "mnuPresetsDash ",
                             "mnuPresetsDashDelete ", "mnuPresetsDelete &Delete Preset..."}));
    // Nothing to delete yet.
    QVERIFY(!control<QAction>(w, "mnuPresetsDelete")->isEnabled());

    // Saved in reverse order and with the window already open: the menu has to sort the names and
    // read the folder when it opens. The nullopt means a preset without a search pattern.
    PresetFolder().save("b & c", {{step("case", {})}, std::nullopt});
    PresetFolder().save("a", {{step("case", {})}, std::nullopt});
    // The presets of the folder, in order, each "&" shown as it is.
    QCOMPARE(presetNames(w), strings({"a", "b && c"}));
    QVERIFY(control<QAction>(w, "mnuPresetsDelete")->isEnabled());
}

void PresetsMenuTest::savedStepsComeBackFromTheirItem()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    ui.txtSearchPattern->setText(QStringLiteral("*.txt"));
    addStep(ui, ui.optReplace, {{ui.txtFind, " "}, {ui.txtReplaceWith, "_"}});
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}});
    // A step switched off has to be saved as well, marked as not enabled, and must come back
    // unchecked.
    ui.lstSteps->item(1)->setCheckState(Qt::Unchecked);
    const QStringList saved = itemTexts(*ui.lstSteps);

    // The name the user would type when asked; each save that asks needs an entry of its own.
    fixture.presetAsker.names = {"tidy"};
    trigger(w, "mnuPresetsSave");
    VERIFY_PROMPTS(fixture.prompter);
    QVERIFY(std::filesystem::exists(m_config->presets() / "tidy.json"));
    const Preset preset = PresetFolder().load("tidy");
    QCOMPARE(preset.pattern, std::optional<std::string>("*.txt"));
    QCOMPARE(preset.steps.size(), std::size_t(2));
    QCOMPARE(preset.steps[0].mode, std::string("replace"));
    QCOMPARE(preset.steps[0].values.text("find"), std::string(" "));
    QVERIFY(preset.steps[0].enabled);
    QCOMPARE(preset.steps[1].mode, std::string("case"));
    QCOMPARE(preset.steps[1].values.text("to"), std::string("upper"));
    QVERIFY(!preset.steps[1].enabled);
    QCOMPARE(presetNames(w), strings({"tidy"}));

    // The list emptied and another mode shown; the item brings the steps back, the first
    // selected and in the mode controls, without a question: the pattern is the same.
    ui.cmdRemoveStep->click();
    ui.cmdRemoveStep->click();
    // Without another mode shown first, the checks on optReplace and txtFind below would pass even
    // if loading left the mode controls alone.
    ui.optTemplate->click();
    loadPreset(w, QStringLiteral("tidy"));
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(itemTexts(*ui.lstSteps), saved);
    QCOMPARE(ui.lstSteps->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(ui.lstSteps->currentRow(), 0);
    QVERIFY(ui.optReplace->isChecked());
    QCOMPARE(ui.txtFind->text(), QStringLiteral(" "));
    // Two steps are in the list but the second is switched off, so one is counted.
    QCOMPARE(ui.lblStepCount->text(), QStringLiteral("Runs 1 step"));
}

void PresetsMenuTest::anEmptyListSavesTheModeShownAsOneStep()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    ui.optCase->click();
    setField(ui.cboCaseTo, QStringLiteral("title"));
    fixture.presetAsker.names = {"titles"};
    trigger(*fixture.window, "mnuPresetsSave");
    VERIFY_PROMPTS(fixture.prompter);
    const Preset preset = PresetFolder().load("titles");
    QCOMPARE(preset.steps.size(), std::size_t(1));
    QCOMPARE(preset.steps[0].mode, std::string("case"));
    QCOMPARE(preset.steps[0].values.text("to"), std::string("title"));
    // The pattern field was not touched, so the preset holds the pattern the window starts with.
    QCOMPARE(preset.pattern, std::optional<std::string>("*.*"));
    // Saving put nothing in the list.
    QCOMPARE(ui.lstSteps->count(), 0);
}

void PresetsMenuTest::replacingAPresetAsksFirst()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}});
    // One name for each of the three saves: the first creates "x", the second is answered No, the
    // third Yes.
    fixture.presetAsker.names = {"x", "x", "x"};
    trigger(w, "mnuPresetsSave");
    // The step added above is still selected, so this edits it from "upper" to "lower". The file
    // then tells which save went through: "upper" after No, "lower" after Yes.
    setField(ui.cboCaseTo, QStringLiteral("lower"));

    const char* question = "There is a preset \"x\" already. Replace it?";
    // The expectation has to stand before the trigger, as the question is asked and answered while
    // the trigger runs.
    fixture.prompter.expect(question, MessageStyle::Question, "Save Steps As", Answer::No);
    trigger(w, "mnuPresetsSave");
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(PresetFolder().load("x").steps[0].values.text("to"), std::string("upper"));

    fixture.prompter.expect(question, MessageStyle::Question, "Save Steps As", Answer::Yes);
    trigger(w, "mnuPresetsSave");
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(PresetFolder().load("x").steps[0].values.text("to"), std::string("lower"));
}

void PresetsMenuTest::aNameNoPresetCanHaveIsRefused_data()
{
    // The values of each row below follow the order of these columns.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << QStringLiteral("a/b")
                              << QStringLiteral(
                                     "A preset cannot be called \"a/b\": it holds \"/\".");
    QTest::newRow("hidden") << QStringLiteral(".x")
                            << QStringLiteral(
                                   "A preset cannot be called \".x\": it begins with \".\".");
    QTest::newRow("empty") << QString()
                           << QStringLiteral("A preset cannot be called \"\": the name is empty.");
}

void PresetsMenuTest::aNameNoPresetCanHaveIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestDir dir;
    WindowFixture fixture(dir.path());
    fixture.presetAsker.names = {name.toStdString()};
    fixture.prompter.expect(message.toStdString(), MessageStyle::Exclamation);
    trigger(*fixture.window, "mnuPresetsSave");
    VERIFY_PROMPTS(fixture.prompter);
    // is_empty throws for a folder that does not exist, so existence is tested first. Either state
    // is right: what matters is that no file was left behind.
    QVERIFY(!std::filesystem::exists(m_config->presets()) ||
            std::filesystem::is_empty(m_config->presets()));
}

void PresetsMenuTest::aPresetThatChangesThePatternAsksFirst()
{
    TestDir dir;
    dir.write("a.jpg");
    dir.write("b.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    ui.FileSource->selectAll();
    addStep(ui, ui.optReplace, {{ui.txtFind, "a"}});
    const QStringList before = itemTexts(*ui.lstSteps);
    // The pattern differs from the window's "*.*", which is what brings up the question.
    PresetFolder().save("photos", {{step("case", {{"to", "upper"}})}, "*.jpg"});

    const char* question = "The preset \"photos\" sets the search pattern to \"*.jpg\", which "
                           "reads the file list again and clears the selection. Load it?";
    fixture.prompter.expect(question, MessageStyle::Question, {}, Answer::No);
    loadPreset(w, QStringLiteral("photos"));
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(itemTexts(*ui.lstSteps), before);
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*"));
    // Both files still selected shows that the list was not read again after No.
    QCOMPARE(ui.FileSource->selectedCount(), 2);

    fixture.prompter.expect(question, MessageStyle::Question, {}, Answer::Yes);
    loadPreset(w, QStringLiteral("photos"));
    VERIFY_PROMPTS(fixture.prompter);
    // The loaded step has number 1: loading replaces the steps in the list and does not add to
    // them.
    QCOMPARE(itemTexts(*ui.lstSteps), strings({"1. Change case: to=upper part=name"}));
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.jpg"));
    QCOMPARE(ui.FileSource->listCount(), 1);

    // A preset that leaves the pattern alone asks nothing.
    PresetFolder().save("plain", {{step("case", {{"to", "lower"}})}, std::nullopt});
    // The pattern stays "*.jpg" from the load before; a preset without one does not bring back
    // "*.*".
    loadPreset(w, QStringLiteral("plain"));
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(itemTexts(*ui.lstSteps), strings({"1. Change case: to=lower part=name"}));
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.jpg"));
}

void PresetsMenuTest::aPresetThatCannotBeUsedChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("damaged") << QStringLiteral("{\"format\": 1, \"steps\": [")
                             << QStringLiteral("it is not valid JSON");
    // This row carries a pattern too, so a load that set the pattern before it checked the steps
    // would be caught by the "*.*" check in the test.
    QTest::newRow("an unknown mode")
        << QStringLiteral(
               "{\"format\": 1, \"pattern\": \"*.jpg\", \"steps\": [{\"mode\": \"shout\"}]}")
        << QStringLiteral("step 1 names an unknown mode \"shout\"");
    // The problem text stops after "format 2" because the test looks for it inside the message,
    // not for the whole of it.
    QTest::newRow("a newer version")
        << QStringLiteral("{\"format\": 2, \"steps\": [{\"mode\": \"case\"}]}")
        << QStringLiteral("it was written by a newer Varnholt (format 2");
}

void PresetsMenuTest::aPresetThatCannotBeUsedChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    addStep(ui, ui.optReplace, {{ui.txtFind, "a"}});
    const QStringList before = itemTexts(*ui.lstSteps);
    // Written by hand, since the text is not a preset that save() could be given; the folder does
    // not exist yet and is made first.
    const std::filesystem::path file = m_config->presets() / "bad.json";
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, text.toStdString());

    fixture.prompter.expectContaining("The preset file " + file.string() + " cannot be used: ",
                                      MessageStyle::Exclamation);
    // The item is there although the file cannot be used: the menu lists "bad" and the problem is
    // told only on loading.
    loadPreset(w, QStringLiteral("bad"));
    VERIFY_PROMPTS(fixture.prompter);
    // The expectation above matched only the opening with the file's path; the reason, which
    // differs by row, is looked for in the last message shown.
    QVERIFY2(fixture.prompter.shown().back().text.find(problem.toStdString()) != std::string::npos,
             fixture.prompter.shown().back().text.c_str());
    QCOMPARE(itemTexts(*ui.lstSteps), before);
    QCOMPARE(ui.txtSearchPattern->text(), QStringLiteral("*.*"));
    QVERIFY(ui.optReplace->isChecked());
}

void PresetsMenuTest::deletingAPresetAsksAndRemovesIt()
{
    TestDir dir;
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    PresetFolder().save("a", {{step("case", {})}, std::nullopt});
    PresetFolder().save("b", {{step("case", {})}, std::nullopt});

    // Cancelled at the choice, then at the question: both stay. The menu lists them as it
    // opens.
    QCOMPARE(presetNames(w), strings({"a", "b"}));
    // No choice is queued, which stands for cancelling: the names are offered, but no question may
    // follow.
    trigger(w, "mnuPresetsDelete");
    QCOMPARE(fixture.presetAsker.offered, (std::vector<std::string>{"a", "b"}));
    fixture.presetAsker.choices = {"b"};
    fixture.prompter.expect("Delete the preset \"b\"?", MessageStyle::Question, "Delete Preset",
                            Answer::No);
    trigger(w, "mnuPresetsDelete");
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(presetNames(w), strings({"a", "b"}));

    fixture.presetAsker.choices = {"b"};
    fixture.prompter.expect("Delete the preset \"b\"?", MessageStyle::Question, "Delete Preset",
                            Answer::Yes);
    trigger(w, "mnuPresetsDelete");
    VERIFY_PROMPTS(fixture.prompter);
    QVERIFY(!std::filesystem::exists(m_config->presets() / "b.json"));
    QVERIFY(std::filesystem::exists(m_config->presets() / "a.json"));
    QCOMPARE(presetNames(w), strings({"a"}));
}

void PresetsMenuTest::aPresetOfTheWindowRunsInTheTerminalTool()
{
    TestDir dir;
    dir.write("a b.txt", "first");
    // This name has a space as well, so it would become "C_D.jpg" if the tool took all files
    // instead of those matching "*.txt".
    dir.write("c d.jpg", "second");
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    ui.txtSearchPattern->setText(QStringLiteral("*.txt"));
    addStep(ui, ui.optReplace, {{ui.txtFind, " "}, {ui.txtReplaceWith, "_"}});
    addStep(ui, ui.optCase, {{ui.cboCaseTo, "upper"}});
    fixture.presetAsker.names = {"tidy"};
    trigger(*fixture.window, "mnuPresetsSave");
    VERIFY_PROMPTS(fixture.prompter);

    const QString folder = text(dir.path());
    // Source and target are the same folder, and --delete removes the source after the copy, so "a
    // b.txt" goes through "a_b.txt" to "A_B.txt" and does not remain beside it. The extension
    // stays in lower case because the case step works on the name part only.
    const DriverResult result = runDriver({QStringLiteral("--preset"), QStringLiteral("tidy"),
                                           folder, folder, QStringLiteral("--delete")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // The preset's pattern chose the files.
    QCOMPARE(dir.names(), (std::vector<std::string>{"A_B.txt", "c d.jpg"}));
    QCOMPARE(dir.read("A_B.txt"), std::string("first"));
}

void PresetsMenuTest::aPresetOfTheTerminalToolLoadsIntoTheWindow()
{
    // Two steps joined by --then, with no folders and no pattern given: the preset sets no new
    // search pattern, so loading it below asks nothing.
    const DriverResult result =
        runDriver(strings({"replace", "--find", "x", "--with", "y", "--then", "case", "--to",
                           "upper", "--save-preset", "from terminal"}));
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    TestDir dir;
    WindowFixture fixture(dir.path());
    const WindowControls& ui = fixture.ui;
    loadPreset(*fixture.window, QStringLiteral("from terminal"));
    VERIFY_PROMPTS(fixture.prompter);
    QCOMPARE(itemTexts(*ui.lstSteps),
             strings({"1. Find and replace: find=x with=y", "2. Change case: to=upper part=name"}));
    // The first step is shown in the mode controls after loading, just as for a preset saved by
    // the window.
    QVERIFY(ui.optReplace->isChecked());
    QCOMPARE(ui.txtReplaceWith->text(), QStringLiteral("y"));
}

// The class is defined in this .cpp file, so its generated moc code has to be included after it,
// here at the end.
QTEST_MAIN(PresetsMenuTest)
#include "test_presets_menu.moc"

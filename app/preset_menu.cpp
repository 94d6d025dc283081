/*
 * Builds the Presets menu and carries out its three kinds of action: save, load and delete. Each
 * action opens the preset folder afresh, so nothing but the menu items is kept between calls.
 * Questions go through the asker and the prompter, and exceptions from the folder end as messages
 * through refused. Saving and deleting list the presets again at the end, while loading writes
 * into the steps list and the search pattern field.
 */
#include "app/preset_menu.h"

#include <optional>
#include <vector>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "app/preset_asker.h"
#include "app/step_list_editor.h"
#include "convert/preset.h"
#include "convert/prompter.h"
#include "system/preset_folder.h"

namespace varnholt {

namespace {

const std::string kSaveTitle = "Save Steps As";
const std::string kDeleteTitle = "Delete Preset";

QString menuText(const std::string& name)
{
    // A "&" of the name is shown, not taken for a mnemonic.
    return QString::fromStdString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

PresetMenu::PresetMenu(QMenuBar& bar, StepListEditor& steps, QLineEdit& searchPattern,
                       Prompter& prompter, PresetAsker& asker)
    : QObject(&bar), m_steps(steps), m_searchPattern(searchPattern), m_prompter(prompter),
      m_asker(asker)
{
    mnuPresets = bar.addMenu(QStringLiteral("&Presets"));
    mnuPresets->setObjectName(QStringLiteral("mnuPresets"));
    mnuPresetsSave = mnuPresets->addAction(QStringLiteral("&Save Steps As..."));
    mnuPresetsSave->setObjectName(QStringLiteral("mnuPresetsSave"));
    mnuPresets->addSeparator()->setObjectName(QStringLiteral("mnuPresetsDash"));
    // Preset items are inserted before this separator, which keeps them between the two separators
    // and above the delete action.
    m_listEnd = mnuPresets->addSeparator();
    m_listEnd->setObjectName(QStringLiteral("mnuPresetsDashDelete"));
    mnuPresetsDelete = mnuPresets->addAction(QStringLiteral("&Delete Preset..."));
    mnuPresetsDelete->setObjectName(QStringLiteral("mnuPresetsDelete"));

    connect(mnuPresetsSave, &QAction::triggered, this, &PresetMenu::saveSteps);
    connect(mnuPresetsDelete, &QAction::triggered, this, &PresetMenu::deletePreset);
    // Presets saved by varnholt-batch, or by another window, show the next time it opens.
    connect(mnuPresets, &QMenu::aboutToShow, this, &PresetMenu::listPresets);
    // Filled once here as well, so the items and the enabled state of the delete action are right
    // before the menu first opens.
    listPresets();
}

void PresetMenu::listPresets()
{
    // Deleting an action also takes it out of the menu. A preset item's own handler must not call
    // this, since it would delete the action that is still sending its signal.
    for (QAction* item : m_presetItems)
        delete item;
    m_presetItems.clear();
    std::vector<std::string> names;
    try {
        names = PresetFolder().names();
    } catch (const std::exception&) {
        // A folder that cannot be listed lists nothing; saving there says why.
    }
    for (const std::string& name : names) {
        auto* item = new QAction(menuText(name), mnuPresets);
        item->setObjectName(QStringLiteral("mnuPresetItem"));
        // The name is captured by copy because `names` is gone by the time the item is triggered.
        connect(item, &QAction::triggered, this, [this, name] { loadPreset(name); });
        mnuPresets->insertAction(m_listEnd, item);
        m_presetItems << item;
    }
    // Also disabled when the listing failed, as `names` is then still empty.
    mnuPresetsDelete->setEnabled(!names.empty());
}

// Doubles as a test and a message: callers can return on true, knowing the user has been told,
// while the exception handlers ignore the result.
bool PresetMenu::refused(const std::string& problem)
{
    if (problem.empty())
        return false;
    m_prompter.show(problem, MessageStyle::Exclamation);
    return true;
}

void PresetMenu::saveSteps()
{
    const std::optional<std::string> name = m_asker.askName(kSaveTitle, "Name of the preset:");
    // A cancel returns silently; the name is checked only when there is one, and a bad name is
    // reported before the folder is touched.
    if (!name || refused(presetNameProblem(*name)))
        return;
    PresetFolder folder;
    // The question comes only for a name already taken, and any answer but Yes leaves the existing
    // preset as it was.
    if (folder.has(*name) &&
        m_prompter.show("There is a preset " + inQuotes(*name) + " already. Replace it?",
                        MessageStyle::Question, kSaveTitle) != Answer::Yes)
        return;
    try {
        folder.save(*name, {m_steps.stepsOrShownMode(), m_searchPattern.text().toStdString()});
    } catch (const std::exception& error) {
        refused(error.what());
    }
    listPresets();
}

// A preset that cannot be used changes nothing; one that would change the search pattern,
// which reads the list again and clears the selection, asks first.
void PresetMenu::loadPreset(const std::string& name)
{
    Preset preset;
    try {
        preset = PresetFolder().load(name);
    } catch (const std::exception& error) {
        refused(error.what());
        return;
    }
    const std::string pattern = m_searchPattern.text().toStdString();
    // A preset without a pattern, or with the one already in the field, loads without a question.
    const bool newPattern = preset.pattern && *preset.pattern != pattern;
    if (newPattern &&
        m_prompter.show("The preset " + inQuotes(name) + " sets the search pattern to " +
                            inQuotes(*preset.pattern) +
                            ", which reads the file list again and clears the selection. "
                            "Load it?",
                        MessageStyle::Question) != Answer::Yes)
        return;
    // Nothing in the window has changed up to here, so the early returns above leave it as it was.
    // Only the steps are moved out of the preset; its pattern is still read below.
    m_steps.setSteps(std::move(preset.steps));
    if (newPattern)
        m_searchPattern.setText(QString::fromStdString(*preset.pattern));
}

void PresetMenu::deletePreset()
{
    PresetFolder folder;
    std::vector<std::string> names;
    try {
        // Read from the folder again rather than from the menu items, so the choice offers what is
        // there now.
        names = folder.names();
    } catch (const std::exception& error) {
        refused(error.what());
        return;
    }
    const std::optional<std::string> name =
        m_asker.choose(kDeleteTitle, "Preset to delete:", names);
    // The test for a cancel must come first, as the question uses the chosen name.
    if (!name || m_prompter.show("Delete the preset " + inQuotes(*name) + "?",
                                 MessageStyle::Question, kDeleteTitle) != Answer::Yes)
        return;
    try {
        folder.remove(*name);
    } catch (const std::exception& error) {
        refused(error.what());
    }
    // Runs after a failed removal too, so the menu shows what the folder really holds.
    listPresets();
}

} // namespace varnholt

// The Presets menu of the main window: "Save Steps As..." keeps the steps list (or the mode
// shown, as one step) and the search pattern under a name, an item for each preset loads
// it into the list, and "Delete Preset..." removes one. The presets are the files of the
// user's preset folder (system/preset_folder.h), which varnholt-batch shares; the menu
// lists them anew each time it opens.
#pragma once

#include <string>

#include <QList>
#include <QObject>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace varnholt {

class PresetAsker;
class Prompter;
class StepListEditor;

class PresetMenu : public QObject {
    Q_OBJECT

public:
    // Adds the menu at the end of `bar`.
    PresetMenu(QMenuBar& bar, StepListEditor& steps, QLineEdit& searchPattern, Prompter& prompter,
               PresetAsker& asker);

    QMenu* menu() const { return mnuPresets; }
    // An item for each preset the folder holds now.
    void listPresets();

private:
    void saveSteps();
    void loadPreset(const std::string& name);
    void deletePreset();
    // Tells a refused name or a preset's error; false for none.
    bool refused(const std::string& problem);

    StepListEditor& m_steps;
    QLineEdit& m_searchPattern;
    Prompter& m_prompter;
    PresetAsker& m_asker;
    QMenu* mnuPresets;
    QAction* mnuPresetsSave;
    QAction* mnuPresetsDelete;
    QAction* m_listEnd; // the separator before "Delete Preset..."
    QList<QAction*> m_presetItems;
};

} // namespace varnholt

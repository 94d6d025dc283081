// The main window: the source and target panes, the naming modes of the catalog with their
// fields and START buttons, Exit, the preview and the Help menu. It wires the panes, the mode
// fields, the run and the preview; its controls are its own (tests and assistive
// technology find them by objectName).
#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>

#include "widgets/volume_provider.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnholt {

class ApplicationEnder;
class DirectoryPane;
class FileServices;
class FrmPreview;
class HelpWindows;
class ModeControls;
class NamingMode;
class PresetAsker;
class PresetMenu;
class PreviewInputs;
class Prompter;
class RunServices;
class StepListEditor;
class WindowRunHost;
struct RunRequest;

// What the window reaches the outside through; every member left empty gets the real one.
struct FrmMainServices {
    Prompter* prompter = nullptr;
    FileServices* files = nullptr;
    ApplicationEnder* ender = nullptr;
    std::shared_ptr<VolumeProvider> volumes;
    PresetAsker* presetAsker = nullptr; // a preset's name, the preset to delete
};

class FrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(FrmMainServices services = {}, QWidget* parent = nullptr);
    ~FrmMain() override;

    bool isRunning() const { return m_running; }

    // What START would run now: the switched-on steps of the steps list, or with the list
    // empty the mode whose START button is shown, made from the fields as they are now.
    std::unique_ptr<NamingMode> currentMode() const;
    // What a run started now would be asked to do, read from the panes and boxes.
    RunRequest runRequest() const;
    // The preview window, once it has been opened.
    FrmPreview* preview() const { return m_preview.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildModeControls(QWidget* central);
    void buildStepControls(QWidget* central);
    void buildMenu();
    void applyTabOrder();
    void fitCaptions();
    void connectHandlers();
    void connectPreview();

    // Handlers, named for what they do.
    void showTotals();
    void selectAllFiles();
    void matchTargetDirectory();
    void applySearchPattern();
    void confirmExit();
    // Runs the mode of the START button pressed, with its fields as they are now, or the
    // steps of the list when it holds any.
    void startRun(int mode);
    // "Runs 3 steps" beside START while the list holds steps.
    void showStepCount();
    void showPreview();
    void undoLastRun();
    void showHelpPage(const std::string& page);
    void showAbout();

    void runMode(NamingMode& mode);
    // The window as a run or an undo sees it: the panes, the "Working" caption, the fields.
    WindowRunHost runHost();
    // Where a failed field check sends the focus: a field of the mode shown, or a step's
    // field, the step selected and loaded first.
    void focusField(const std::string& focus);
    // Something the run request is made from changed (the selection, the lists, a folder, a
    // box): the preview plans again from a request read anew.
    void schedulePreview();
    // Only the mode or its fields changed: the preview plans again with the same request.
    void scheduleFieldPreview();
    std::shared_ptr<PreviewInputs> previewInputs();

    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<RunServices> m_runs;
    std::unique_ptr<ApplicationEnder> m_ownEnder;
    std::unique_ptr<PresetAsker> m_ownPresetAsker;
    Prompter* m_prompter;
    PresetAsker* m_presetAsker;
    ApplicationEnder* m_ender;
    std::shared_ptr<VolumeProvider> m_volumes;
    std::unique_ptr<HelpWindows> m_help;
    std::unique_ptr<FrmPreview> m_preview;
    std::shared_ptr<PreviewInputs> m_previewInputs; // while only the fields change
    bool m_running = false;
    bool m_centred = false;

    DirectoryPane* m_source = nullptr;
    DirectoryPane* m_target = nullptr;

    // The naming modes' option buttons, fields and START buttons, from the mode catalog.
    ModeControls* m_modes = nullptr;
    // The steps list and its buttons, which make a run of several modes.
    StepListEditor* m_steps = nullptr;
    PresetMenu* m_presets = nullptr;

    // The other controls outside the panes, under their objectNames.
    QLabel* lblSearchPattern = nullptr;
    QLineEdit* txtSearchPattern = nullptr;
    QCheckBox* chkDelete = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    QLabel* lblWorking = nullptr;
    QLabel* lblStepCount = nullptr;
    QPushButton* cmdExit = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuViewPreview = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QAction* mnuHelpTech = nullptr;
};

} // namespace varnholt

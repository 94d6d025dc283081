// The main window: the source and target panes, the four naming modes with their fields,
// the START buttons, Exit, the preview and the Help menu. It wires the panes, the mode
// fields, the run and the preview; its controls are its own (tests and assistive
// technology find them by objectName).
#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>

#include "app/window_run_host.h"
#include "widgets/volume_provider.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace varnholt {

class ApplicationEnder;
class DirectoryPane;
class FileServices;
class FrmPreview;
class HelpWindows;
class NamingMode;
class Prompter;
class RunServices;
struct RunRequest;

// What the window reaches the outside through; every member left empty gets the real one.
struct FrmMainServices {
    Prompter* prompter = nullptr;
    FileServices* files = nullptr;
    ApplicationEnder* ender = nullptr;
    std::shared_ptr<VolumeProvider> volumes;
};

class FrmMain : public QMainWindow, private RunWindow {
    Q_OBJECT

public:
    explicit FrmMain(FrmMainServices services = {}, QWidget* parent = nullptr);
    ~FrmMain() override;

    bool isRunning() const { return m_running; }

    // The mode of the START button that is shown, made from the fields as they are now:
    // what START would run.
    std::unique_ptr<NamingMode> currentMode() const;
    // What a run started now would be asked to do, read from the panes and boxes.
    RunRequest runRequest() const;
    // The preview window, once it has been opened.
    FrmPreview* preview() const { return m_preview.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Mode { LenPrefix, CharAdd, CharSub, Sequential };

    void buildControls();
    void buildModeControls(QWidget* central);
    void buildMenu();
    void applyTabOrder();
    void setAccessibleNames();
    void fitCaptions();
    void connectHandlers();
    void connectPreview();

    // Handlers, named after control and event.
    void formLoad();
    void cmdSelectAllClick();
    void cmdDirectoryMatchClick();
    void txtSearchPatternChange();
    void optLenPrefixClick();
    void optCharAddClick();
    void optCharSubClick();
    void optSequentialClick();
    void cmdExitClick();
    void cmdLenPrefixClick();
    void cmdCharAddClick();
    void cmdCharSubClick();
    void cmdSequentialStartClick();
    void mnuViewPreviewClick();
    void mnuEditUndoClick();
    void mnuHelpFLPClick();
    void mnuHelpCFAClick();
    void mnuHelpCFSClick();
    void mnuHelpSNClick();
    void mnuHelpTechClick();
    void mnuHelpAboutClick();

    void showModeControls(Mode mode);
    void showHelpPage(const QString& page);
    std::unique_ptr<NamingMode> modeFor(const QPushButton* start) const;
    void runMode(NamingMode& mode);
    void schedulePreview();

    // RunWindow
    void setProgressShown(bool shown) override;
    void stepProgress() override;
    void focusField(const std::string& field) override;

    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<RunServices> m_runs;
    std::unique_ptr<ApplicationEnder> m_ownEnder;
    Prompter* m_prompter;
    ApplicationEnder* m_ender;
    std::shared_ptr<VolumeProvider> m_volumes;
    std::unique_ptr<HelpWindows> m_help;
    std::unique_ptr<FrmPreview> m_preview;
    bool m_running = false;
    bool m_centred = false;

    DirectoryPane* m_source = nullptr;
    DirectoryPane* m_target = nullptr;

    // The controls outside the panes, under their objectNames.
    QRadioButton* optLenPrefix = nullptr;
    QRadioButton* optCharAdd = nullptr;
    QRadioButton* optCharSub = nullptr;
    QRadioButton* optSequential = nullptr;
    QLabel* lblSearchPattern = nullptr;
    QLineEdit* txtSearchPattern = nullptr;
    QLabel* lblPrefixSize = nullptr;
    QLineEdit* txtPrefixSize = nullptr;
    QLabel* lblReplacementPrefix = nullptr;
    QLineEdit* txtReplacementPrefix = nullptr;
    QLabel* lblFileLength = nullptr;
    QLineEdit* txtFileLength = nullptr;
    QLabel* lblFillChar = nullptr;
    QLineEdit* txtFillChar = nullptr;
    QLabel* lblSeqPrefix = nullptr;
    QLineEdit* txtSequentialPrefix = nullptr;
    QLabel* lblSeqStart = nullptr;
    QLineEdit* txtSequentialStart = nullptr;
    QLabel* lblSeqSuffix = nullptr;
    QLineEdit* txtSequentialSuffix = nullptr;
    QCheckBox* chkDelete = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    QCheckBox* chkFixedPrefix = nullptr;
    QCheckBox* chkFileLength = nullptr;
    QLabel* lblWorking = nullptr;
    QPushButton* cmdLenPrefix = nullptr;
    QPushButton* cmdCharAdd = nullptr;
    QPushButton* cmdCharSub = nullptr;
    QPushButton* cmdSequentialStart = nullptr;
    QPushButton* cmdExit = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuViewPreview = nullptr;
    QAction* mnuHelpFLP = nullptr;
    QAction* mnuHelpCFA = nullptr;
    QAction* mnuHelpCFS = nullptr;
    QAction* mnuHelpSN = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QAction* mnuHelpTech = nullptr;
};

} // namespace varnholt

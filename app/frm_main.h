// The main window: both panes, the four naming modes with their fields, the START
// buttons, Exit, the preview and the Help menu. It owns the window-level state its handlers share.
#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>

#include "platform/volume_provider.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

namespace varnholt {

class ApplicationEnder;
class DigitFilter;
class DirListBox;
class DriveListBox;
class FileListBox;
class FileServices;
class FrmPreview;
class HelpWindows;
class NamingMode;
class Prompter;
struct PlanInput;

// What the window reaches the outside through; every member left empty gets the real one.
struct FrmMainServices {
    Prompter* prompter = nullptr;
    FileServices* files = nullptr;
    ApplicationEnder* ender = nullptr;
    std::shared_ptr<VolumeProvider> volumes;
};

class FrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(FrmMainServices services = {}, QWidget* parent = nullptr);
    ~FrmMain() override;

    bool isRunning() const { return m_running; }
    HelpWindows& helpWindows() { return *m_help; }

    // Window-level state shared by the handlers. The variables only a run uses live in
    // the run's own state under the same names.
    QString ADDRESS_PATH;
    int fileIndex = 0;
    int selectIndex = 0;
    int selectedCount = 0;
    int overwriteAnswer = 0;
    int driveIndex = 0;

    // Controls, named as the window's design names them.
    QFrame* Line1 = nullptr;
    QGroupBox* fraSource = nullptr;
    DirListBox* DirSource = nullptr;
    DriveListBox* DriveSource = nullptr;
    FileListBox* FileSource = nullptr;
    QLabel* lblSourceTotal = nullptr;
    QLabel* lblSourceSelected = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QGroupBox* fraTarget = nullptr;
    DirListBox* DirTarget = nullptr;
    DriveListBox* DriveTarget = nullptr;
    FileListBox* FileTarget = nullptr;
    QLabel* lblTargetTotal = nullptr;
    QLabel* lblTargetSelected = nullptr;
    QPushButton* cmdDirectoryMatch = nullptr;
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
    QMenu* mnuView = nullptr;
    QAction* mnuViewPreview = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpFLP = nullptr;
    QAction* mnuHelpCFA = nullptr;
    QAction* mnuHelpCFS = nullptr;
    QAction* mnuHelpSN = nullptr;
    QAction* mnuDash = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QAction* mnuHelpTech = nullptr;

    // Handlers, named after control and event.
    void formLoad();
    void driveSourceChange();
    void driveTargetChange();
    void dirSourceChange();
    void dirTargetChange();
    void fileSourcePathChange();
    void fileTargetPathChange();
    void fileSourceClick();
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
    void mnuHelpFLPClick();
    void mnuHelpCFAClick();
    void mnuHelpCFSClick();
    void mnuHelpSNClick();
    void mnuHelpTechClick();
    void mnuHelpAboutClick();

    // The steps a run's end and the pane handlers share, each done in one pass.
    void writeSourceTotal();
    void writeTargetTotal();
    void recountSelection();

    // The mode of the START button that is shown, made from the fields as they are now:
    // what START would run.
    std::unique_ptr<NamingMode> currentMode() const;
    // What a plan of the run needs, read from the window as a run reads it.
    PlanInput planInput() const;
    // The preview window, once it has been opened.
    FrmPreview* preview() const { return m_preview.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Mode { LenPrefix, CharAdd, CharSub, Sequential };

    void buildControls();
    void buildSourcePane(QWidget* central);
    void buildTargetPane(QWidget* central);
    void buildModeControls(QWidget* central);
    void buildMenu();
    void applyTabOrder();
    void setAccessibleNames();
    void fitCaptions();
    void connectHandlers();
    void connectPreview();
    void startPanes();

    void applyModeColumn(Mode mode);
    void showHelpPage(const QString& page);
    std::unique_ptr<NamingMode> modeFor(const QPushButton* start) const;
    void runMode(NamingMode& mode);
    void schedulePreview();
    void moveToDrive(DriveListBox* drives, DirListBox* directories, const char* message);
    void showFileListIn(DirListBox* directories, FileListBox* files, DriveListBox* drives);
    void leaveVanishedDirectory(DirListBox* directories, const std::string& reason);
    void reportUnopenedFolder(DirListBox* directories, const QString& reason);

    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<FileServices> m_ownFiles;
    std::unique_ptr<ApplicationEnder> m_ownEnder;
    Prompter* m_prompter;
    FileServices* m_files;
    ApplicationEnder* m_ender;
    std::shared_ptr<VolumeProvider> m_volumes;
    std::unique_ptr<HelpWindows> m_help;
    std::unique_ptr<FrmPreview> m_preview;
    DigitFilter* m_digitFilter = nullptr;
    bool m_running = false;
    bool m_centred = false;
    bool m_leavingVanished = false;
};

} // namespace varnholt

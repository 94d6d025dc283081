// The main window's handlers: start-up, both panes, mode choice, Exit, the START
// buttons, the preview and the Help menu.
#include "app/frm_main.h"

#include <filesystem>

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/application_ender.h"
#include "app/frm_preview.h"
#include "app/window_run_host.h"
#include "convert/batch_run.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "help/help_windows.h"
#include "platform/dir_list_box.h"
#include "platform/drive_list_box.h"
#include "platform/file_list_box.h"
#include "platform/message_box_prompter.h"
#include "platform/posix_file_services.h"

namespace varnholt {

namespace {

QString countText(const char* caption, int count)
{
    return QString::fromUtf8(caption) + QString::number(count);
}

std::string fieldText(const QLineEdit* field)
{
    return field->text().toStdString();
}

// The nearest folder above (or at) the path that can still be shown.
std::filesystem::path nearestExistingDirectory(std::filesystem::path path)
{
    std::error_code ignored;
    while (path.has_relative_path() && !std::filesystem::is_directory(path, ignored))
        path = path.parent_path();
    return path;
}

} // namespace

FrmMain::FrmMain(FrmMainServices services, QWidget* parent)
    : QMainWindow(parent), m_prompter(services.prompter), m_files(services.files),
      m_ender(services.ender), m_volumes(std::move(services.volumes)),
      m_help(std::make_unique<HelpWindows>())
{
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        m_prompter = m_ownPrompter.get();
    }
    if (!m_files) {
        m_ownFiles = std::make_unique<PosixFileServices>();
        m_files = m_ownFiles.get();
    }
    if (!m_ender) {
        m_ownEnder = std::make_unique<QuitApplicationEnder>();
        m_ender = m_ownEnder.get();
    }
    if (!m_volumes)
        m_volumes = systemVolumeProvider();

    buildControls();
    startPanes();
    connectHandlers();
    connectPreview();
    formLoad();
}

FrmMain::~FrmMain() = default;

// Both panes show the directory that is current for the process (the lists read it when
// they are made); no handler runs.
void FrmMain::startPanes()
{
    DriveSource->followDirectory(DirSource->path());
    DriveTarget->followDirectory(DirTarget->path());
}

void FrmMain::connectHandlers()
{
    connect(DriveSource, &DriveListBox::changed, this, &FrmMain::driveSourceChange);
    connect(DriveTarget, &DriveListBox::changed, this, &FrmMain::driveTargetChange);
    connect(DirSource, &DirListBox::changed, this, &FrmMain::dirSourceChange);
    connect(DirTarget, &DirListBox::changed, this, &FrmMain::dirTargetChange);
    connect(DirSource, &DirListBox::openFailed, this,
            [this](const QString& reason) { reportUnopenedFolder(DirSource, reason); });
    connect(DirTarget, &DirListBox::openFailed, this,
            [this](const QString& reason) { reportUnopenedFolder(DirTarget, reason); });
    connect(FileSource, &FileListBox::pathChanged, this, &FrmMain::fileSourcePathChange);
    connect(FileTarget, &FileListBox::pathChanged, this, &FrmMain::fileTargetPathChange);
    connect(FileSource, &FileListBox::clicked, this, &FrmMain::fileSourceClick);
    connect(cmdSelectAll, &QPushButton::clicked, this, &FrmMain::cmdSelectAllClick);
    connect(cmdDirectoryMatch, &QPushButton::clicked, this, &FrmMain::cmdDirectoryMatchClick);
    connect(txtSearchPattern, &QLineEdit::textChanged, this, &FrmMain::txtSearchPatternChange);
    // Toggled, not clicked: a mode chosen by the keyboard, by code or through an
    // accessibility action switches the fields just as a click does.
    connect(optLenPrefix, &QRadioButton::toggled, this, &FrmMain::optLenPrefixClick);
    connect(optCharAdd, &QRadioButton::toggled, this, &FrmMain::optCharAddClick);
    connect(optCharSub, &QRadioButton::toggled, this, &FrmMain::optCharSubClick);
    connect(optSequential, &QRadioButton::toggled, this, &FrmMain::optSequentialClick);
    connect(cmdExit, &QPushButton::clicked, this, &FrmMain::cmdExitClick);
    connect(cmdLenPrefix, &QPushButton::clicked, this, &FrmMain::cmdLenPrefixClick);
    connect(cmdCharAdd, &QPushButton::clicked, this, &FrmMain::cmdCharAddClick);
    connect(cmdCharSub, &QPushButton::clicked, this, &FrmMain::cmdCharSubClick);
    connect(cmdSequentialStart, &QPushButton::clicked, this, &FrmMain::cmdSequentialStartClick);
    connect(mnuHelpFLP, &QAction::triggered, this, &FrmMain::mnuHelpFLPClick);
    connect(mnuHelpCFA, &QAction::triggered, this, &FrmMain::mnuHelpCFAClick);
    connect(mnuHelpCFS, &QAction::triggered, this, &FrmMain::mnuHelpCFSClick);
    connect(mnuHelpSN, &QAction::triggered, this, &FrmMain::mnuHelpSNClick);
    connect(mnuHelpTech, &QAction::triggered, this, &FrmMain::mnuHelpTechClick);
    connect(mnuHelpAbout, &QAction::triggered, this, &FrmMain::mnuHelpAboutClick);
}

void FrmMain::formLoad()
{
    writeSourceTotal();
    writeTargetTotal();
    recountSelection();
}

void FrmMain::writeSourceTotal()
{
    lblSourceTotal->setText(countText("Total Files: ", FileSource->listCount()));
}

void FrmMain::writeTargetTotal()
{
    lblTargetTotal->setText(countText("Total Files: ", FileTarget->listCount()));
}

// The count loop rewrites the label once per entry and so never on an empty list; one
// pass gives the same end state.
void FrmMain::recountSelection()
{
    const int count = FileSource->listCount();
    selectedCount = FileSource->selectedCount();
    fileIndex = count;
    if (count > 0)
        lblSourceSelected->setText(countText("Selected Files: ", selectedCount));
}

// Panes

void FrmMain::driveSourceChange()
{
    moveToDrive(DriveSource, DirSource, "Drive is not available");
}

void FrmMain::driveTargetChange()
{
    moveToDrive(DriveTarget, DirTarget, "Drive is not available!");
}

// Nothing is undone when the drive is not ready: the drive list keeps the choice while
// the directory and file lists stay where they were.
void FrmMain::moveToDrive(DriveListBox* drives, DirListBox* directories, const char* message)
{
    try {
        driveIndex = drives->listIndex();
        directories->setPath(drives->directoryFor(driveIndex));
    } catch (const FileError&) {
        m_prompter->show(message, MessageStyle::Stop);
    }
}

void FrmMain::dirSourceChange()
{
    showFileListIn(DirSource, FileSource, DriveSource);
}

void FrmMain::dirTargetChange()
{
    showFileListIn(DirTarget, FileTarget, DriveTarget);
}

void FrmMain::showFileListIn(DirListBox* directories, FileListBox* files, DriveListBox* drives)
{
    try {
        files->setPath(directories->path());
        drives->followDirectory(directories->path());
    } catch (const FileError& error) {
        leaveVanishedDirectory(directories, error.fullText());
    }
}

// A directory that went away while shown is reported once, and the pane moves to the
// nearest folder above it that still exists.
void FrmMain::leaveVanishedDirectory(DirListBox* directories, const std::string& reason)
{
    if (m_leavingVanished)
        return;
    m_leavingVanished = true;
    const auto gone = directories->path();
    const auto nearest = nearestExistingDirectory(gone.parent_path());
    m_prompter->show("The folder " + gone.string() + " cannot be shown (" + reason +
                         ").\r\nShowing " + nearest.string() + " instead.",
                     MessageStyle::Exclamation);
    try {
        directories->setPath(nearest);
    } catch (const FileError&) {
        // Nothing above can be read either; the pane stays as it is.
    }
    m_leavingVanished = false;
}

// A folder in the list that cannot be opened: said once, and the list re-read so a folder
// that has gone disappears from it.
void FrmMain::reportUnopenedFolder(DirListBox* directories, const QString& reason)
{
    m_prompter->show("The folder cannot be opened: " + reason.toStdString(),
                     MessageStyle::Exclamation);
    directories->refresh();
}

void FrmMain::fileSourcePathChange()
{
    writeSourceTotal();
    recountSelection();
}

void FrmMain::fileTargetPathChange()
{
    writeTargetTotal();
}

void FrmMain::fileSourceClick()
{
    recountSelection();
}

void FrmMain::cmdSelectAllClick()
{
    FileSource->selectAll();
    selectIndex = FileSource->listCount();
}

void FrmMain::cmdDirectoryMatchClick()
{
    DriveTarget->setDrive(DriveSource->drive());
    try {
        DirTarget->setPath(DirSource->path());
    } catch (const FileError& error) {
        leaveVanishedDirectory(DirSource, error.fullText());
    }
}

void FrmMain::txtSearchPatternChange()
{
    try {
        FileSource->setPattern(txtSearchPattern->text());
    } catch (const FileError& error) {
        leaveVanishedDirectory(DirSource, error.fullText());
    }
}

// Modes

void FrmMain::optLenPrefixClick()
{
    if (optLenPrefix->isChecked())
        applyModeColumn(Mode::LenPrefix);
}

void FrmMain::optCharAddClick()
{
    if (optCharAdd->isChecked())
        applyModeColumn(Mode::CharAdd);
}

void FrmMain::optCharSubClick()
{
    if (optCharSub->isChecked())
        applyModeColumn(Mode::CharSub);
}

void FrmMain::optSequentialClick()
{
    if (optSequential->isChecked())
        applyModeColumn(Mode::Sequential);
}

// Sets all twenty mode controls to the mode's column; nothing else changes.
void FrmMain::applyModeColumn(Mode mode)
{
    const bool prefix = mode == Mode::LenPrefix;
    const bool add = mode == Mode::CharAdd;
    const bool fill = mode == Mode::CharAdd || mode == Mode::CharSub;
    const bool sub = mode == Mode::CharSub;
    const bool sequential = mode == Mode::Sequential;
    for (QWidget* control :
         std::initializer_list<QWidget*>{cmdLenPrefix, lblPrefixSize, lblReplacementPrefix,
                                         txtPrefixSize, txtReplacementPrefix, chkFixedPrefix})
        control->setVisible(prefix);
    for (QWidget* control :
         std::initializer_list<QWidget*>{cmdCharAdd, lblFileLength, txtFileLength, chkFileLength})
        control->setVisible(add);
    lblFillChar->setVisible(fill);
    txtFillChar->setVisible(fill);
    cmdCharSub->setVisible(sub);
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblSeqPrefix, txtSequentialPrefix, lblSeqStart, txtSequentialStart, lblSeqSuffix,
             txtSequentialSuffix, cmdSequentialStart})
        control->setVisible(sequential);
    // The search-pattern field lies under the Sequential Prefix field then: neither Tab
    // nor a click may put the typing into the field the user cannot see.
    txtSearchPattern->setFocusPolicy(sequential ? Qt::NoFocus : Qt::StrongFocus);
}

void FrmMain::cmdExitClick()
{
    overwriteAnswer = m_prompter->show("Are you sure you want to exit the program?",
                                       MessageStyle::Question, "Exit?");
    if (overwriteAnswer == Answer::Yes) {
        m_help->closeAll();
        m_ender->endProgram();
    }
}

// START

void FrmMain::cmdLenPrefixClick()
{
    runMode(*modeFor(cmdLenPrefix));
}

void FrmMain::cmdCharAddClick()
{
    runMode(*modeFor(cmdCharAdd));
}

void FrmMain::cmdCharSubClick()
{
    runMode(*modeFor(cmdCharSub));
}

void FrmMain::cmdSequentialStartClick()
{
    runMode(*modeFor(cmdSequentialStart));
}

// Each START button's mode, made from the field texts read now. The START handlers and the
// preview both make their mode here, so the preview shows what START does.
std::unique_ptr<NamingMode> FrmMain::modeFor(const QPushButton* start) const
{
    if (start == cmdCharAdd)
        return makeCharacterFillAddition(fieldText(txtFileLength), fieldText(txtFillChar),
                                         chkFileLength->isChecked());
    if (start == cmdCharSub)
        return makeCharacterFillSubtraction(fieldText(txtFillChar));
    if (start == cmdSequentialStart)
        return makeSequentialNumbering(fieldText(txtSequentialPrefix),
                                       fieldText(txtSequentialStart),
                                       fieldText(txtSequentialSuffix));
    return makeFixedLengthPrefix(fieldText(txtPrefixSize), fieldText(txtReplacementPrefix),
                                 chkFixedPrefix->isChecked());
}

std::unique_ptr<NamingMode> FrmMain::currentMode() const
{
    for (const QPushButton* start : {cmdCharAdd, cmdCharSub, cmdSequentialStart}) {
        if (!start->isHidden())
            return modeFor(start);
    }
    return modeFor(cmdLenPrefix);
}

void FrmMain::runMode(NamingMode& mode)
{
    m_running = true;
    WindowRunHost host(*this);
    runBatch(mode, host, *m_files, *m_prompter);
    m_running = false;
    // The run re-read both lists and changed files without a signal.
    schedulePreview();
}

// Preview

// Read from the controls a run reads (see WindowRunHost), so the plan and the run see the
// same entries, directories and boxes.
PlanInput FrmMain::planInput() const
{
    PlanInput input;
    input.entryCount = FileSource->listCount();
    for (int index = 0; index < input.entryCount; ++index) {
        if (FileSource->selected(index))
            input.selectedNames.push_back(FileSource->list(index));
    }
    const auto source = DirSource->path();
    const auto target = DirTarget->path();
    try {
        input.sameDirectory = m_files->sameFile(source / ".", target / ".");
    } catch (const std::exception&) {
        // A folder that cannot be looked at is no folder the run can work in either.
        input.sameDirectory = false;
    }
    input.deleteSource = chkDelete->isChecked();
    input.overwriteTicked = chkOverwrite->isChecked();
    input.targetHas = entryLookup(target, *m_files);
    return input;
}

void FrmMain::connectPreview()
{
    connect(mnuViewPreview, &QAction::triggered, this, &FrmMain::mnuViewPreviewClick);
    const auto later = [this] { schedulePreview(); };
    connect(FileSource, &FileListBox::clicked, this, later);
    connect(FileSource, &FileListBox::pathChanged, this, later);
    connect(FileTarget, &FileListBox::pathChanged, this, later);
    // A new search pattern re-reads the source list without a signal of the list's own.
    for (QLineEdit* field :
         {txtSearchPattern, txtPrefixSize, txtReplacementPrefix, txtFileLength, txtFillChar,
          txtSequentialPrefix, txtSequentialStart, txtSequentialSuffix})
        connect(field, &QLineEdit::textChanged, this, later);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             optLenPrefix, optCharAdd, optCharSub, optSequential, chkDelete, chkOverwrite,
             chkFixedPrefix, chkFileLength})
        connect(button, &QAbstractButton::toggled, this, later);
}

void FrmMain::schedulePreview()
{
    if (m_preview)
        m_preview->scheduleUpdate();
}

void FrmMain::mnuViewPreviewClick()
{
    if (!m_preview) {
        m_preview = std::make_unique<FrmPreview>([this]() -> std::optional<RunPlan> {
            if (m_running)
                return std::nullopt;
            PlanInput input = planInput();
            // The run says so before it looks at the fields.
            if (input.selectedNames.empty())
                return RunPlan{};
            return planRun(*currentMode(), input);
        });
    }
    m_preview->showBeside(this);
}

// Help

void FrmMain::showHelpPage(const QString& page)
{
    ADDRESS_PATH = programDirectory() + page;
    m_help->showPage(ADDRESS_PATH);
}

void FrmMain::mnuHelpFLPClick()
{
    showHelpPage(QStringLiteral("/fixed_length_prefix.htm"));
}

void FrmMain::mnuHelpCFAClick()
{
    showHelpPage(QStringLiteral("/character_fill_addition.htm"));
}

void FrmMain::mnuHelpCFSClick()
{
    showHelpPage(QStringLiteral("/character_fill_subtraction.htm"));
}

void FrmMain::mnuHelpSNClick()
{
    showHelpPage(QStringLiteral("/Sequential_Numbering.htm"));
}

void FrmMain::mnuHelpTechClick()
{
    showHelpPage(QStringLiteral("/techsupport.htm"));
}

void FrmMain::mnuHelpAboutClick()
{
    m_help->showAbout();
}

// Window

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The preview only describes this window: it goes with it.
    if (event->isAccepted() && m_preview)
        m_preview->close();
}

void FrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_centred || !screen())
        return;
    m_centred = true;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

} // namespace varnholt

// The main window's handlers: start-up, the wiring of the two panes, mode choice, Exit,
// the START buttons, the preview and the Help menu.
#include "app/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/application_ender.h"
#include "app/directory_pane.h"
#include "app/frm_preview.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/run_request.h"
#include "help/help_windows.h"
#include "system/run_services.h"
#include "widgets/file_list_box.h"
#include "widgets/message_box_prompter.h"

namespace varnholt {

namespace {

const QString kWorkingDashes = QStringLiteral("Working........--");
const QString kWorkingBar = QStringLiteral("Working........|");

std::string fieldText(const QLineEdit* field)
{
    return field->text().toStdString();
}

} // namespace

FrmMain::FrmMain(FrmMainServices services, QWidget* parent)
    : QMainWindow(parent), m_runs(services.files ? std::make_unique<RunServices>(*services.files)
                                                 : std::make_unique<RunServices>()),
      m_prompter(services.prompter), m_ender(services.ender),
      m_volumes(std::move(services.volumes)), m_help(std::make_unique<HelpWindows>())
{
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        m_prompter = m_ownPrompter.get();
    }
    if (!m_ender) {
        m_ownEnder = std::make_unique<QuitApplicationEnder>();
        m_ender = m_ownEnder.get();
    }
    if (!m_volumes)
        m_volumes = systemVolumeProvider();

    buildControls();
    connectHandlers();
    connectPreview();
    formLoad();
}

FrmMain::~FrmMain() = default;

void FrmMain::connectHandlers()
{
    connect(m_source->button(), &QPushButton::clicked, this, &FrmMain::cmdSelectAllClick);
    connect(m_target->button(), &QPushButton::clicked, this, &FrmMain::cmdDirectoryMatchClick);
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
    m_source->writeTotal();
    m_target->writeTotal();
    m_source->recountSelection();
}

// Panes

void FrmMain::cmdSelectAllClick()
{
    m_source->selectAllFiles();
}

void FrmMain::cmdDirectoryMatchClick()
{
    m_target->showDirectoryOf(*m_source);
}

void FrmMain::txtSearchPatternChange()
{
    m_source->setPattern(txtSearchPattern->text());
}

// Modes

void FrmMain::optLenPrefixClick()
{
    if (optLenPrefix->isChecked())
        showModeControls(Mode::LenPrefix);
}

void FrmMain::optCharAddClick()
{
    if (optCharAdd->isChecked())
        showModeControls(Mode::CharAdd);
}

void FrmMain::optCharSubClick()
{
    if (optCharSub->isChecked())
        showModeControls(Mode::CharSub);
}

void FrmMain::optSequentialClick()
{
    if (optSequential->isChecked())
        showModeControls(Mode::Sequential);
}

// Shows the START button and the fields of the mode and hides those of the other modes.
// A hidden field keeps its text and its tick, so going back to a mode finds them as left.
void FrmMain::showModeControls(Mode mode)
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
    if (m_prompter->show("Are you sure you want to exit the program?", MessageStyle::Question,
                         "Exit?") == Answer::Yes) {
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
    const RunRequest request = runRequest();
    WindowRunHost host(*m_source, *m_target, *this, this);
    m_runs->run(mode, request, host, *m_prompter);
    m_running = false;
    // The run re-read both lists and changed files without a signal.
    schedulePreview();
}

// The undo is a run of its own: the same wait cursor and progress, and both lists re-read
// after it. It asks first, naming the run by its time, in the user's short format, and its folders:
// the run may be one of an earlier session, in other folders than those shown.
void FrmMain::mnuEditUndoClick()
{
    if (m_running)
        return;
    m_running = true;
    WindowRunHost host(*m_source, *m_target, *this, this);
    UndoOptions options;
    options.formatTime = [](std::int64_t nanoseconds) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(nanoseconds / 1000000);
        return QLocale().toString(when, QLocale::ShortFormat).toStdString();
    };
    m_runs->undo(host, *m_prompter, options);
    m_running = false;
    schedulePreview();
}

// Preview

RunRequest FrmMain::runRequest() const
{
    return requestFrom(*m_source, *m_target, chkDelete->isChecked(), chkOverwrite->isChecked());
}

void FrmMain::connectPreview()
{
    connect(mnuViewPreview, &QAction::triggered, this, &FrmMain::mnuViewPreviewClick);
    connect(mnuEditUndo, &QAction::triggered, this, &FrmMain::mnuEditUndoClick);
    const auto later = [this] { schedulePreview(); };
    connect(m_source->fileList(), &FileListBox::selectionClicked, this, later);
    connect(m_source->fileList(), &FileListBox::pathChanged, this, later);
    connect(m_target->fileList(), &FileListBox::pathChanged, this, later);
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
            const RunRequest request = runRequest();
            // The run says so before it looks at the fields.
            if (request.selectedNames.empty())
                return RunPlan{};
            return m_runs->plan(*currentMode(), request);
        });
    }
    m_preview->showBeside(this);
}

// What a run reads and changes of the window outside the panes.

void FrmMain::setProgressShown(bool shown)
{
    lblWorking->setVisible(shown);
}

// The caption alternates between two texts, one step per entry, so the user sees the run
// move on.
void FrmMain::stepProgress()
{
    if (lblWorking->text() == kWorkingDashes)
        lblWorking->setText(kWorkingBar);
    else if (lblWorking->text() == kWorkingBar)
        lblWorking->setText(kWorkingDashes);
}

void FrmMain::focusField(const std::string& field)
{
    if (field == "length")
        txtFileLength->setFocus();
    else if (field == "fill")
        txtFillChar->setFocus();
}

// Help

void FrmMain::showHelpPage(const QString& page)
{
    m_help->showPage(programDirectory() + page);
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

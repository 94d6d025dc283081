// The main window's handlers: start-up, the wiring of the two panes, mode choice, Exit,
// the START buttons, the preview and the Help menu.
#include "app/frm_main.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

#include "app/application_ender.h"
#include "app/directory_pane.h"
#include "app/frm_preview.h"
#include "app/mode_controls.h"
#include "app/preset_asker.h"
#include "app/preview_inputs.h"
#include "app/step_list_editor.h"
#include "app/step_names.h"
#include "app/window_run_host.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/run_request.h"
#include "convert/step_list.h"
#include "help/help_windows.h"
#include "system/run_services.h"
#include "widgets/file_list_box.h"
#include "widgets/message_box_prompter.h"

namespace varnholt {

FrmMain::FrmMain(FrmMainServices services, QWidget* parent)
    : QMainWindow(parent), m_runs(services.files ? std::make_unique<RunServices>(*services.files)
                                                 : std::make_unique<RunServices>()),
      m_prompter(services.prompter), m_presetAsker(services.presetAsker), m_ender(services.ender),
      m_volumes(std::move(services.volumes)), m_help(std::make_unique<HelpWindows>())
{
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        m_prompter = m_ownPrompter.get();
    }
    if (!m_presetAsker) {
        m_ownPresetAsker = std::make_unique<DialogPresetAsker>(this);
        m_presetAsker = m_ownPresetAsker.get();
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
    showTotals();
}

FrmMain::~FrmMain() = default;

void FrmMain::connectHandlers()
{
    connect(m_source->button(), &QPushButton::clicked, this, &FrmMain::selectAllFiles);
    connect(m_target->button(), &QPushButton::clicked, this, &FrmMain::matchTargetDirectory);
    connect(txtSearchPattern, &QLineEdit::textChanged, this, &FrmMain::applySearchPattern);
    connect(m_modes, &ModeControls::startClicked, this, &FrmMain::startRun);
    connect(m_steps, &StepListEditor::stepsChanged, this, &FrmMain::showStepCount);
    connect(cmdExit, &QPushButton::clicked, this, &FrmMain::confirmExit);
    connect(mnuHelpTech, &QAction::triggered, this, [this] { showHelpPage("techsupport.htm"); });
    connect(mnuHelpAbout, &QAction::triggered, this, &FrmMain::showAbout);
}

void FrmMain::showTotals()
{
    m_source->writeTotal();
    m_target->writeTotal();
    m_source->recountSelection();
}

// Panes

void FrmMain::selectAllFiles()
{
    m_source->selectAllFiles();
}

void FrmMain::matchTargetDirectory()
{
    m_target->showDirectoryOf(*m_source);
}

void FrmMain::applySearchPattern()
{
    m_source->setPattern(txtSearchPattern->text());
}

void FrmMain::confirmExit()
{
    if (m_prompter->show("Are you sure you want to exit the program?", MessageStyle::Question,
                         "Exit?") == Answer::Yes) {
        m_help->closeAll();
        m_ender->endProgram();
    }
}

// START

// Only the START button of the mode shown can be pressed; with steps in the list it runs
// them, whatever mode is shown.
void FrmMain::startRun(int mode)
{
    if (m_steps->empty())
        runMode(*m_modes->makeMode(mode));
    else
        runMode(*makeStepList(m_steps->steps()));
}

// The START handlers and the preview both make their mode from the fields and the steps,
// so the preview shows what START does.
std::unique_ptr<NamingMode> FrmMain::currentMode() const
{
    if (!m_steps->empty())
        return makeStepList(m_steps->steps());
    return m_modes->makeMode(m_modes->shownMode());
}

void FrmMain::showStepCount()
{
    const int count = m_steps->enabledCount();
    lblStepCount->setText(count == 1 ? QStringLiteral("Runs 1 step")
                                     : QStringLiteral("Runs %1 steps").arg(count));
    lblStepCount->setVisible(!m_steps->empty());
}

void FrmMain::runMode(NamingMode& mode)
{
    m_running = true;
    const RunRequest request = runRequest();
    WindowRunHost host = runHost();
    RunTally tally;
    const RunOutcome outcome = m_runs->run(mode, request, host, *m_prompter, &tally);
    m_running = false;
    if (outcome == RunOutcome::Cancelled) {
        m_prompter->show(messages::cancelledRun(tally.files(), request.selectedCount(),
                                                tally.placed, tally.unchanged, tally.leftAlone,
                                                tally.failed, request.transfer() == Transfer::Copy),
                         MessageStyle::Exclamation);
    }
    // The run re-read both lists and changed files without a signal.
    schedulePreview();
}

WindowRunHost FrmMain::runHost()
{
    return WindowRunHost(*m_source, *m_target, *lblWorking,
                         [this](const std::string& field) { focusField(field); });
}

void FrmMain::focusField(const std::string& focus)
{
    const std::optional<StepFocus> step = parseStepFocusKey(focus);
    if (!step) {
        // A list of one step checks as its mode alone: the key is the mode's own.
        if (!m_steps->empty())
            m_steps->selectStep(1);
        m_modes->focusField(focus);
        return;
    }
    m_steps->selectStep(step->step);
    if (step->key.empty())
        m_steps->focusList();
    else
        m_modes->focusField(step->key);
}

// The undo is a run of its own: the same wait cursor and progress, and both lists re-read
// after it. It asks first, naming the run by its time, in the user's short format, and its folders:
// the run may be one of an earlier session, in other folders than those shown.
void FrmMain::undoLastRun()
{
    if (m_running)
        return;
    m_running = true;
    WindowRunHost host = runHost();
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
    connect(mnuViewPreview, &QAction::triggered, this, &FrmMain::showPreview);
    connect(mnuEditUndo, &QAction::triggered, this, &FrmMain::undoLastRun);
    const auto later = [this] { schedulePreview(); };
    connect(m_source->fileList(), &FileListBox::selectionClicked, this, later);
    connect(m_source->fileList(), &FileListBox::pathChanged, this, later);
    connect(m_target->fileList(), &FileListBox::pathChanged, this, later);
    // Files another program adds or removes change what START would do.
    connect(m_source->fileList(), &FileListBox::namesChanged, this, later);
    connect(m_target->fileList(), &FileListBox::namesChanged, this, later);
    connect(m_modes, &ModeControls::changed, this, &FrmMain::scheduleFieldPreview);
    connect(m_steps, &StepListEditor::stepsChanged, this, &FrmMain::scheduleFieldPreview);
    // A new search pattern re-reads the source list without a signal of the list's own.
    connect(txtSearchPattern, &QLineEdit::textChanged, this, later);
    for (QCheckBox* box : {chkDelete, chkOverwrite})
        connect(box, &QAbstractButton::toggled, this, later);
}

void FrmMain::schedulePreview()
{
    m_previewInputs.reset();
    scheduleFieldPreview();
}

void FrmMain::scheduleFieldPreview()
{
    if (m_preview)
        m_preview->scheduleUpdate();
}

void FrmMain::showPreview()
{
    if (!m_preview) {
        m_preview = std::make_unique<FrmPreview>([this]() -> std::optional<FrmPreview::PlanJob> {
            if (m_running)
                return std::nullopt;
            const std::shared_ptr<PreviewInputs> inputs = previewInputs();
            const std::shared_ptr<const RunRequest>& request = inputs->request();
            // The run says so before it looks at the fields.
            if (request->noneSelected())
                return FrmPreview::PlanJob{
                    request, [](const RunRequest&, std::stop_token, const PlanBatchSink& take) {
                        PlanBatch none;
                        none.last = true;
                        take(std::move(none));
                    }};
            // The job has a mode of its own and shares the inputs; the run services outlive
            // the preview, which waits for its worker when it goes.
            std::shared_ptr<NamingMode> mode = currentMode();
            FrmPreview::PlanJob job{
                request, [inputs, mode](const RunRequest& asked, std::stop_token stop,
                                        const PlanBatchSink& take) {
                    planRunInBatches(*mode, asked, inputs->folders(), take, std::move(stop));
                }};
            // The names after each step are made on this thread, for a row looked at.
            if (!m_steps->empty())
                job.stepNames = std::make_shared<StepNames>(
                    m_steps->steps(), request, m_runs->files().factsIn(request->sourceDirectory));
            return job;
        });
    }
    m_preview->showBeside(this);
}

std::shared_ptr<PreviewInputs> FrmMain::previewInputs()
{
    if (!m_previewInputs)
        m_previewInputs = std::make_shared<PreviewInputs>(*m_runs, runRequest());
    return m_previewInputs;
}

// Help

void FrmMain::showHelpPage(const std::string& page)
{
    m_help->showPage(programDirectory() + QLatin1Char('/') + QString::fromStdString(page));
}

void FrmMain::showAbout()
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

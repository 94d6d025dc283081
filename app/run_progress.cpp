#include "app/run_progress.h"

#include <limits>

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QWidget>

namespace varnholt {

namespace {

int g_showDelay = 500;

QString mebibytes(std::uint64_t bytes)
{
    return QLocale().toString(static_cast<qulonglong>(bytes >> 20));
}

} // namespace

void RunProgress::setShowDelay(int milliseconds)
{
    g_showDelay = milliseconds;
}

RunProgress::RunProgress(QWidget* window) : m_window(window)
{
    // The dialog of the run before is kept for its last figures only until now.
    delete window->findChild<QProgressDialog*>(QString::fromLatin1(kObjectName),
                                               Qt::FindDirectChildrenOnly);
}

RunProgress::~RunProgress()
{
    finish();
}

void RunProgress::finish()
{
    if (!m_dialog || m_finished)
        return;
    m_finished = true;
    update(true);
    m_dialog->hide();
}

void RunProgress::entriesDone(int done, int selected)
{
    m_done = done;
    m_selected = selected;
    m_bytesDone = m_bytesTotal = 0;
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_window);
        m_dialog->setObjectName(QString::fromLatin1(kObjectName));
        m_dialog->setWindowTitle(QStringLiteral("Varnholt"));
        m_dialog->setAccessibleName(QStringLiteral("Progress of the run"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        // The dialog never shows on its own: its timer would show it in the middle of a
        // question the run asks, over the question's box and taking its keys, or after a
        // short run has ended. update() shows it, while the run moves on.
        m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
        m_dialog->setRange(0, selected);
        m_dialog->setValue(0);
        // Escape closes a dialog without its Cancel button; here it cancels all the same.
        QObject::connect(m_dialog, &QDialog::rejected, m_dialog, &QProgressDialog::cancel);
        if (g_showDelay == 0) {
            m_shown = true;
            m_dialog->show();
        }
    }
    update(done == selected);
}

void RunProgress::bytesCopied(std::uint64_t done, std::uint64_t total)
{
    m_bytesDone = done;
    m_bytesTotal = total;
    update(false);
}

bool RunProgress::cancelled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void RunProgress::update(bool now)
{
    if (!m_dialog || (!now && m_sinceUpdate.elapsedMilliseconds() < kFeedbackMilliseconds))
        return;
    m_sinceUpdate.restart();
    QString text = QStringLiteral("%1 of %2 files")
                       .arg(QLocale().toString(m_done), QLocale().toString(m_selected));
    if (m_bytesTotal > 0)
        text += QStringLiteral("\nCopying: %1 of %2 MiB")
                    .arg(mebibytes(m_bytesDone), mebibytes(m_bytesTotal));
    m_dialog->setLabelText(text);
    m_dialog->setAccessibleDescription(text);
    // The dialog's clicks and keys are taken by processEvents(), called as the run paints.
    m_dialog->setValue(m_done);
    // Shown once at most: a dialog the user cancelled stays hidden.
    if (!m_shown && !m_finished && m_sinceStart.elapsedMilliseconds() >= g_showDelay) {
        m_shown = true;
        m_dialog->show();
    }
}

void RunProgress::processEvents()
{
    const bool dialogShown = m_dialog && m_dialog->isVisible();
    QCoreApplication::processEvents(dialogShown ? QEventLoop::AllEvents
                                                : QEventLoop::ExcludeUserInputEvents);
}

} // namespace varnholt

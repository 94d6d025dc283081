#include "app/window_run_host.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "app/frm_main.h"
#include "platform/dir_list_box.h"
#include "platform/file_list_box.h"
#include "platform/wait_cursor.h"

namespace varnholt {

namespace {
constexpr qint64 kFrameMilliseconds = 16;
const QString kWorkingDashes = QStringLiteral("Working........--");
const QString kWorkingBar = QStringLiteral("Working........|");
} // namespace

WindowRunHost::WindowRunHost(FrmMain& window) : m_window(window), m_progress(&window)
{
    m_sincePaint.start();
}

int WindowRunHost::entryCount() const
{
    return m_window.FileSource->listCount();
}

std::string WindowRunHost::entryName(int index) const
{
    return m_window.FileSource->list(index);
}

bool WindowRunHost::isSelected(int index) const
{
    return m_window.FileSource->selected(index);
}

std::filesystem::path WindowRunHost::sourceDirectory() const
{
    return m_window.DirSource->path();
}

std::filesystem::path WindowRunHost::targetDirectory() const
{
    return m_window.DirTarget->path();
}

bool WindowRunHost::deleteSourceTicked() const
{
    return m_window.chkDelete->isChecked();
}

bool WindowRunHost::overwriteTicked() const
{
    return m_window.chkOverwrite->isChecked();
}

void WindowRunHost::beginWait()
{
    beginWaitCursor();
}

void WindowRunHost::endWait()
{
    endWaitCursor();
}

void WindowRunHost::showProgress()
{
    m_window.lblWorking->setVisible(true);
}

void WindowRunHost::tickProgress()
{
    QLabel* label = m_window.lblWorking;
    if (label->text() == kWorkingDashes)
        label->setText(kWorkingBar);
    else if (label->text() == kWorkingBar)
        label->setText(kWorkingDashes);
    paintIfDue();
}

void WindowRunHost::hideProgress()
{
    m_window.lblWorking->setVisible(false);
}

void WindowRunHost::repaintNow()
{
    m_progress.processEvents();
    m_sincePaint.restart();
}

void WindowRunHost::copyProgressed(std::uint64_t done, std::uint64_t total)
{
    m_progress.bytesCopied(done, total);
    paintIfDue();
}

void WindowRunHost::entriesDone(int done, int selected)
{
    m_progress.entriesDone(done, selected);
}

bool WindowRunHost::cancelRequested()
{
    return m_progress.cancelled();
}

void WindowRunHost::paintIfDue()
{
    if (m_sincePaint.elapsed() >= kFrameMilliseconds)
        repaintNow();
}

void WindowRunHost::focus(FocusTarget target)
{
    switch (target) {
    case FocusTarget::SourceList:
        m_window.FileSource->setFocus();
        break;
    case FocusTarget::FileLength:
        m_window.txtFileLength->setFocus();
        break;
    case FocusTarget::FillChar:
        m_window.txtFillChar->setFocus();
        break;
    }
}

void WindowRunHost::rereadSourceList()
{
    m_window.FileSource->refresh();
}

void WindowRunHost::rereadTargetList()
{
    m_window.FileTarget->refresh();
}

void WindowRunHost::writeTotals()
{
    m_window.writeSourceTotal();
    m_window.writeTargetTotal();
}

void WindowRunHost::recountSelection()
{
    m_window.recountSelection();
}

} // namespace varnholt

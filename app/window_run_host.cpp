#include "app/window_run_host.h"

#include "app/directory_pane.h"
#include "widgets/wait_cursor.h"

namespace varnholt {

namespace {
constexpr qint64 kFrameMilliseconds = 16;
} // namespace

WindowRunHost::WindowRunHost(DirectoryPane& source, DirectoryPane& target, RunWindow& window,
                             QWidget* dialogParent)
    : m_source(source), m_target(target), m_window(window), m_progress(dialogParent)
{
    m_sincePaint.start();
}

int WindowRunHost::entryCount() const
{
    return m_source.entryCount();
}

std::string WindowRunHost::entryName(int index) const
{
    return m_source.entryName(index);
}

bool WindowRunHost::isSelected(int index) const
{
    return m_source.isEntrySelected(index);
}

std::filesystem::path WindowRunHost::sourceDirectory() const
{
    return m_source.directory();
}

std::filesystem::path WindowRunHost::targetDirectory() const
{
    return m_target.directory();
}

bool WindowRunHost::deleteSourceTicked() const
{
    return m_window.deleteSourceTicked();
}

bool WindowRunHost::overwriteTicked() const
{
    return m_window.overwriteTicked();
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
    m_window.setProgressShown(true);
}

void WindowRunHost::tickProgress()
{
    m_window.stepProgress();
    paintIfDue();
}

void WindowRunHost::hideProgress()
{
    m_window.setProgressShown(false);
    m_progress.finish();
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
    if (target == FocusTarget::SourceList)
        m_source.focusFiles();
    else
        m_window.focusField(target);
}

void WindowRunHost::rereadSourceList()
{
    m_source.rereadFiles();
}

void WindowRunHost::rereadTargetList()
{
    m_target.rereadFiles();
}

void WindowRunHost::writeTotals()
{
    m_source.writeTotal();
    m_target.writeTotal();
}

void WindowRunHost::recountSelection()
{
    m_source.recountSelection();
}

} // namespace varnholt

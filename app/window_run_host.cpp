#include "app/window_run_host.h"

#include <utility>

#include "app/directory_pane.h"
#include "convert/name_list.h"
#include "widgets/file_list_box.h"
#include "widgets/wait_cursor.h"

namespace varnholt {

WindowRunHost::WindowRunHost(DirectoryPane& source, DirectoryPane& target, RunWindow& window,
                             QWidget* dialogParent)
    : m_source(source), m_target(target), m_window(window), m_progress(dialogParent)
{
}

RunRequest requestFrom(const DirectoryPane& source, const DirectoryPane& target, bool deleteSource,
                       bool overwrite)
{
    RunRequest request;
    request.sourceDirectory = source.directory();
    request.targetDirectory = target.directory();
    request.deleteSource = deleteSource;
    request.overwrite = overwrite;
    // The names are the list's own, shared: a preview asks for a request of a million
    // entries at every change of the selection.
    std::shared_ptr<const NameList> names = source.entryNames();
    std::vector<int> selected;
    for (int index = 0; index < static_cast<int>(names->size()); ++index) {
        if (source.isEntrySelected(index))
            selected.push_back(index);
    }
    request.selectFromList(std::move(names), std::move(selected));
    return request;
}

// While the run changes the folders, the lists do not follow each change: the run re-reads
// them at its end.
void WindowRunHost::beginWait()
{
    beginWaitCursor();
    m_source.fileList()->setWatching(false);
    m_target.fileList()->setWatching(false);
}

void WindowRunHost::endWait()
{
    m_source.fileList()->setWatching(true);
    m_target.fileList()->setWatching(true);
    endWaitCursor();
}

void WindowRunHost::showProgress()
{
    m_window.setProgressShown(true);
}

void WindowRunHost::tickProgress()
{
    ++m_unshownSteps;
    paintIfDue();
}

void WindowRunHost::showSteps()
{
    if (m_unshownSteps > 0)
        m_window.stepProgress(m_unshownSteps);
    m_unshownSteps = 0;
}

void WindowRunHost::hideProgress()
{
    showSteps();
    m_window.setProgressShown(false);
    m_progress.finish();
}

void WindowRunHost::repaintNow()
{
    showSteps();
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
    if (m_sincePaint.elapsedMilliseconds() >= RunProgress::kFeedbackMilliseconds)
        repaintNow();
}

void WindowRunHost::focus(const std::string& field)
{
    if (field == kSourceListFocus)
        m_source.focusFiles();
    else
        m_window.focusField(field);
}

void WindowRunHost::rereadSourceList()
{
    m_source.rereadFiles();
    m_sourceJustReread = true;
}

void WindowRunHost::rereadTargetList()
{
    if (std::exchange(m_sourceJustReread, false))
        m_target.rereadFilesAfter(m_source);
    else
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

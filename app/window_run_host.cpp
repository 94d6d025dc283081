#include "app/window_run_host.h"

#include <utility>

#include <QLabel>

#include "app/directory_pane.h"
#include "convert/name_list.h"
#include "widgets/file_list_box.h"
#include "widgets/wait_cursor.h"

namespace varnholt {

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

namespace {

// The caption alternates between two texts, one step per entry, so the user sees the run
// move on.
const QString kWorkingDashes = QStringLiteral("Working........--");
const QString kWorkingBar = QStringLiteral("Working........|");

} // namespace

WindowRunHost::WindowRunHost(DirectoryPane& source, DirectoryPane& target, QLabel& working,
                             std::function<void(const std::string&)> focusField)
    : m_source(source), m_target(target), m_working(working), m_focusField(std::move(focusField)),
      m_progress(working.window())
{
}

// While the run changes the folders, the lists do not follow each change: the run re-reads
// them at its end.
void WindowRunHost::runStarted()
{
    m_entries = 0;
    m_filesDone = -1;
    beginWaitCursor();
    m_source.fileList()->setWatching(false);
    m_target.fileList()->setWatching(false);
    m_working.setVisible(true);
    repaintNow();
}

bool WindowRunHost::entryDone(const EntryDone& done)
{
    if (done.entries > m_entries) {
        m_unshownSteps += done.entries - m_entries;
        m_entries = done.entries;
        paintIfDue();
    }
    if (done.filesDone != m_filesDone || done.filesSelected != m_filesSelected) {
        m_filesDone = done.filesDone;
        m_filesSelected = done.filesSelected;
        m_progress.entriesDone(m_filesDone, m_filesSelected);
    }
    return m_progress.cancelled();
}

bool WindowRunHost::copyProgressed(std::uint64_t done, std::uint64_t total)
{
    m_progress.bytesCopied(done, total);
    paintIfDue();
    return m_progress.cancelled();
}

void WindowRunHost::focus(const std::string& field)
{
    if (field == kSourceListFocus)
        m_source.focusFiles();
    else
        m_focusField(field);
}

void WindowRunHost::runEnded(RunEnd end)
{
    switch (end) {
    case RunEnd::Stopped:
        endWait();
        hideProgress();
        break;
    case RunEnd::Finished:
        rereadBothLists();
        writeTotals();
        endWait();
        hideProgress();
        break;
    case RunEnd::Failed:
        endWait();
        hideProgress();
        repaintNow();
        m_source.rereadFiles();
        break;
    case RunEnd::Undone:
        rereadBothLists();
        writeTotals();
        hideProgress();
        endWait();
        break;
    }
}

void WindowRunHost::showSteps()
{
    // An even number of steps leaves the caption as it is.
    if (m_unshownSteps % 2 != 0) {
        if (m_working.text() == kWorkingDashes)
            m_working.setText(kWorkingBar);
        else if (m_working.text() == kWorkingBar)
            m_working.setText(kWorkingDashes);
    }
    m_unshownSteps = 0;
}

void WindowRunHost::paintIfDue()
{
    if (m_sincePaint.elapsedMilliseconds() >= RunProgress::kFeedbackMilliseconds)
        repaintNow();
}

void WindowRunHost::repaintNow()
{
    showSteps();
    m_progress.processEvents();
    m_sincePaint.restart();
}

void WindowRunHost::endWait()
{
    m_source.fileList()->setWatching(true);
    m_target.fileList()->setWatching(true);
    endWaitCursor();
}

void WindowRunHost::hideProgress()
{
    showSteps();
    m_working.setVisible(false);
    m_progress.finish();
}

// The target list takes the source's names where both show one folder.
void WindowRunHost::rereadBothLists()
{
    m_source.rereadFiles();
    m_target.rereadFilesAfter(m_source);
}

void WindowRunHost::writeTotals()
{
    m_source.writeTotal();
    m_target.writeTotal();
    m_source.recountSelection();
}

} // namespace varnholt

/*
 * Connects a drive list, a directory list and a file list so that a choice in one carries on to
 * the next: drive to directory, directory to files, files to counts. Most steps can throw
 * FileError when a folder has gone or cannot be read, and the pane answers by telling the user and
 * moving up to a folder that still exists. A flag keeps that recovery from starting again inside
 * itself. The counts are derived from the file list each time and not stored.
 */
#include "app/directory_pane.h"

#include <QLabel>
#include <QPushButton>

#include "app/controls.h"
#include "convert/file_services.h"
#include "convert/prompter.h"
#include "names/directory_reader.h"
#include "widgets/dir_list_box.h"
#include "widgets/drive_list_box.h"
#include "widgets/file_list_box.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

QString countText(const char* caption, int count)
{
    return QString::fromUtf8(caption) + QString::number(count);
}

QString spoken(const char* first, const char* rest)
{
    return QString::fromUtf8(first) + QLatin1Char(' ') + QString::fromUtf8(rest);
}

// The nearest folder above (or at) the path that can still be shown.
std::filesystem::path nearestExistingDirectory(std::filesystem::path path)
{
    // With an error code, a folder whose state cannot be read counts as not there instead of
    // throwing.
    std::error_code ignored;
    // Stops at the root, which has no relative part and whose parent is itself. If "/a/b" and "/a"
    // are both gone, the path goes from "/a/b" to "/a" to "/".
    while (path.has_relative_path() && !std::filesystem::is_directory(path, ignored))
        path = path.parent_path();
    return path;
}

} // namespace

// The setup's drive message is kept as a pointer, so its text must live as long as the pane; the
// prompter is held by reference and must outlive it too.
DirectoryPane::DirectoryPane(const Setup& setup, std::shared_ptr<VolumeProvider> volumes,
                             Prompter& prompter, QWidget* parent, const FolderListing* start)
    : QGroupBox(QString::fromUtf8(setup.caption), parent), m_prompter(prompter),
      m_driveNotReady(setup.driveNotReady), m_countsSelection(setup.countsSelection)
{
    m_directories = place(start ? new DirListBox(*start, this) : new DirListBox(this),
                          setup.directories, twipsRect(240, 360, 3615, 2565));
    m_drives = place(new DriveListBox(std::move(volumes), this), setup.drives,
                     twipsRect(240, 3000, 3615, 315));
    m_files = place(start ? new FileListBox(*start, this) : new FileListBox(this), setup.files,
                    twipsRect(3960, 360, 2055, 2040));
    m_files->setSingleSelection(!m_countsSelection);
    // No number yet: the signals are connected after the lists are filled, so the first count has
    // to be asked for through writeTotal or a later change.
    m_total = makeLabel(this, setup.total, "Total Files:", twipsRect(3960, 2520, 2055, 255));
    m_selected = makeLabel(this, setup.selected,
                           m_countsSelection ? "Selected Files:" : "Selected Files: N/A",
                           twipsRect(3960, 2760, 2055, 255));
    m_button =
        makeButton(this, setup.button, setup.buttonCaption, twipsRect(3960, 3000, 2175, 315));

    m_directories->setAccessibleName(spoken(setup.spokenAs, "directories"));
    m_files->setAccessibleName(spoken(setup.spokenAs, "files"));
    m_drives->setAccessibleName(spoken(setup.spokenAs, "drive"));

    // The lists start on the process's current directory; the drive list shows its
    // volume without raising a change.
    m_drives->followDirectory(m_directories->path());

    // Connected only after the lists agree, so that setting them up does not run these handlers.
    connect(m_drives, &DriveListBox::changed, this, &DirectoryPane::openChosenDrive);
    connect(m_directories, &DirListBox::changed, this, &DirectoryPane::showChosenDirectory);
    connect(m_directories, &DirListBox::openFailed, this, &DirectoryPane::dirOpenFailed);
    connect(m_files, &FileListBox::pathChanged, this, &DirectoryPane::updateCounts);
    connect(m_files, &FileListBox::namesChanged, this, &DirectoryPane::updateCounts);
    // A click changes only the selection, so the total is left alone.
    connect(m_files, &FileListBox::selectionClicked, this, &DirectoryPane::recountSelection);
}

DirectoryPane::~DirectoryPane() = default;

std::filesystem::path DirectoryPane::directory() const
{
    return m_directories->path();
}

int DirectoryPane::entryCount() const
{
    return m_files->listCount();
}

std::string DirectoryPane::entryName(int index) const
{
    return m_files->list(index);
}

std::shared_ptr<const NameList> DirectoryPane::entryNames() const
{
    return m_files->names();
}

bool DirectoryPane::isEntrySelected(int index) const
{
    return m_files->selected(index);
}

void DirectoryPane::writeTotal()
{
    m_total->setText(countText("Total Files: ", m_files->listCount()));
}

void DirectoryPane::recountSelection()
{
    // A pane that does not count keeps the "N/A" written at construction.
    if (m_countsSelection && m_files->listCount() > 0)
        m_selected->setText(countText("Selected Files: ", m_files->selectedCount()));
}

void DirectoryPane::rereadFiles()
{
    m_files->refresh();
}

void DirectoryPane::rereadFilesAfter(const DirectoryPane& other)
{
    m_files->refreshLike(*other.m_files);
}

void DirectoryPane::focusFiles()
{
    m_files->setFocus();
}

void DirectoryPane::selectAllFiles()
{
    m_files->selectAll();
}

void DirectoryPane::setPattern(const QString& pattern)
{
    // Setting a pattern lists the folder again, which is where a vanished one is noticed.
    try {
        m_files->setPattern(pattern);
    } catch (const FileError& error) {
        leaveVanishedDirectory(error.fullText());
    }
}

void DirectoryPane::showDirectoryOf(DirectoryPane& other)
{
    // The drive goes first, and the directory then settles the exact folder.
    m_drives->setDrive(other.m_drives->drive());
    try {
        m_directories->setPath(other.directory());
    } catch (const FileError& error) {
        // The folder that failed is the one the other pane shows, so that pane has to move; this
        // one was only asked to follow.
        other.leaveVanishedDirectory(error.fullText());
    }
}

// A drive that is not ready undoes nothing: the drive list keeps the choice while the
// directory and file lists stay where they were.
void DirectoryPane::openChosenDrive()
{
    try {
        // The drive list names the directory to open for the chosen entry; moving the directory
        // list there brings the files along through its changed signal.
        m_directories->setPath(m_drives->directoryFor(m_drives->listIndex()));
    } catch (const FileError&) {
        m_prompter.show(m_driveNotReady, MessageStyle::Stop);
    }
}

void DirectoryPane::showChosenDirectory()
{
    try {
        // Files come first: if the folder cannot be read, the drive list is not moved to it, and
        // recovery starts from there.
        m_files->setPath(m_directories->path());
        m_drives->followDirectory(m_directories->path());
    } catch (const FileError& error) {
        leaveVanishedDirectory(error.fullText());
    }
}

void DirectoryPane::leaveVanishedDirectory(const std::string& reason)
{
    // Moving up re-reads the lists, which can meet the same missing folder again.
    if (m_leavingVanished)
        return;
    // Set before the message and the move, and cleared at the end even when the move fails, so
    // that a later loss is reported again.
    m_leavingVanished = true;
    // Taken before the move, because the message has to name the folder being left.
    const auto gone = m_directories->path();
    // Starts at the parent, since the folder itself may still exist and merely be unreadable;
    // starting there would choose it again.
    const auto nearest = nearestExistingDirectory(gone.parent_path());
    m_prompter.show("The folder " + gone.string() + " cannot be shown (" + reason +
                        ").\r\nShowing " + nearest.string() + " instead.",
                    MessageStyle::Exclamation);
    // The error is caught here so that it does not escape into the signal handler or skip clearing
    // the flag.
    try {
        m_directories->setPath(nearest);
    } catch (const FileError&) {
        // Nothing above can be read either; the pane stays as it is.
    }
    m_leavingVanished = false;
}

// Said once, and the list re-read so that a folder that has gone disappears from it.
void DirectoryPane::dirOpenFailed(const QString& reason)
{
    m_prompter.show("The folder cannot be opened: " + reason.toStdString(),
                    MessageStyle::Exclamation);
    m_directories->refresh();
}

void DirectoryPane::updateCounts()
{
    // The total is written even for an empty list, where the selected count is left untouched.
    writeTotal();
    recountSelection();
}

} // namespace varnholt

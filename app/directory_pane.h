// One side of the main window: a frame holding a drive list, a directory list, a file
// list, the total and selected counts and one button. The pane keeps its lists in step
// (a drive choice moves the directory list, a directory shows its files, the drive list
// follows the directory) and tells the user when a drive or folder cannot be shown. The
// window wires the button and everything that concerns both panes; a run reads the pane
// through the entry methods below, never through its widgets.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <QGroupBox>

#include "widgets/volume_provider.h"

class QLabel;
class QPushButton;

namespace varnholt {

class DirListBox;
class DriveListBox;
class FileListBox;
class NameList;
class Prompter;
struct FolderListing;

class DirectoryPane : public QGroupBox {
    Q_OBJECT

public:
    // The frame's caption, the objectNames of its controls, and what else differs between
    // the two panes. The frame's own objectName and place are set by the window.
    struct Setup {
        const char* caption;
        const char* drives;
        const char* directories;
        const char* files;
        const char* total;
        const char* selected;
        const char* button;
        const char* buttonCaption;
        // The first word of the names assistive technology reads ("Source files").
        const char* spokenAs;
        // Shown when the drive chosen in the list is not ready.
        const char* driveNotReady;
        // Many files may be selected and their number is shown; otherwise one file at
        // most, and the count reads "N/A".
        bool countsSelection;
    };

    // The lists start on the process's current directory; given its listing, they show
    // that rather than reading the directory again.
    DirectoryPane(const Setup& setup, std::shared_ptr<VolumeProvider> volumes, Prompter& prompter,
                  QWidget* parent, const FolderListing* start = nullptr);
    ~DirectoryPane() override;

    DriveListBox* driveList() const { return m_drives; }
    DirListBox* directoryList() const { return m_directories; }
    FileListBox* fileList() const { return m_files; }
    QPushButton* button() const { return m_button; }

    std::filesystem::path directory() const;

    // The file list's entries as a run reads them.
    int entryCount() const;
    std::string entryName(int index) const;
    // Every entry's name, which later changes of the list leave as they are.
    std::shared_ptr<const NameList> entryNames() const;
    bool isEntrySelected(int index) const;

    // Writes "Total Files: N".
    void writeTotal();
    // Writes "Selected Files: N" when the pane counts its selection and the list is not
    // empty: an empty list leaves the count of the last list shown.
    void recountSelection();
    // Re-reads the file list; nothing is selected afterwards.
    void rereadFiles();
    // The same, right after the other pane's files were re-read: where both show one folder
    // alike, it is read once.
    void rereadFilesAfter(const DirectoryPane& other);
    void focusFiles();

    // Selects every file in one pass (nothing happens on an empty list).
    void selectAllFiles();
    // Lists the files that match the pattern; a directory that has gone is left.
    void setPattern(const QString& pattern);
    // Shows the other pane's drive and directory. When that directory can no longer be
    // read, the other pane leaves it.
    void showDirectoryOf(DirectoryPane& other);

    // Tells the user once that the directory shown cannot be read any more (for the
    // reason given) and moves to the nearest folder above it that still exists.
    void leaveVanishedDirectory(const std::string& reason);

private:
    void openChosenDrive();
    void showChosenDirectory();
    void dirOpenFailed(const QString& reason);
    void updateCounts();

    Prompter& m_prompter;
    const char* m_driveNotReady;
    bool m_countsSelection;
    bool m_leavingVanished = false;
    DriveListBox* m_drives;
    DirListBox* m_directories;
    FileListBox* m_files;
    QLabel* m_total;
    QLabel* m_selected;
    QPushButton* m_button;
};

} // namespace varnholt

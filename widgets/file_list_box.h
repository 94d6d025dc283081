// A list of the plain files of one directory (and links to files), filtered by a
// pattern, in natural order, read synchronously. Names are kept as the raw bytes the
// system gave, so a name that is not valid UTF-8 still addresses its file. It starts on
// the process's current directory. Files other programs add or remove come and go in the
// list as they do in the folder, the selection of the others kept; the program's own
// re-reads select nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QListView>

class QSocketNotifier;

namespace varnholt {

class FolderChanges;
class NamePattern;
class NameList;
struct FolderListing;

class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    // Starts on the listing's directory with its files, read once for every list that
    // shows them, rather than reading the process's current directory.
    explicit FileListBox(const FolderListing& start, QWidget* parent = nullptr);
    ~FileListBox() override;

    // Shows the directory: re-reads it, clears the selection and raises pathChanged (not
    // selectionClicked). Throws FileError and changes nothing when the directory cannot be read.
    void setPath(const std::filesystem::path& directory);
    std::filesystem::path path() const;

    // ";"-separated wildcards; "*.*" (the start value) and the empty pattern match every
    // name; any text is a usable pattern. Re-reads the list at once and raises neither
    // signal. Like refresh, when the directory can no longer be read the list is emptied
    // (the new pattern kept) and FileError is thrown.
    void setPattern(const QString& pattern);
    QString pattern() const;

    // Re-reads the directory; nothing is selected afterwards and no signal is raised.
    // When the directory has gone, the list is empty and FileError is thrown.
    void refresh();
    // The same, when `other` has just been re-read and shows the same folder through the
    // same pattern: then it takes the other list's names rather than reading them again
    // (each list still copies them before it changes them). A run in place re-reads both
    // lists of one folder at its end.
    void refreshLike(const FileListBox& other);

    int listCount() const;
    std::string list(int index) const; // the raw file name
    // Every name of the list, shared rather than copied: they stay as they are, however the
    // list changes later.
    std::shared_ptr<const NameList> names() const;

    bool selected(int index) const;
    // Raises selectionClicked when the selection changes.
    void setSelected(int index, bool selected);
    // One pass that raises selectionClicked once (also for Ctrl+A).
    void selectAll() override;
    int selectedCount() const;

    // Extended multiple selection (default) or single selection.
    void setSingleSelection(bool single);

    // Whether changes other programs make to the folder show at once (the default). While
    // a run of the program's own changes the folder, they wait: what happened meanwhile
    // shows at the next read, and turning watching on again starts afresh.
    void setWatching(bool watching);
    // Applies the changes the folder has told of and not yet shown, at once.
    void applyFolderChanges();

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

signals:
    // The file list's Click: raised whenever the selection changes, by mouse, keyboard,
    // code or accessibility, but not when the list is re-read.
    void selectionClicked();
    void pathChanged();
    // Files came or went because another program changed the folder.
    void namesChanged();

private:
    class Model;

    FileListBox(const FolderListing* start, QWidget* parent);
    void setUp();
    void readCurrentDirectory();
    // The directory's names that pass the pattern, in natural order; throws FileError.
    std::shared_ptr<const NameList> readShownNames(const std::filesystem::path& directory) const;
    // Shows the names with nothing selected, without raising selectionClicked.
    void replaceNames(std::shared_ptr<const NameList> names);
    // Watches the folder shown for changes by other programs.
    void watchFolder();
    // Shows the name where it belongs when the folder has it as a listed file, drops it
    // when not; true when the list changed.
    bool followName(const std::string& name, const NamePattern& pattern);
    // Reads the folder again, keeping the selection of the names still there.
    void rereadKeepingSelection();
    // Tells assistive technology of the first row of the change, as QListView does.
    void tellAssistiveTechnology(const QItemSelection& change, int eventType);

    Model* m_model;
    std::unique_ptr<FolderChanges> m_changes;
    QSocketNotifier* m_notifier = nullptr;
    bool m_watching = true;
    std::filesystem::path m_path;
    QString m_pattern;
    bool m_quiet = false;
    // selected(i) for every row, rebuilt from the selection's ranges after each change,
    // so a run reading entry after entry does not walk the ranges for each of them.
    mutable std::vector<char> m_selectedRows;
    mutable bool m_selectedRowsValid = false;
};

} // namespace varnholt

// A directory list that shows where the user is and where they can go: the chain of
// folders from the root down to the current one, indented, then the current folder's
// sub-folders. Double-click or Enter on an entry opens it; a folder that cannot be opened
// leaves the list where it was. The list starts on the process's current directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QListView>

namespace varnholt {

struct FolderListing;

class DirListBox : public QListView {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    // Starts on the listing's directory with its sub-folders, read once for both lists of
    // a pane, rather than reading the process's current directory.
    explicit DirListBox(const FolderListing& start, QWidget* parent = nullptr);
    ~DirListBox() override;

    // The current directory (the open folder at the end of the chain): absolute, lexically
    // normal, ending in "/" only when it is "/".
    std::filesystem::path path() const;

    // Moves to the directory and raises changed when it differs from the current one.
    // Throws FileError and changes nothing when the directory cannot be read.
    void setPath(const std::filesystem::path& directory);

    // Re-reads the sub-folders of the current directory, raising nothing (when it can no
    // longer be read, only the chain of folders is shown).
    void refresh();

signals:
    void changed();
    // Double-click or Enter met a folder that cannot be opened (gone, or not readable).
    void openFailed(const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;

    void setUp();
    // Rebuilds the rows for m_path with these sub-folders, the current folder current.
    void showRows(std::vector<std::string> folders);
    void openEntry(int row);

    Model* m_model;
    std::filesystem::path m_path;
};

} // namespace varnholt

// A directory list in the classic style: the chain of folders from the root down to the
// current one, indented, then the current folder's sub-folders. Double-click or Enter on
// an entry opens it.
#pragma once

#include <filesystem>

#include <QListView>

namespace varnholt {

class DirListBox : public QListView {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    ~DirListBox() override;

    // The current directory (the classic entry -1).
    std::filesystem::path path() const;

    // Moves to the directory and raises changed when it differs from the current one.
    // Throws FileError and changes nothing when the directory cannot be read.
    void setPath(const std::filesystem::path& directory);

    // Re-reads the sub-folders of the current directory, raising nothing.
    void refresh();

signals:
    void changed();

private:
    class Model;
    Model* m_model;
    std::filesystem::path m_path;
};

} // namespace varnholt

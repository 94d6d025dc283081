// The list of mounted volumes ("drives"). Each volume remembers the last directory shown
// on it, which is where choosing that volume goes. The list is read anew each time it
// opens; it starts on the volume of the process's current directory.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <QComboBox>

#include "widgets/volume_provider.h"

namespace varnholt {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(std::shared_ptr<VolumeProvider> provider = systemVolumeProvider(),
                          QWidget* parent = nullptr);

    QString drive() const; // text of the chosen entry, e.g. "/ [root]"
    // Chooses the entry with this text (or this root path); raises changed when it changes.
    // A text the list does not hold makes it read the volumes anew; when no volume has it
    // even then, nothing changes and the answer is false.
    bool setDrive(const QString& text);
    int listIndex() const;
    QString list(int index) const;
    int listCount() const;

    // The directory that choosing entry index goes to: its remembered directory, else
    // its root. Throws FileError when the volume is not ready (root or remembered
    // directory cannot be read).
    std::filesystem::path directoryFor(int index) const;

    // Follows a directory shown in the pane: chooses the volume with the longest
    // mount-point prefix, without raising changed, and remembers the directory there.
    void followDirectory(const std::filesystem::path& directory);

signals:
    // The user or setDrive chose another entry (never raised by followDirectory).
    void changed();

protected:
    void showPopup() override;

private:
    // Reads the volumes again, keeping the chosen one when it is still there; quiet.
    void reloadVolumes();
    // The entry whose root is the longest folder-wise prefix of the directory, or -1.
    int volumeOf(const std::filesystem::path& directory) const;
    // The entry with this text or root path, or -1.
    int entryOf(const QString& text) const;

    std::shared_ptr<VolumeProvider> m_provider;
    std::vector<Volume> m_volumes; // one per entry, roots normal
    std::map<std::filesystem::path, std::filesystem::path> m_remembered; // by root
    std::filesystem::path m_followed;
    bool m_quiet = false;
};

} // namespace varnholt

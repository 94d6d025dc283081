// The list of mounted volumes ("drives"). Each volume remembers the last directory shown
// on it, which is where choosing that volume goes.
#pragma once

#include <filesystem>
#include <memory>

#include <QComboBox>

#include "platform/volume_provider.h"

namespace varnholt {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(std::shared_ptr<VolumeProvider> provider = systemVolumeProvider(),
                          QWidget* parent = nullptr);

    QString drive() const;                // text of the chosen entry, e.g. "/ [root]"
    void setDrive(const QString& text);   // chooses the entry; raises changed when it changes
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
    void changed();

private:
    std::shared_ptr<VolumeProvider> m_provider;
};

} // namespace varnholt

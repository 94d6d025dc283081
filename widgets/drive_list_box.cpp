// The drive list. Volumes are known by their mount point; what each one remembers is kept
// by that mount point too, so the memory survives when the list is read anew (each time
// it opens, so a stick plugged in meanwhile shows up). Following a directory chooses the
// volume quietly: only a choice by the user or by setDrive raises changed.
#include "widgets/drive_list_box.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "convert/file_services.h"
#include "widgets/normal_path.h"

namespace varnholt {
namespace {

// Volume roots and the followed directory both pass through here, so the prefix test and the root
// lookups compare paths spelled the same way. An error is dropped, and the caller goes on with
// whatever path came back.
std::filesystem::path normalPath(const std::filesystem::path& path)
{
    std::error_code ignored;
    return normalDirectoryPath(path, ignored);
}

// Whether the directory lies on or below root, compared folder by folder, so that
// "/media/usb" does not take "/media/usb2".
bool isWithin(const std::filesystem::path& directory, const std::filesystem::path& root)
{
    // The walk stops at the first differing folder or at the end of the shorter path, so root is a
    // prefix exactly when all its parts were used up. With root "/media/usb" and directory
    // "/media" it stops before "usb", and the answer is false.
    const auto [rootEnd, directoryEnd] =
        std::mismatch(root.begin(), root.end(), directory.begin(), directory.end());
    return rootEnd == root.end();
}

QString entryText(const Volume& volume)
{
    QString text = QString::fromStdString(volume.root.native());
    if (!volume.label.isEmpty())
        text += QStringLiteral(" [") + volume.label + QLatin1Char(']');
    return text;
}

} // namespace

DriveListBox::DriveListBox(std::shared_ptr<VolumeProvider> provider, QWidget* parent)
    : QComboBox(parent), m_provider(std::move(provider))
{
    // The box also reports index changes made while it is refilled or follows a directory; m_quiet
    // keeps those from becoming changed.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            emit changed();
    });
    std::error_code ignored;
    // Set before the first reload, which has no chosen entry yet and so picks the volume by
    // m_followed.
    m_followed = normalPath(std::filesystem::current_path(ignored));
    reloadVolumes();
}

void DriveListBox::reloadVolumes()
{
    std::vector<Volume> volumes = m_provider ? m_provider->volumes() : std::vector<Volume>{};
    for (auto& volume : volumes)
        volume.root = normalPath(volume.root);
    // Copied out before the list is replaced: the index only has meaning against the old
    // m_volumes, and the volume may stand in another row afterwards.
    const std::filesystem::path chosen =
        currentIndex() >= 0 ? m_volumes[static_cast<std::size_t>(currentIndex())].root
                            : std::filesystem::path();

    // Emptying the box, adding its first entry and choosing a row all move the current index, so
    // the flag covers the whole rebuild.
    m_quiet = true;
    clear();
    m_volumes = std::move(volumes);
    for (const auto& volume : m_volumes)
        addItem(entryText(volume));
    const auto same = std::find_if(m_volumes.begin(), m_volumes.end(),
                                   [&](const Volume& v) { return v.root == chosen; });
    // When the chosen volume has gone, the choice falls back to the one holding the followed
    // directory; if none does, -1 leaves nothing chosen.
    if (!chosen.empty() && same != m_volumes.end())
        setCurrentIndex(static_cast<int>(std::distance(m_volumes.begin(), same)));
    else
        setCurrentIndex(volumeOf(m_followed));
    m_quiet = false;
}

int DriveListBox::volumeOf(const std::filesystem::path& directory) const
{
    int best = -1;
    std::ptrdiff_t bestDepth = -1;
    for (std::size_t i = 0; i < m_volumes.size(); ++i) {
        const auto& root = m_volumes[i].root;
        if (!isWithin(directory, root))
            continue;
        // Depth counts path parts: for "/media/usb/photos", "/" matches with 1 and "/media/usb"
        // with 3, so the latter wins whatever the order. On equal depth the earlier entry stays.
        const auto depth = std::distance(root.begin(), root.end());
        if (depth > bestDepth) {
            best = static_cast<int>(i);
            bestDepth = depth;
        }
    }
    return best;
}

void DriveListBox::showPopup()
{
    // Read before the base class opens the popup, so that it shows the new entries.
    reloadVolumes();
    QComboBox::showPopup();
}

QString DriveListBox::drive() const
{
    return currentText();
}

int DriveListBox::entryOf(const QString& text) const
{
    for (int i = 0; i < count(); ++i) {
        // Rows of the box and m_volumes run in step, so one index serves both.
        if (itemText(i) == text ||
            QString::fromStdString(m_volumes[static_cast<std::size_t>(i)].root.native()) == text)
            return i;
    }
    return -1;
}

bool DriveListBox::setDrive(const QString& text)
{
    int index = entryOf(text);
    if (index < 0) {
        reloadVolumes();
        index = entryOf(text);
    }
    if (index < 0)
        return false;
    // Done without m_quiet, so a real change raises changed; choosing the entry already current
    // still returns true but raises nothing.
    setCurrentIndex(index);
    return true;
}

int DriveListBox::listIndex() const
{
    return currentIndex();
}

QString DriveListBox::list(int index) const
{
    return itemText(index);
}

int DriveListBox::listCount() const
{
    return count();
}

std::filesystem::path DriveListBox::directoryFor(int index) const
{
    // This check also covers a null provider: its list is empty, so every index throws here before
    // m_provider is used.
    if (index < 0 || index >= static_cast<int>(m_volumes.size()))
        throw FileError(std::make_error_code(std::errc::no_such_device));
    const auto& root = m_volumes[static_cast<std::size_t>(index)].root;
    // The root is tested first, so a volume that is not ready is reported as such, even when it
    // has a remembered directory.
    if (!m_provider->isReadable(root))
        throw FileError(std::make_error_code(std::errc::no_such_device), root);
    const auto remembered = m_remembered.find(root);
    if (remembered == m_remembered.end())
        return root;
    if (!m_provider->isReadable(remembered->second))
        throw FileError(std::make_error_code(std::errc::no_such_file_or_directory),
                        remembered->second);
    return remembered->second;
}

void DriveListBox::followDirectory(const std::filesystem::path& directory)
{
    // Kept even when no volume holds the directory, since a later reload may find one that does.
    m_followed = normalPath(directory);
    const int index = volumeOf(m_followed);
    if (index < 0)
        return;
    // Stored by root, not by row, so it still fits after a reload reorders the entries.
    m_remembered[m_volumes[static_cast<std::size_t>(index)].root] = m_followed;
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = false;
}

} // namespace varnholt

// The system's mounted volumes as the drive list shows them. The kernel's own file
// systems (proc, sysfs, cgroups, ...), the tmpfs mounts that only the system uses (under
// /run and /dev) and the desktop's helper mounts are nobody's drives and are left out;
// "/" is always kept, whatever it is (an overlay in a container). A root without a label
// of its own is labelled "root".
#include "widgets/volume_provider.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include <dirent.h>

#include <QFile>
#include <QStorageInfo>

namespace varnholt {
namespace {

bool isSystemFileSystem(std::string_view type)
{
    static constexpr std::array<std::string_view, 24> types = {
        "autofs",    "binfmt_misc", "bpf",      "cgroup",   "cgroup2",         "configfs",
        "debugfs",   "devpts",      "devtmpfs", "efivarfs", "fusectl",         "hugetlbfs",
        "mqueue",    "nsfs",        "proc",     "pstore",   "rpc_pipefs",      "securityfs",
        "selinuxfs", "squashfs",    "sysfs",    "tracefs",  "fuse.gvfsd-fuse", "fuse.portal"};
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool startsWithFolder(const std::filesystem::path& path, std::string_view folder)
{
    const std::string& text = path.native();
    return text.starts_with(folder) && (text.size() == folder.size() || text[folder.size()] == '/');
}

bool isMemoryFileSystem(std::string_view type)
{
    return type == "tmpfs" || type == "ramfs";
}

bool isSystemPlace(const std::filesystem::path& root, std::string_view type)
{
    if (startsWithFolder(root, "/proc") || startsWithFolder(root, "/sys") ||
        startsWithFolder(root, "/dev"))
        return true;
    return isMemoryFileSystem(type) &&
           (startsWithFolder(root, "/run") || startsWithFolder(root, "/var/run") ||
            startsWithFolder(root, "/var/lock"));
}

class SystemVolumeProvider : public VolumeProvider {
public:
    std::vector<Volume> volumes() const override
    {
        std::vector<Volume> result;
        for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
            if (!info.isValid() || !info.isReady())
                continue;
            const QByteArray rootBytes = QFile::encodeName(info.rootPath());
            const std::filesystem::path root(rootBytes.toStdString());
            const QByteArray typeBytes = info.fileSystemType();
            const std::string_view type(typeBytes.constData(), typeBytes.size());
            const bool isRoot = root == "/";
            if (!isRoot && (isSystemFileSystem(type) || isSystemPlace(root, type)))
                continue;
            std::error_code ignored;
            if (!std::filesystem::is_directory(root, ignored))
                continue; // a single file bound into place, as containers do
            if (std::any_of(result.begin(), result.end(),
                            [&](const Volume& v) { return v.root == root; }))
                continue;
            QString label = info.name();
            if (label.isEmpty() && isRoot)
                label = QStringLiteral("root");
            result.push_back({root, label});
        }
        std::sort(result.begin(), result.end(), [](const Volume& a, const Volume& b) {
            return a.root.native() < b.root.native();
        });
        return result;
    }

    bool isReadable(const std::filesystem::path& directory) const override
    {
        DIR* dir = ::opendir(directory.c_str());
        if (!dir)
            return false;
        ::closedir(dir);
        return true;
    }
};

} // namespace

std::shared_ptr<VolumeProvider> systemVolumeProvider()
{
    return std::make_shared<SystemVolumeProvider>();
}

} // namespace varnholt

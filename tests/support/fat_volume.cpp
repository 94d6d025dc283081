/*
 * Makes a FAT image, mounts it through FUSE and detaches it at the end of the object's life. Each
 * step that fails sets a skip reason and returns, leaving the volume unmounted, so a test must ask
 * whether it is mounted before using it.
 */
#include "support/fat_volume.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <sys/stat.h>

namespace varnholt::test {

namespace {

QString text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// A mounted folder lies on another device than its parent; a failed stat counts as not mounted.
bool isMountPoint(const std::filesystem::path& where)
{
    struct stat self {};
    struct stat parent {};
    return ::stat(where.c_str(), &self) == 0 && ::stat(where.parent_path().c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

// Runs a tool quietly (fusefat leaves a daemon behind: no pipe is kept open for it).
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Waits without a time limit; a program that cannot be started gives false.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

FatVolume::FatVolume(const std::filesystem::path& image, const std::filesystem::path& where,
                     const std::string& subtype)
    : m_where(where)
{
    // These folders are often missing from an ordinary user's PATH, so mkfs.vfat is looked for
    // there directly.
    const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), sbin);
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (mkfs.isEmpty() || fusefat.isEmpty()) {
        m_skipReason = "needs mkfs.vfat and fusefat (dosfstools, fusefat)";
        return;
    }
    std::filesystem::create_directories(where);
    // 4096 blocks of 1 KiB make a 4 MiB image, whose file -C creates.
    if (!run(mkfs, {QStringLiteral("-C"), text(image), QStringLiteral("4096")})) {
        m_skipReason = "mkfs.vfat could not make an image";
        return;
    }
    QString options = QStringLiteral("rw+");
    if (!subtype.empty())
        options += QStringLiteral(",subtype=") + QString::fromStdString(subtype);
    // The tool's exit status alone is not relied on: the folder must also have become a mount
    // point.
    if (!run(fusefat, {QStringLiteral("-o"), options, text(image), text(where)}) ||
        !isMountPoint(where)) {
        m_skipReason = "cannot mount a FAT image through FUSE here (needs /dev/fuse and root)";
        return;
    }
    m_mounted = true;
}

FatVolume::~FatVolume()
{
    // A lazy unmount succeeds even while files on the volume are still open. The image and the
    // folder stay behind.
    if (m_mounted)
        ::umount2(m_where.c_str(), MNT_DETACH);
}

} // namespace varnholt::test

#include "support/fuse_volume.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace varnholt::test {

namespace fs = std::filesystem;

namespace {

// Large enough for FAT16, for exFAT's smallest layout and for NTFS's, small enough to make
// in no time.
constexpr std::uintmax_t kImageSize = std::uintmax_t{32} << 20;
// The FUSE process has let go of the image well within this after an unmount; the wait only
// guards a test against a process that hangs.
constexpr int kDaemonEndMilliseconds = 30000;

// Tools such as mkfs live in sbin, which a user's PATH may leave out.
QString tool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

QString text(const fs::path& path)
{
    return QString::fromStdString(path.native());
}

} // namespace

FuseVolume::FuseVolume(Kind kind) : m_kind(kind)
{
    if (!m_dir.isValid()) {
        m_problem = "cannot make a temporary folder for the drive image";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_problem = QByteArray("no FUSE here (/dev/fuse): ") + std::strerror(errno);
        return;
    }
    const fs::path folder = m_dir.path().toStdString();
    m_image = folder / "drive.img";
    m_root = folder / "drive";
    std::error_code error;
    fs::create_directory(m_root, error);
    std::ofstream(m_image).close();
    fs::resize_file(m_image, kImageSize, error);
    if (error) {
        m_problem = QByteArray("cannot make the drive image: ") + error.message().c_str();
        return;
    }
    switch (kind) {
    case Kind::Fat:
        mountFat();
        break;
    case Kind::Exfat:
        mountExfat();
        break;
    case Kind::Ntfs:
        mountNtfs();
        break;
    }
    if (!m_mounted)
        return;
    // The destructor does not run for a constructor that throws: a drive mounted by now
    // would outlive the test.
    try {
        struct stat drive {};
        struct stat above {};
        if (::stat(m_root.c_str(), &drive) != 0 || ::stat(folder.c_str(), &above) != 0 ||
            drive.st_dev == above.st_dev) {
            m_problem =
                QByteArray("the ") + name(kind) + " drive did not appear at its mount point";
            unmount();
            return;
        }
        const int daemon = findDaemon();
        if (daemon > 0)
            m_daemon = static_cast<int>(::syscall(SYS_pidfd_open, daemon, 0));
    } catch (...) {
        unmount();
        throw;
    }
}

FuseVolume::~FuseVolume()
{
    unmount();
}

bool FuseVolume::run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    const QString path = tool(program);
    if (path.isEmpty()) {
        m_problem = "no " + program.toUtf8() + " here (install fusefat, exfat-fuse, " +
                    "dosfstools, exfatprogs and ntfs-3g)";
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    // A FUSE program returns once its drive is mounted; the process that serves the drive
    // goes on in the background with its output closed.
    const bool finished = process.waitForFinished(60000);
    const QByteArray said = process.readAll();
    if (output)
        *output = said;
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    m_problem = program.toUtf8() + " failed: " + said.trimmed();
    return false;
}

void FuseVolume::mountFat()
{
    if (!run(QStringLiteral("mkfs.vfat"), {text(m_image)}))
        return;
    m_mounted = run(QStringLiteral("fusefat"),
                    {QStringLiteral("-o"), QStringLiteral("rw+"), text(m_image), text(m_root)});
}

// The image, once made, as a block device, as a real disk is; only root can attach one. A
// loop device left attached when the mount fails goes in unmount().
bool FuseVolume::attachLoopDevice()
{
    if (::geteuid() != 0) {
        m_problem = QByteArray("an ") + name(m_kind) +
                    " drive needs a loop device, which only root can attach";
        return false;
    }
    QByteArray device;
    if (!run(QStringLiteral("losetup"),
             {QStringLiteral("-f"), QStringLiteral("--show"), text(m_image)}, &device))
        return false;
    m_loopDevice = device.trimmed().toStdString();
    return true;
}

// exFAT's FUSE program takes only a block device from root, so the image gets a loop device.
void FuseVolume::mountExfat()
{
    if (!run(QStringLiteral("mkfs.exfat"), {text(m_image)}) || !attachLoopDevice())
        return;
    m_mounted = run(QStringLiteral("mount.exfat-fuse"),
                    {QString::fromStdString(m_loopDevice), text(m_root)});
}

// On a loop device, as a disk is: the mount table then names the drive "fuseblk", as it
// names a real NTFS disk that ntfs-3g serves.
void FuseVolume::mountNtfs()
{
    // -f: no zeroing of the whole image; -F: an image file is no block device.
    if (!run(QStringLiteral("mkntfs"),
             {QStringLiteral("-F"), QStringLiteral("-f"), QStringLiteral("-q"), text(m_image)}) ||
        !attachLoopDevice())
        return;
    m_mounted =
        run(QStringLiteral("ntfs-3g"), {QString::fromStdString(m_loopDevice), text(m_root)});
}

// The process that serves the drive: the one whose arguments name this drive's mount point,
// which no other process can, as the folder is new.
int FuseVolume::findDaemon() const
{
    // Read with readdir: processes come and go while the list is read.
    std::unique_ptr<DIR, int (*)(DIR*)> processes(::opendir("/proc"), ::closedir);
    if (!processes)
        return -1;
    const std::string wanted = std::string(1, '\0') + m_root.native() + '\0';
    while (const dirent* entry = ::readdir(processes.get())) {
        const std::string_view pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        std::ifstream in("/proc/" + std::string(pid) + "/cmdline", std::ios::binary);
        const std::string arguments((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        if (arguments.find(wanted) != std::string::npos)
            return std::atoi(entry->d_name);
    }
    return -1;
}

void FuseVolume::unmount()
{
    if (m_mounted) {
        // A file a failed test left open keeps the drive busy: then it goes lazily.
        if (!run(QStringLiteral("fusermount"), {QStringLiteral("-u"), text(m_root)}))
            run(QStringLiteral("fusermount"),
                {QStringLiteral("-u"), QStringLiteral("-z"), text(m_root)});
        m_mounted = false;
    }
    // The image is whole only when the process that served the drive has written its last
    // block and ended.
    if (m_daemon >= 0) {
        pollfd end{m_daemon, POLLIN, 0};
        ::poll(&end, 1, kDaemonEndMilliseconds);
        ::close(m_daemon);
        m_daemon = -1;
    }
    if (!m_loopDevice.empty()) {
        run(QStringLiteral("losetup"),
            {QStringLiteral("-d"), QString::fromStdString(m_loopDevice)});
        m_loopDevice.clear();
    }
}

bool FuseVolume::clean()
{
    if (!m_mounted) {
        m_report = "the drive was not mounted";
        return false;
    }
    unmount();
    // Each checker's -n looks without repairing.
    const QString checker = m_kind == Kind::Fat     ? QStringLiteral("fsck.vfat")
                            : m_kind == Kind::Exfat ? QStringLiteral("fsck.exfat")
                                                    : QStringLiteral("ntfsfix");
    const bool ok = run(checker, {QStringLiteral("-n"), text(m_image)}, &m_report);
    return ok;
}

} // namespace varnholt::test

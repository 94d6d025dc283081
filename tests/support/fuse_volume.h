// A real FAT, exFAT or NTFS drive for a test: an image file in a temporary folder, made with
// mkfs and mounted through FUSE (this kernel has no vfat of its own). Camera cards and USB
// sticks are FAT and exFAT drives; they ignore case and refuse some characters, which only a
// real one shows. An NTFS disk through ntfs-3g keeps case: "x.txt" and "X.txt" are two files
// there. Unmounted when the test is done, also when it failed; a test that cannot mount one
// skips with skipReason().
#pragma once

#include <filesystem>
#include <string>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace varnholt::test {

class FuseVolume {
public:
    enum class Kind { Fat, Exfat, Ntfs };

    explicit FuseVolume(Kind kind);
    ~FuseVolume();
    FuseVolume(const FuseVolume&) = delete;
    FuseVolume& operator=(const FuseVolume&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray skipReason() const { return m_problem; }
    // The root folder of the mounted drive.
    std::filesystem::path root() const { return m_root; }

    // Unmounts the drive and checks its image without repairing it: true when the checker
    // finds nothing wrong. What the checker said is in checkReport().
    bool clean();
    QByteArray checkReport() const { return m_report; }
    // The image file behind the drive, for a test that damages it on purpose.
    std::filesystem::path image() const { return m_image; }

    static const char* name(Kind kind)
    {
        return kind == Kind::Fat ? "FAT" : kind == Kind::Exfat ? "exFAT" : "NTFS";
    }
    // Whether a drive of this kind takes names that differ only in case for one.
    static bool ignoresCase(Kind kind) { return kind != Kind::Ntfs; }

private:
    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
    void mountFat();
    void mountExfat();
    void mountNtfs();
    bool attachLoopDevice();
    void unmount();
    int findDaemon() const;

    Kind m_kind;
    QTemporaryDir m_dir;
    std::filesystem::path m_image;
    std::filesystem::path m_root;
    std::string m_loopDevice;
    int m_daemon = -1; // a pidfd of the FUSE process, to wait for its end after the unmount
    bool m_mounted = false;
    QByteArray m_problem;
    QByteArray m_report;
};

} // namespace varnholt::test

// How a folder compares names, asked of real drives: the disk and a tmpfs tell names apart
// by case, FAT and exFAT cards do not. A run may find out by writing, the preview and a dry
// run never write; each volume is asked once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <QTest>

#include "support/fuse_volume.h"
#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "system/entry_lookup.h"
#include "system/folder_names.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

enum class Drive { Disk, Tmpfs, Fat, Exfat };
Q_DECLARE_METATYPE(Drive)

namespace {

// One drive of the table, with an empty folder on it.
class DriveUnderTest {
public:
    explicit DriveUnderTest(Drive drive)
    {
        switch (drive) {
        case Drive::Disk:
            m_root = m_dir.path();
            break;
        case Drive::Tmpfs:
            m_tmpfs = std::make_unique<TmpfsMount>(m_dir / "tmpfs", "size=1m");
            if (!m_tmpfs->mounted())
                m_skip = m_tmpfs->skipReason();
            m_root = m_dir / "tmpfs";
            break;
        case Drive::Fat:
        case Drive::Exfat:
            m_fuse = std::make_unique<FuseVolume>(drive == Drive::Fat ? FuseVolume::Kind::Fat
                                                                      : FuseVolume::Kind::Exfat);
            if (!m_fuse->mounted())
                m_skip = m_fuse->skipReason();
            m_root = m_fuse->root();
            break;
        }
        std::error_code error;
        if (m_skip.isEmpty() && !fs::create_directory(folder(), error))
            m_failure = "cannot make a folder on the drive: " + error.message();
    }

    bool ready() const { return m_skip.isEmpty(); }
    const std::string& failure() const { return m_failure; }
    QByteArray skipReason() const { return m_skip; }
    fs::path root() const { return m_root; }
    fs::path folder() const { return m_root / "folder"; }

private:
    TestDir m_dir;
    std::unique_ptr<TmpfsMount> m_tmpfs;
    std::unique_ptr<FuseVolume> m_fuse;
    fs::path m_root;
    QByteArray m_skip;
    std::string m_failure;
};

#define DRIVE_OR_SKIP(name, drive)                                                                 \
    DriveUnderTest name(drive);                                                                    \
    if (!name.ready())                                                                             \
        QSKIP(name.skipReason());                                                                  \
    QVERIFY2(name.failure().empty(), name.failure().c_str())

// Every name in the folder, hidden ones included.
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

void addDrives()
{
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<bool>("ignoresCase");
    QTest::newRow("disk") << Drive::Disk << false;
    QTest::newRow("tmpfs") << Drive::Tmpfs << false;
    QTest::newRow("FAT") << Drive::Fat << true;
    QTest::newRow("exFAT") << Drive::Exfat << true;
}

// A small file that starts as a drive of that kind starts: its boot sector's name.
fs::path bootSector(const TestDir& dir, const std::string& file, const std::string& name)
{
    std::string sector(512, '\0');
    sector.replace(3, name.size(), name);
    return dir.write(file, sector);
}

} // namespace

class TestFolderNames : public QObject {
    Q_OBJECT

private slots:
    void aWrittenProbeTellsAndLeavesNothing_data() { addDrives(); }
    void aWrittenProbeTellsAndLeavesNothing()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        writeFile(here.folder() / "a.txt", "a");
        FolderNames names;
        QCOMPARE(names.namesIn(here.folder(), true).ignoresCase(), ignoresCase);
        QCOMPARE(listing(here.folder()), std::vector<std::string>{"a.txt"});
    }

    void theRunsFileServicesProbeTheirOpenTarget_data() { addDrives(); }
    void theRunsFileServicesProbeTheirOpenTarget()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        PosixFileServices files;
        files.beginRun(here.root(), here.folder());
        QCOMPARE(files.namesIn(here.folder()).ignoresCase(), ignoresCase);
        files.endRun();
        QVERIFY(listing(here.folder()).empty());
    }

    void lookingUpANameWritesNothing_data() { addDrives(); }
    void lookingUpANameWritesNothing()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        // Names whose other case is there too tell nothing on a drive that tells them
        // apart, so only the photo's name can tell; on the others "a" alone is there.
        for (char c = 'a'; c <= 'j'; ++c) {
            writeFile(here.folder() / std::string(1, c), "small");
            writeFile(here.folder() / std::string(1, static_cast<char>(c - 'a' + 'A')), "capital");
        }
        writeFile(here.folder() / "IMG_0001.JPG", "photo");
        // A probe that writes and removes its name leaves the listing as it was, but not the
        // folder's time.
        const struct timespec old[2] = {{978307200, 0}, {978307200, 0}};
        ::utimensat(AT_FDCWD, here.folder().c_str(), old, 0);
        const auto before = listing(here.folder());
        const auto changedBefore = fs::last_write_time(here.folder());
        FolderNames names;
        QCOMPARE(names.namesIn(here.folder(), false).ignoresCase(), ignoresCase);
        QCOMPARE(listing(here.folder()), before);
        QVERIFY(fs::last_write_time(here.folder()) == changedBefore);
    }

    void withoutANameTheTypeTells_data() { addDrives(); }
    void withoutANameTheTypeTells()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        writeFile(here.folder() / "0001", "digits only: no case to flip");
        FolderNames names;
        QCOMPARE(names.namesIn(here.folder(), false).ignoresCase(), ignoresCase);
        QCOMPARE(listing(here.folder()), std::vector<std::string>{"0001"});
    }

    void fileSystemTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("bootName"); // empty: no readable device
        QTest::addColumn<bool>("ignoresCase");
        QTest::newRow("vfat") << "vfat" << QString() << true;
        QTest::newRow("msdos") << "msdos" << QString() << true;
        QTest::newRow("exfat") << "exfat" << QString() << true;
        QTest::newRow("ntfs3") << "ntfs3" << QString() << true;
        QTest::newRow("cifs") << "cifs" << QString() << true;
        QTest::newRow("smb3") << "smb3" << QString() << true;
        QTest::newRow("fusefat") << "fuse.fusefat" << QString() << true;
        QTest::newRow("fuse exfat") << "fuse.exfat" << QString() << true;
        QTest::newRow("ext4") << "ext4" << QString() << false;
        QTest::newRow("tmpfs") << "tmpfs" << QString() << false;
        QTest::newRow("btrfs") << "btrfs" << QString() << false;
        QTest::newRow("xfs") << "xfs" << QString() << false;
        QTest::newRow("other FUSE") << "fuse.sshfs" << QString() << false;
        QTest::newRow("fuseblk, exFAT image") << "fuseblk"
                                              << "EXFAT   " << true;
        QTest::newRow("fuseblk, NTFS image") << "fuseblk"
                                             << "NTFS    " << true;
        QTest::newRow("fuseblk, FAT32 image") << "fuseblk"
                                              << "mkfs.fat" << false;
        QTest::newRow("fuseblk, unreadable device") << "fuseblk" << QString() << true;
    }
    void fileSystemTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, bootName);
        QFETCH(bool, ignoresCase);
        TestDir dir;
        const fs::path source = bootName.isEmpty()
                                    ? dir / "no-such-device"
                                    : bootSector(dir, "drive.img", bootName.toStdString());
        QCOMPARE(typeIgnoresCase(type.toStdString(), source.native()), ignoresCase);
    }

    // An exFAT drive shows as a FUSE block device, which could hold other file systems: it
    // is looked at. A FAT drive or a tmpfs folder tells by its type and flags alone.
    void eachVolumeIsAskedOnce()
    {
        DRIVE_OR_SKIP(card, Drive::Exfat);
        DRIVE_OR_SKIP(memory, Drive::Tmpfs);
        DRIVE_OR_SKIP(stick, Drive::Fat);
        fs::create_directory(card.root() / "other");
        FolderNames names;
        QVERIFY(names.namesIn(card.folder(), true).ignoresCase());
        QVERIFY(names.namesIn(card.root() / "other", false).ignoresCase());
        QVERIFY(names.namesIn(card.folder(), true).ignoresCase());
        QCOMPARE(names.lookups(), 1);
        // A tmpfs folder tells by its own flag whether it folds case: no volume to look at.
        QVERIFY(!names.namesIn(memory.root(), false).ignoresCase());
        QVERIFY(!names.namesIn(memory.folder(), true).ignoresCase());
        QVERIFY(names.namesIn(stick.folder(), true).ignoresCase());
        QCOMPARE(names.lookups(), 1);
    }

    void aGuessFromTheTypeIsCheckedByTheRun()
    {
        DRIVE_OR_SKIP(card, Drive::Exfat);
        FolderNames names;
        // An empty folder has no name to look up: the type decides, until a run may write.
        QVERIFY(names.namesIn(card.folder(), false).ignoresCase());
        QVERIFY(names.namesIn(card.folder(), false).ignoresCase());
        QCOMPARE(names.lookups(), 1);
        QVERIFY(names.namesIn(card.folder(), true).ignoresCase());
        QCOMPARE(names.lookups(), 2);
        QVERIFY(names.namesIn(card.folder(), true).ignoresCase());
        QCOMPARE(names.lookups(), 2);
    }

    void theFolderIsLookedUpByKey_data() { addDrives(); }
    void theFolderIsLookedUpByKey()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        writeFile(here.folder() / "IMG_1.jpg", "photo");
        PosixFileServices files;
        const NameKeys keys = namesInFolder(here.folder(), false);
        const auto has = entryLookup(here.folder(), files, keys);
        QVERIFY(has("IMG_1.jpg"));
        QCOMPARE(has("img_1.jpg"), ignoresCase);
        QCOMPARE(has("IMG_1.JPG"), ignoresCase);
        QVERIFY(!has("IMG_2.jpg"));
    }

    void theDrivesRefuseNoNameTheKeysAllow_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        for (const Drive drive : {Drive::Fat, Drive::Exfat}) {
            const char* kind = drive == Drive::Fat ? "FAT" : "exFAT";
            for (const char* sign : {"\"", "*", ":", "<", ">", "?", "\\", "|"})
                QTest::addRow("%s refuses %s", kind, sign)
                    << drive << QStringLiteral("a%1b").arg(QLatin1String(sign)) << true;
            for (const char* name : {"a+b", "a;b", "a=b", "[a]", "a,b", "a b", ".hidden"})
                QTest::addRow("%s takes %s", kind, name)
                    << drive << QString::fromLatin1(name) << false;
        }
    }
    void theDrivesRefuseNoNameTheKeysAllow()
    {
        QFETCH(Drive, drive);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        DRIVE_OR_SKIP(here, drive);
        const NameKeys keys = namesInFolder(here.folder(), false);
        QVERIFY(keys.ignoresCase());
        std::ofstream(here.folder() / name.toStdString()).close();
        QCOMPARE(fs::exists(here.folder() / name.toStdString()), !refused);
        QCOMPARE(keys.refuses(name.toStdString()), refused);
    }

    void theKeysRefuseATrailingDotOrBlank_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<QString>("name");
        QTest::newRow("FAT, dot") << Drive::Fat << "a.";
        QTest::newRow("FAT, blank") << Drive::Fat << "a ";
        QTest::newRow("exFAT, dot") << Drive::Exfat << "a.";
        QTest::newRow("exFAT, blank") << Drive::Exfat << "a ";
    }
    void theKeysRefuseATrailingDotOrBlank()
    {
        // These FUSE drivers keep such a name, where other systems cut the dot or blank off
        // or cannot open the file again: the keys refuse it whatever this driver does.
        QFETCH(Drive, drive);
        QFETCH(QString, name);
        DRIVE_OR_SKIP(here, drive);
        const NameKeys keys = namesInFolder(here.folder(), false);
        QVERIFY(keys.refuses(name.toStdString()));
        std::ofstream(here.folder() / name.toStdString()).close();
        qInfo("the drive %s the name",
              fs::exists(here.folder() / name.toStdString()) ? "keeps" : "refuses");
    }
};

QTEST_GUILESS_MAIN(TestFolderNames)
#include "test_folder_names.moc"

// The one table of file system types and the one reader of the mount table: what each type
// is taken to be (how it compares names, whether it can hold a trash, whether it keeps a
// file's inode number), and the mount table's lines read as the kernel writes them.
#include <optional>
#include <string>

#include <QTest>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include "support/test_dir.h"
#include "system/file_system_types.h"
#include "system/mount_table.h"
#include "system/unique_fd.h"

using namespace varnholt;
using varnholt::test::TestDir;

Q_DECLARE_METATYPE(varnholt::CaseRule)

class TestFileSystemTypes : public QObject {
    Q_OBJECT

private slots:
    // Every fact of a type from the one row: the kernel's FAT and exFAT and the same drives
    // through FUSE ignore case and hold no trash; FUSE drives keep no inode numbers, whatever
    // their program; a FUSE drive on a device without a subtype holds no trash (an NTFS one
    // there asks before it overwrites), one on an image file may.
    void eachTypeHasItsFactsFromOneRow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<CaseRule>("rule");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("inodes");
        QTest::newRow("vfat") << "vfat" << CaseRule::Ignores << false << true;
        QTest::newRow("msdos") << "msdos" << CaseRule::Ignores << false << true;
        QTest::newRow("exfat") << "exfat" << CaseRule::Ignores << false << true;
        QTest::newRow("fusefat") << "fuse.fusefat" << CaseRule::Ignores << false << false;
        QTest::newRow("fatfuse") << "fuse.fatfuse" << CaseRule::Ignores << false << false;
        QTest::newRow("exfat-fuse") << "fuse.exfat-fuse" << CaseRule::Ignores << false << false;
        QTest::newRow("exfat-fuse on a device")
            << "fuseblk.exfat-fuse" << CaseRule::Ignores << false << false;
        QTest::newRow("ntfs-3g") << "fuse.ntfs-3g" << CaseRule::Keeps << true << false;
        QTest::newRow("ntfs-3g on a device")
            << "fuseblk.ntfs-3g" << CaseRule::Keeps << true << false;
        QTest::newRow("ntfs3") << "ntfs3" << CaseRule::Keeps << true << true;
        QTest::newRow("FUSE, no subtype, no source")
            << "fuse" << CaseRule::Unknown << true << false;
        QTest::newRow("FUSE on a device, no subtype, no source")
            << "fuseblk" << CaseRule::Unknown << false << false;
        QTest::newRow("sshfs") << "fuse.sshfs" << CaseRule::Unknown << true << false;
        QTest::newRow("an unnamed program on a device")
            << "fuseblk.other" << CaseRule::Unknown << true << false;
        QTest::newRow("ext4") << "ext4" << CaseRule::FolderFlag << true << true;
        QTest::newRow("tmpfs") << "tmpfs" << CaseRule::FolderFlag << true << true;
        QTest::newRow("btrfs") << "btrfs" << CaseRule::Keeps << true << true;
        QTest::newRow("cifs") << "cifs" << CaseRule::Unknown << true << true;
        QTest::newRow("a type the table does not hold")
            << "hfsplus" << CaseRule::Unknown << true << true;
        QTest::newRow("a name that only begins like FUSE")
            << "fusectl" << CaseRule::Unknown << true << true;
    }
    void eachTypeHasItsFactsFromOneRow()
    {
        QFETCH(QString, type);
        QFETCH(CaseRule, rule);
        QFETCH(bool, trash);
        QFETCH(bool, inodes);
        const std::string name = type.toStdString();
        QCOMPARE(caseRuleOf(name, "", ""), rule);
        QCOMPARE(fileSystemType(name).canHoldTrash, trash);
        QCOMPARE(fileSystemType(name).keepsInodeNumbers, inodes);
    }

    // statfs() gives one number for every FUSE drive and one for FAT: the row it finds holds
    // only what every type of that number shares.
    void statfsNumbersTellOnlyWhatTheirTypesShare()
    {
        const FileSystemType* fuse = fileSystemTypeByMagic(FUSE_SUPER_MAGIC);
        QVERIFY(fuse);
        QVERIFY(!fuse->keepsInodeNumbers);
        QVERIFY(fuse->fuse);
        // ntfs-3g through FUSE may hold a trash: the number alone must not deny it one.
        QVERIFY(fuse->canHoldTrash);
        const FileSystemType* fat = fileSystemTypeByMagic(MSDOS_SUPER_MAGIC);
        QVERIFY(fat);
        QVERIFY(!fat->canHoldTrash);
        QCOMPARE(fat->caseRule, CaseRule::Ignores);
        QVERIFY(!fileSystemTypeByMagic(EXT4_SUPER_MAGIC));
        QVERIFY(!fileSystemTypeByMagic(TMPFS_MAGIC));
    }

    // The "nocase" option folds names on the types whose client folds them, on no other.
    void theNocaseOptionFoldsOnlyWhereTheClientFolds()
    {
        QCOMPARE(caseRuleOf("cifs", "//server/share", "rw,nocase,vers=3.0"), CaseRule::Ignores);
        QCOMPARE(caseRuleOf("cifs", "//server/share", "rw,nocaseless"), CaseRule::Unknown);
        QCOMPARE(caseRuleOf("ntfs3", "/dev/sdb1", "rw,nocase"), CaseRule::Ignores);
        QCOMPARE(caseRuleOf("ext4", "/dev/sda1", "rw,nocase"), CaseRule::FolderFlag);
    }

    // A folder of the test's own keeps inode numbers and is on no FUSE drive, unless the
    // build tree itself lies on one.
    void aFolderIsJudgedByItsOwnDrive()
    {
        TestDir dir;
        struct statfs system {};
        QCOMPARE(::statfs(dir.path().c_str(), &system), 0);
        const bool fuse = system.f_type == FUSE_SUPER_MAGIC;
        const UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(folder.valid());
        QCOMPARE(keepsInodeNumbers(folder.get()), !fuse);
        QCOMPARE(keepsInodeNumbersAt(dir.path()), !fuse);
        QCOMPARE(onFuseDrive(folder.get()), fuse);
    }

    // Lines as the kernel writes them: optional fields before the "-", none at all, and
    // blanks, tabs and backslashes in a mount point or source written as \ooo.
    void mountTableLinesAreReadWithTheirEscapes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("id");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("options");
        QTest::newRow("ext4, shared")
            << "29 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro"
            << true << quint64(29) << 259 << 2 << "/"
            << "ext4"
            << "/dev/nvme0n1p2"
            << "rw,errors=remount-ro";
        QTest::newRow("no optional fields") << "40 29 0:35 / /tmp rw - tmpfs tmpfs rw,size=100k"
                                            << true << quint64(40) << 0 << 35 << "/tmp"
                                            << "tmpfs"
                                            << "tmpfs"
                                            << "rw,size=100k";
        QTest::newRow("blanks and a backslash escaped")
            << "812 29 0:91 / /media/my\\040stick rw,nosuid shared:5 master:2 - fuseblk "
               "/home/u/disk\\040one\\134x.img rw,user_id=0"
            << true << quint64(812) << 0 << 91 << "/media/my stick"
            << "fuseblk"
            << "/home/u/disk one\\x.img"
            << "rw,user_id=0";
        QTest::newRow("a tab in a mount point")
            << "90 29 8:17 / /mnt/a\\011b rw - vfat /dev/sdb1 rw" << true << quint64(90) << 8 << 17
            << "/mnt/a\tb"
            << "vfat"
            << "/dev/sdb1"
            << "rw";
        QTest::newRow("a backslash that escapes nothing stays")
            << "91 29 8:18 / /mnt/a\\9b rw - vfat /dev/sdb2 rw" << true << quint64(91) << 8 << 18
            << "/mnt/a\\9b"
            << "vfat"
            << "/dev/sdb2"
            << "rw";
        QTest::newRow("no separator")
            << "29 1 259:2 / / rw ext4 /dev/sda1 rw" << false << quint64(0) << 0 << 0 << ""
            << ""
            << ""
            << "";
        QTest::newRow("no device numbers")
            << "29 1 259 / / rw - ext4 /dev/sda1 rw" << false << quint64(0) << 0 << 0 << ""
            << ""
            << ""
            << "";
        QTest::newRow("empty") << "" << false << quint64(0) << 0 << 0 << ""
                               << ""
                               << ""
                               << "";
    }
    void mountTableLinesAreReadWithTheirEscapes()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const std::optional<MountEntry> entry = parseMountLine(line.toStdString());
        QCOMPARE(entry.has_value(), valid);
        if (!valid)
            return;
        QFETCH(quint64, id);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, point);
        QFETCH(QString, type);
        QFETCH(QString, source);
        QFETCH(QString, options);
        QCOMPARE(entry->id, id);
        QCOMPARE(entry->device, static_cast<std::uint64_t>(makedev(major, minor)));
        QCOMPARE(QString::fromStdString(entry->point), point);
        QCOMPARE(QString::fromStdString(entry->type), type);
        QCOMPARE(QString::fromStdString(entry->source), source);
        QCOMPARE(QString::fromStdString(entry->options), options);
    }

    // An open folder's mount is the line of its own device, found by mount number or by
    // device alike; /proc is a mount of its own type.
    void anOpenFolderFindsItsOwnMount()
    {
        TestDir dir;
        const UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(folder.valid());
        struct stat status {};
        QCOMPARE(::fstat(folder.get(), &status), 0);
        const MountEntry mount = mountOf(folder.get());
        QCOMPARE(mount.device, static_cast<std::uint64_t>(status.st_dev));
        QVERIFY(!mount.type.empty());
        const std::optional<MountEntry> byDevice = mountOfDevice(status.st_dev);
        QVERIFY(byDevice);
        QCOMPARE(byDevice->device, mount.device);

        const UniqueFd proc(::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(proc.valid());
        QCOMPARE(mountOf(proc.get()).type, std::string("proc"));
    }

    // A handle that is no folder finds no mount, and no device either.
    void aHandleThatIsNoFolderFindsNothing()
    {
        const MountEntry mount = mountOf(-1);
        QCOMPARE(mount.device, std::uint64_t{0});
        QVERIFY(mount.type.empty());
    }
};

QTEST_GUILESS_MAIN(TestFileSystemTypes)
#include "test_file_system_types.moc"

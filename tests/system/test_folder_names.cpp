// How a folder compares names, asked of real drives: the disk, a tmpfs and an NTFS disk
// through ntfs-3g tell names apart by case, FAT and exFAT cards do not. The answer comes from
// one place for the run, the plan, the preview and a dry run, and never from writing; a
// volume whose type does not tell is looked at once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <QTest>

#include "support/fat_volume.h"
#include "support/fuse_volume.h"
#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "system/entry_lookup.h"
#include "system/folder_names.h"
#include "system/posix_file_services.h"
#include "system/unique_fd.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

enum class Drive { Disk, Tmpfs, Fat, Exfat, Ntfs, UnnamedFat };
Q_DECLARE_METATYPE(Drive)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(varnholt::CaseRule)
using Names = std::vector<std::string>;
Q_DECLARE_METATYPE(Names)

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
        case Drive::Ntfs:
            m_fuse = std::make_unique<FuseVolume>(drive == Drive::Fat     ? FuseVolume::Kind::Fat
                                                  : drive == Drive::Exfat ? FuseVolume::Kind::Exfat
                                                                          : FuseVolume::Kind::Ntfs);
            if (!m_fuse->mounted())
                m_skip = m_fuse->skipReason();
            m_root = m_fuse->root();
            break;
        case Drive::UnnamedFat:
            // A FUSE program the type table does not know: its names have to tell.
            m_fat = std::make_unique<FatVolume>(m_dir / "card.img", m_dir / "card", "card");
            if (!m_fat->mounted())
                m_skip = m_fat->skipReason();
            m_root = m_dir / "card";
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
    std::unique_ptr<FatVolume> m_fat;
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
    QTest::newRow("NTFS through ntfs-3g") << Drive::Ntfs << false;
    QTest::newRow("FAT the type table does not name") << Drive::UnnamedFat << true;
}

// A small file that starts as a drive of that kind starts: the name in its boot sector at
// `offset` (3 for the OEM name, 54 for FAT12/16, 82 for FAT32).
fs::path bootSector(const TestDir& dir, const std::string& name, int offset)
{
    std::string sector(512, '\0');
    sector.replace(static_cast<std::size_t>(offset), name.size(), name);
    return dir.write("drive.img", sector);
}

// The folder's times put far back, so that a write to it would show.
fs::file_time_type agedFolder(const fs::path& folder)
{
    const struct timespec old[2] = {{978307200, 0}, {978307200, 0}};
    ::utimensat(AT_FDCWD, folder.c_str(), old, 0);
    return fs::last_write_time(folder);
}

} // namespace

class TestFolderNames : public QObject {
    Q_OBJECT

private slots:
    void theAnswerWritesNothing_data() { addDrives(); }
    void theAnswerWritesNothing()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        writeFile(here.folder() / "a.txt", "a");
        const auto changed = agedFolder(here.folder());
        FolderNames names;
        QCOMPARE(names.namesIn(here.folder()).ignoresCase(), ignoresCase);
        QCOMPARE(listing(here.folder()), std::vector<std::string>{"a.txt"});
        QVERIFY(fs::last_write_time(here.folder()) == changed);
    }

    // The run's file services ask through their open target folder: the same answer as the
    // plan's, which asks by the folder's path.
    void theRunGetsThePlansAnswer_data() { addDrives(); }
    void theRunGetsThePlansAnswer()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        const bool planned = namesInFolder(here.folder()).ignoresCase();
        PosixFileServices files;
        files.beginRun(here.root(), here.folder());
        QCOMPARE(files.namesIn(here.folder()).ignoresCase(), planned);
        QCOMPARE(files.namesIn(here.root()).ignoresCase(), planned);
        files.endRun();
        QCOMPARE(planned, ignoresCase);
        QVERIFY(listing(here.folder()).empty());
    }

    void namesThatDifferOnlyInCaseTellNothingWrong_data() { addDrives(); }
    void namesThatDifferOnlyInCaseTellNothingWrong()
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
        const auto before = listing(here.folder());
        const auto changed = agedFolder(here.folder());
        FolderNames names;
        QCOMPARE(names.namesIn(here.folder()).ignoresCase(), ignoresCase);
        QCOMPARE(listing(here.folder()), before);
        QVERIFY(fs::last_write_time(here.folder()) == changed);
    }

    void aFolderWithoutLettersIsJudgedByItsVolume_data() { addDrives(); }
    void aFolderWithoutLettersIsJudgedByItsVolume()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        writeFile(here.folder() / "0001", "digits only: no case to flip");
        FolderNames names;
        QCOMPARE(names.namesIn(here.folder()).ignoresCase(), ignoresCase);
        QCOMPARE(listing(here.folder()), std::vector<std::string>{"0001"});
    }

    void fileSystemTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("bootName"); // empty: no readable source
        QTest::addColumn<int>("bootOffset");
        QTest::addColumn<CaseRule>("rule");
        const auto add = [](const char* row, const char* type, CaseRule rule,
                            const char* options = "rw", const char* bootName = "",
                            int bootOffset = 3) {
            QTest::newRow(row) << type << options << bootName << bootOffset << rule;
        };
        add("vfat", "vfat", CaseRule::Ignores);
        add("msdos", "msdos", CaseRule::Ignores);
        add("exfat", "exfat", CaseRule::Ignores);
        add("fusefat", "fuse.fusefat", CaseRule::Ignores);
        add("exfat-fuse", "fuse.exfat", CaseRule::Ignores);
        add("exfat-fuse by its full name", "fuse.exfat-fuse", CaseRule::Ignores);
        add("ntfs-3g", "fuse.ntfs-3g", CaseRule::Keeps);
        add("ntfs-3g as ntfs", "fuse.ntfs", CaseRule::Keeps);
        add("ntfs-3g on a block device", "fuseblk.ntfs-3g", CaseRule::Keeps);
        add("ntfs3", "ntfs3", CaseRule::Keeps, "rw,uid=0,gid=0,iocharset=utf8");
        add("ntfs3 with nocase", "ntfs3", CaseRule::Ignores, "rw,uid=0,nocase,iocharset=utf8");
        add("cifs", "cifs", CaseRule::Unknown, "rw,vers=3.1.1,cache=strict");
        add("cifs with nocase", "cifs", CaseRule::Ignores, "rw,vers=3.1.1,nocase");
        add("smb3", "smb3", CaseRule::Unknown);
        add("an option that only starts as nocase", "cifs", CaseRule::Unknown, "rw,nocasefold");
        add("ext4", "ext4", CaseRule::FolderFlag);
        add("tmpfs", "tmpfs", CaseRule::FolderFlag);
        add("f2fs", "f2fs", CaseRule::FolderFlag);
        add("btrfs", "btrfs", CaseRule::Keeps);
        add("xfs", "xfs", CaseRule::Keeps);
        add("sshfs", "fuse.sshfs", CaseRule::Unknown);
        add("lowntfs-3g, which may ignore case", "fuse.lowntfs-3g", CaseRule::Unknown);
        add("a type never heard of", "nfs4", CaseRule::Unknown);
        add("fuseblk, exFAT device", "fuseblk", CaseRule::Ignores, "rw", "EXFAT   ");
        add("fuseblk, NTFS device", "fuseblk", CaseRule::Keeps, "rw", "NTFS    ");
        add("fuse, NTFS image file", "fuse", CaseRule::Keeps, "rw", "NTFS    ");
        add("fuseblk, FAT16 device", "fuseblk", CaseRule::Ignores, "rw", "FAT16   ", 54);
        add("fuseblk, FAT32 device", "fuseblk", CaseRule::Ignores, "rw", "FAT32   ", 82);
        add("fuseblk, something else", "fuseblk", CaseRule::Unknown, "rw", "mkfs.fat");
        add("fuseblk, unreadable device", "fuseblk", CaseRule::Unknown);
        // Only a regular file or a block device is opened to be read.
        add("fuse with a character device as its source", "fuse", CaseRule::Unknown, "rw",
            "/dev/zero", -1);
    }
    void fileSystemTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, options);
        QFETCH(QString, bootName);
        QFETCH(int, bootOffset);
        QFETCH(CaseRule, rule);
        TestDir dir;
        const fs::path source = bootName.isEmpty() ? dir / "no-such-device"
                                : bootOffset < 0
                                    ? fs::path(bootName.toStdString())
                                    : bootSector(dir, bootName.toStdString(), bootOffset);
        QCOMPARE(caseRuleOf(type.toStdString(), source.native(), options.toStdString()), rule);
    }

    // What names tell, looked at in a volume's top folder (nothing above it on the volume)
    // and in a folder under it (the folder above tells first).
    void aLookTellsByTheNamesThere_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<bool>("inTopFolder");
        QTest::addColumn<Names>("names");
        QTest::addColumn<std::optional<bool>>("ignoresCase");
        const std::optional<bool> nothing;
        QTest::newRow("FAT, a name with letters")
            << Drive::Fat << true << Names{"a.txt"} << std::optional<bool>(true);
        QTest::newRow("FAT, digits only") << Drive::Fat << true << Names{"0001", "2.3"} << nothing;
        QTest::newRow("FAT, empty") << Drive::Fat << true << Names{} << nothing;
        QTest::newRow("FAT, digits only, the folder above tells")
            << Drive::Fat << false << Names{"0001"} << std::optional<bool>(true);
        QTest::newRow("exFAT, a name with letters")
            << Drive::Exfat << true << Names{"IMG_1.JPG"} << std::optional<bool>(true);
        QTest::newRow("NTFS, names with letters")
            << Drive::Ntfs << true << Names{"a.txt", "b.txt", "c.txt"}
            << std::optional<bool>(false);
        QTest::newRow("NTFS, a name with letters")
            << Drive::Ntfs << true << Names{"a.txt"} << std::optional<bool>(false);
        // Looked up in the other case, "ab" finds "AB": only the pair tells.
        QTest::newRow("NTFS, two names that differ in case")
            << Drive::Ntfs << true << Names{"ab", "AB"} << std::optional<bool>(false);
        QTest::newRow("NTFS, digits only") << Drive::Ntfs << true << Names{"0001"} << nothing;
        QTest::newRow("tmpfs, two names that differ in case")
            << Drive::Tmpfs << true << Names{"ab", "AB"} << std::optional<bool>(false);
        QTest::newRow("tmpfs, digits only") << Drive::Tmpfs << true << Names{"12"} << nothing;
        QTest::newRow("disk, digits only, the folders above tell")
            << Drive::Disk << false << Names{"12"} << std::optional<bool>(false);
    }
    void aLookTellsByTheNamesThere()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, inTopFolder);
        QFETCH(Names, names);
        QFETCH(std::optional<bool>, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        const fs::path folder = inTopFolder ? here.root() : here.folder();
        if (inTopFolder)
            fs::remove(here.folder());
        for (const std::string& name : names)
            writeFile(folder / name, name);
        const auto before = listing(folder);
        // fusefat keeps no times for its top folder, and its process ends when asked to set
        // them: there the listing alone shows that nothing was written.
        const bool timed = !(inTopFolder && drive == Drive::Fat);
        const auto changed = timed ? agedFolder(folder) : fs::file_time_type();
        const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(open.valid());
        QCOMPARE(ignoresCaseByLooking(open.get()), ignoresCase);
        QCOMPARE(listing(folder), before);
        if (timed)
            QVERIFY(fs::last_write_time(folder) == changed);
    }

    // A volume whose type tells nothing is looked at once; those whose type or folder flag
    // tells are not looked at.
    void eachVolumeIsLookedAtOnce()
    {
        DRIVE_OR_SKIP(card, Drive::UnnamedFat);
        DRIVE_OR_SKIP(memory, Drive::Tmpfs);
        DRIVE_OR_SKIP(stick, Drive::Fat);
        fs::create_directory(card.root() / "other");
        FolderNames names;
        QVERIFY(names.namesIn(card.folder()).ignoresCase());
        QVERIFY(names.namesIn(card.root() / "other").ignoresCase());
        QVERIFY(names.namesIn(card.folder()).ignoresCase());
        QCOMPARE(names.lookups(), 1);
        QVERIFY(!names.namesIn(memory.root()).ignoresCase());
        QVERIFY(!names.namesIn(memory.folder()).ignoresCase());
        QVERIFY(names.namesIn(stick.folder()).ignoresCase());
        QCOMPARE(names.lookups(), 1);
    }

    void eachNtfsVolumeKeepsCaseByItsType()
    {
        DRIVE_OR_SKIP(disk, Drive::Ntfs);
        FolderNames names;
        // An empty folder has no name to look at: the drive's first sector tells.
        fs::remove(disk.folder());
        QVERIFY(listing(disk.root()).empty());
        QVERIFY(!names.namesIn(disk.root()).ignoresCase());
        QCOMPARE(names.lookups(), 0);
    }

    // With no name to look at, the folder counts as ignoring case, and the volume is asked
    // again: once it holds a name, that name tells, and the answer is kept.
    void aGuessIsNotKeptForTheVolume()
    {
        DRIVE_OR_SKIP(card, Drive::UnnamedFat);
        fs::remove(card.folder());
        FolderNames names;
        QVERIFY(names.namesIn(card.root()).ignoresCase());
        QVERIFY(names.namesIn(card.root()).ignoresCase());
        QCOMPARE(names.lookups(), 2);
        writeFile(card.root() / "a.txt", "a");
        QVERIFY(names.namesIn(card.root()).ignoresCase());
        QVERIFY(names.namesIn(card.root()).ignoresCase());
        QCOMPARE(names.lookups(), 3);
    }

    void theFolderIsLookedUpByKey_data() { addDrives(); }
    void theFolderIsLookedUpByKey()
    {
        QFETCH(Drive, drive);
        QFETCH(bool, ignoresCase);
        DRIVE_OR_SKIP(here, drive);
        writeFile(here.folder() / "IMG_1.jpg", "photo");
        PosixFileServices files;
        const NameKeys keys = namesInFolder(here.folder());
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
        const NameKeys keys = namesInFolder(here.folder());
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
        const NameKeys keys = namesInFolder(here.folder());
        QVERIFY(keys.refuses(name.toStdString()));
        std::ofstream(here.folder() / name.toStdString()).close();
        qInfo("the drive %s the name",
              fs::exists(here.folder() / name.toStdString()) ? "keeps" : "refuses");
    }
};

QTEST_GUILESS_MAIN(TestFolderNames)
#include "test_folder_names.moc"

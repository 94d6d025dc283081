// The FAT and exFAT drives that the tests of case-blind folders stand on: they must really
// be mounted, keep what is written on them, and report a damaged drive as not clean, or a
// test that asserts a clean drive after a run would prove nothing.
#include <cstdint>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <QRegularExpression>
#include <QTest>

#include "support/fuse_volume.h"
#include "support/test_dir.h"

using namespace varnholt::test;
using Kind = FuseVolume::Kind;

Q_DECLARE_METATYPE(FuseVolume::Kind)

namespace {

std::uint32_t little(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Spoils the drive behind the file system's back, where its FUSE program does not write
// over it again: a broken entry in the first free place of the root folder (on FAT a file
// whose first cluster lies beyond the drive, on exFAT an entry set with a wrong checksum).
void damage(const FuseVolume& volume, Kind kind)
{
    std::fstream image(volume.image(), std::ios::in | std::ios::out | std::ios::binary);
    std::string boot(512, '\0');
    image.read(boot.data(), static_cast<std::streamsize>(boot.size()));
    std::uint64_t root = 0;
    std::string broken(32, '\0');
    if (kind == Kind::Fat) {
        const auto bytesPerSector = little(boot, 11, 2);
        const auto reserved = little(boot, 14, 2);
        const auto fats = little(boot, 16, 1);
        const auto sectorsPerFat = little(boot, 22, 2);
        root = std::uint64_t{reserved + fats * sectorsPerFat} * bytesPerSector;
        broken.replace(0, 12, "BROKEN  TXT\x20");
        broken[26] = '\xF0'; // first cluster 0xFFF0
        broken[27] = '\xFF';
        broken[29] = '\x10'; // 4096 bytes long
    } else {
        const auto bytesPerSector = std::uint64_t{1} << little(boot, 108, 1);
        const auto sectorsPerCluster = std::uint64_t{1} << little(boot, 109, 1);
        const auto heap = little(boot, 88, 4);
        const auto rootCluster = little(boot, 96, 4);
        root = (heap + (rootCluster - 2) * sectorsPerCluster) * bytesPerSector;
        broken[0] = '\x85'; // a file entry with two more entries and no checksum
        broken[1] = 2;
    }
    std::string entry(32, '\0');
    for (image.seekg(static_cast<std::streamoff>(root));; root += entry.size()) {
        image.read(entry.data(), static_cast<std::streamsize>(entry.size()));
        if (!image || entry[0] == '\0')
            break;
    }
    image.clear();
    image.seekp(static_cast<std::streamoff>(root));
    image.write(broken.data(), static_cast<std::streamsize>(broken.size()));
}

} // namespace

class TestFuseVolume : public QObject {
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("FAT") << Kind::Fat;
        QTest::newRow("exFAT") << Kind::Exfat;
    }

    void keepsWhatIsWrittenAndIsCleanAfterwards_data() { kinds_data(); }
    void keepsWhatIsWrittenAndIsCleanAfterwards()
    {
        QFETCH(Kind, kind);
        FuseVolume volume(kind);
        if (!volume.mounted())
            QSKIP(volume.skipReason());
        struct stat drive {};
        struct stat above {};
        QCOMPARE(::stat(volume.root().c_str(), &drive), 0);
        QCOMPARE(::stat(volume.root().parent_path().c_str(), &above), 0);
        QVERIFY(drive.st_dev != above.st_dev);
        writeFile(volume.root() / "IMG_0001.JPG", "picture");
        QCOMPARE(readFile(volume.root() / "IMG_0001.JPG"), std::string("picture"));
        QVERIFY2(volume.clean(), volume.checkReport().constData());
        QVERIFY(!volume.mounted());
        QVERIFY(!std::filesystem::exists(volume.root() / "IMG_0001.JPG"));
        // The checker counts what it found: the file reached the image.
        const QRegularExpression oneFile(QStringLiteral("\\b(1 files?|files 1)\\b"));
        QVERIFY2(QString::fromUtf8(volume.checkReport()).contains(oneFile),
                 volume.checkReport().constData());
    }

    void aDamagedDriveIsNotClean_data() { kinds_data(); }
    void aDamagedDriveIsNotClean()
    {
        QFETCH(Kind, kind);
        FuseVolume volume(kind);
        if (!volume.mounted())
            QSKIP(volume.skipReason());
        damage(volume, kind);
        QVERIFY2(!volume.clean(), volume.checkReport().constData());
    }

    void unmountsWhenTheTestIsDone()
    {
        std::filesystem::path root;
        {
            FuseVolume volume(Kind::Fat);
            if (!volume.mounted())
                QSKIP(volume.skipReason());
            root = volume.root();
            writeFile(root / "left.txt", "x");
        }
        QVERIFY(!std::filesystem::exists(root));
    }
};

QTEST_GUILESS_MAIN(TestFuseVolume)
#include "test_fuse_volume.moc"

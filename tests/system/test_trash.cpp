// The desktop trash as a file manager reads it: a second name of the kept file under
// files/, an info file with the original path and the deletion date under info/, the home
// trash where the file's volume has it, and a trash at the top of any other volume.
#include <filesystem>
#include <string>

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_dir.h"
#include "system/posix_file_services.h"
#include "system/trash.h"

using namespace varnholt;
using varnholt::test::readFile;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

bool sameInode(const fs::path& a, const fs::path& b)
{
    struct stat one {};
    struct stat other {};
    return ::lstat(a.c_str(), &one) == 0 && ::lstat(b.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The info file as a file manager reads it: its keys, the path decoded.
struct Info {
    QStringList lines;
    QByteArray path;
    QDateTime deleted;
};

Info readInfo(const fs::path& file)
{
    Info info;
    info.lines = QString::fromUtf8(QByteArray::fromStdString(readFile(file))).split(u'\n');
    for (const QString& line : info.lines) {
        if (line.startsWith(QLatin1String("Path=")))
            info.path = QByteArray::fromPercentEncoding(line.mid(5).toLatin1());
        if (line.startsWith(QLatin1String("DeletionDate=")))
            info.deleted = QDateTime::fromString(line.mid(13), Qt::ISODate);
    }
    return info;
}

// A small tmpfs: a volume of its own, without the home trash.
class Volume {
public:
    explicit Volume(const fs::path& where) : m_where(where)
    {
        fs::create_directories(where);
        m_mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~Volume()
    {
        if (m_mounted)
            ::umount2(m_where.c_str(), MNT_DETACH);
    }
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;
    bool mounted() const { return m_mounted; }

private:
    fs::path m_where;
    bool m_mounted = false;
};

} // namespace

class TestTrash : public QObject {
    Q_OBJECT

private slots:
    void aKeptFileIsASecondNameWithItsInfo_data();
    void aKeptFileIsASecondNameWithItsInfo();
    void twoFilesOfOneNameGetTwoEntries();
    void aLongNameIsCutToFitTheInfoFile();
    void restoreRefusesATakenNameAndPutsBackOtherwise();
    void anotherVolumeKeepsItsOwnTrashAtItsTop();
    void aSharedStickyTrashIsUsedFirst();
    void noTrashWhereNoneCanBeMade();
};

void TestTrash::aKeptFileIsASecondNameWithItsInfo_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("report.txt");
    QTest::newRow("blanks, percent and UTF-8") << QByteArray("my 100% \xc3\xa9t\xc3\xa9.txt");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.txt");
}

void TestTrash::aKeptFileIsASecondNameWithItsInfo()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    const fs::path file = dir.write("folder/" + name.toStdString(), "the old content");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto entry = trash.keep(file);
    QVERIFY(entry);
    QVERIFY(fs::exists(file));
    QVERIFY(sameInode(file, entry->file));
    QCOMPARE(entry->file.parent_path(), dir.path() / "data" / "Trash" / "files");
    QCOMPARE(entry->info, dir.path() / "data" / "Trash" / "info" /
                              (entry->file.filename().native() + ".trashinfo"));

    const Info info = readInfo(entry->info);
    QCOMPARE(info.lines.first(), QStringLiteral("[Trash Info]"));
    QCOMPARE(info.path, QByteArray::fromStdString(fs::canonical(file).native()));
    QVERIFY(
        info.lines
            .filter(QRegularExpression(QStringLiteral("^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:"
                                                      "\\d\\d:\\d\\d$")))
            .size() == 1);
    QVERIFY(info.deleted >= before);
    QVERIFY(info.deleted <= QDateTime::currentDateTime().addSecs(1));
}

void TestTrash::twoFilesOfOneNameGetTwoEntries()
{
    TestDir dir;
    dir.write("a/x.txt", "first");
    dir.write("b/x.txt", "second");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());
    const auto first = trash.keep(dir / "a/x.txt");
    const auto second = trash.keep(dir / "b/x.txt");
    QVERIFY(first && second);
    QVERIFY(first->file != second->file);
    QCOMPARE(readFile(first->file), std::string("first"));
    QCOMPARE(readFile(second->file), std::string("second"));
    QCOMPARE(readInfo(second->info).path, QByteArray::fromStdString((dir / "b/x.txt").native()));
}

void TestTrash::aLongNameIsCutToFitTheInfoFile()
{
    TestDir dir;
    // 240 bytes of two-byte characters: a cut in the middle of one would break it.
    std::string name;
    while (name.size() < 236)
        name += "\xc3\xa9";
    name += ".txt";
    dir.write(name, "long");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());
    const auto entry = trash.keep(dir / name);
    QVERIFY(entry);
    QVERIFY(entry->info.filename().native().size() <= 255);
    QVERIFY(QString::fromUtf8(entry->file.filename().c_str()).toUtf8() ==
            QByteArray(entry->file.filename().c_str()));
    QCOMPARE(readInfo(entry->info).path, QByteArray::fromStdString((dir / name).native()));
}

void TestTrash::restoreRefusesATakenNameAndPutsBackOtherwise()
{
    TestDir dir;
    dir.write("x.txt", "kept");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());
    const auto entry = trash.keep(dir / "x.txt");
    QVERIFY(entry);
    // A new file, not the kept one written over: the trash holds the same file.
    fs::remove(dir / "x.txt");
    dir.write("x.txt", "a new file of that name");

    QVERIFY(!trash.restore(*entry, dir / "x.txt"));
    QCOMPARE(readFile(dir / "x.txt"), std::string("a new file of that name"));
    QVERIFY(fs::exists(entry->file) && fs::exists(entry->info));

    fs::remove(dir / "x.txt");
    QVERIFY(trash.restore(*entry, dir / "x.txt"));
    QCOMPARE(readFile(dir / "x.txt"), std::string("kept"));
    QVERIFY(!fs::exists(entry->file));
    QVERIFY(!fs::exists(entry->info));
}

// A volume of its own keeps its files in .Trash-UID at its top, private to the user, and
// names them relative to that top so they restore wherever it is mounted next.
void TestTrash::anotherVolumeKeepsItsOwnTrashAtItsTop()
{
    TestDir dir;
    Volume volume(dir / "stick");
    if (!volume.mounted())
        QSKIP("cannot mount a tmpfs here (needs root)");
    dir.write("stick/photos/a.jpg", "picture");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());
    QVERIFY(trash.availableFor(dir / "stick/photos"));
    const auto entry = trash.keep(dir / "stick/photos/a.jpg");
    QVERIFY(entry);
    const fs::path own = dir / "stick" / (".Trash-" + std::to_string(::geteuid()));
    QCOMPARE(entry->file, own / "files" / "a.jpg");
    QCOMPARE(readInfo(entry->info).path, QByteArray("photos/a.jpg"));
    struct stat status {};
    QCOMPARE(::lstat(own.c_str(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
    QVERIFY(!fs::exists(dir / "data" / "Trash" / "files" / "a.jpg"));
}

void TestTrash::aSharedStickyTrashIsUsedFirst()
{
    TestDir dir;
    Volume volume(dir / "stick");
    if (!volume.mounted())
        QSKIP("cannot mount a tmpfs here (needs root)");
    fs::create_directory(dir / "stick/.Trash");
    fs::permissions(dir / "stick/.Trash", fs::perms::all | fs::perms::sticky_bit);
    dir.write("stick/a.jpg", "picture");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());
    const auto entry = trash.keep(dir / "stick/a.jpg");
    QVERIFY(entry);
    QCOMPARE(entry->file,
             dir / "stick" / ".Trash" / std::to_string(::geteuid()) / "files" / "a.jpg");
    QCOMPARE(readInfo(entry->info).path, QByteArray("a.jpg"));
}

// Where the volume's trash cannot be made (its name taken by a file, a shared trash that
// is no sticky folder), nothing is kept, and a replace there is final.
void TestTrash::noTrashWhereNoneCanBeMade()
{
    TestDir dir;
    Volume volume(dir / "stick");
    if (!volume.mounted())
        QSKIP("cannot mount a tmpfs here (needs root)");
    dir.write("stick/.Trash-" + std::to_string(::geteuid()), "not a folder");
    fs::create_directory(dir / "stick/.Trash");
    dir.write("stick/a.jpg", "picture");
    Trash trash(dir.path() / "data" / "Trash", ::geteuid());

    QVERIFY(!trash.availableFor(dir / "stick"));
    QVERIFY(!trash.keep(dir / "stick/a.jpg"));
    QVERIFY(!fs::exists(dir / "stick/.Trash" / std::to_string(::geteuid())));

    PosixFileServices files;
    files.keepRecords(nullptr, &trash);
    QVERIFY(files.replaceIsFinal(dir / "stick/a.jpg"));
    QVERIFY(!files.replaceIsFinal(dir / "elsewhere.txt"));
    PosixFileServices withoutTrash;
    QVERIFY(!withoutTrash.replaceIsFinal(dir / "stick/a.jpg"));
}

QTEST_APPLESS_MAIN(TestTrash)
#include "test_trash.moc"

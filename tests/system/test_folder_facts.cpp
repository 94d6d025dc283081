// What naming rules may ask of a folder's files: a file's modification time, read once and
// kept however often it is asked for, and the folder's own name.
#include <ctime>
#include <string>

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_dir.h"
#include "system/folder_facts.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using varnholt::test::TestDir;

namespace {

constexpr std::int64_t kSecond = 1000000000;

void setModified(const std::filesystem::path& path, std::time_t seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QVERIFY(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

} // namespace

class TestFolderFacts : public QObject {
    Q_OBJECT

private slots:
    void modifiedTimeIsReadOnceAndKept()
    {
        TestDir dir;
        setModified(dir.write("a.jpg"), 1715000000, 250);
        QVERIFY(::symlink("a.jpg", (dir / "link.jpg").c_str()) == 0);
        PosixFileServices files;
        const auto facts = files.factsIn(dir.path());

        QCOMPARE(facts->modified("a.jpg"), std::optional<std::int64_t>(1715000000 * kSecond + 250));
        // A link tells the time of the file it leads to, as a copy of it would have.
        QCOMPARE(facts->modified("link.jpg"), facts->modified("a.jpg"));
        QCOMPARE(facts->modified("gone.jpg"), std::optional<std::int64_t>());

        // Asked again after the file changed, the run keeps the time it read first: the run
        // and its plan name each file by one set of facts.
        setModified(dir / "a.jpg", 1600000000, 0);
        dir.write("gone.jpg");
        QCOMPARE(facts->modified("a.jpg"), std::optional<std::int64_t>(1715000000 * kSecond + 250));
        QCOMPARE(facts->modified("gone.jpg"), std::optional<std::int64_t>());
    }

    void folderNameIsTheLastPartOfItsPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("/media/card/DCIM") << QStringLiteral("DCIM");
        QTest::newRow("trailing separator")
            << QStringLiteral("/media/card/Trip 2024/") << QStringLiteral("Trip 2024");
        QTest::newRow("dot at the end")
            << QStringLiteral("/srv/photos/.") << QStringLiteral("photos");
        QTest::newRow("the root") << QStringLiteral("/") << QStringLiteral("/");
    }

    void folderNameIsTheLastPartOfItsPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        FolderFacts facts(folder.toStdString());
        QCOMPARE(QString::fromStdString(facts.folderName()), name);
    }
};

QTEST_APPLESS_MAIN(TestFolderFacts)
#include "test_folder_facts.moc"

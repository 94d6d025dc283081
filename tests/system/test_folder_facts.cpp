// What naming rules may ask of a folder's files: a file's modification time and the date a
// photo was taken, each read once and kept however often it is asked for, and the folder's
// own name.
#include <ctime>
#include <string>

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/photo_fixtures.h"
#include "support/test_dir.h"
#include "system/folder_facts.h"
#include "system/photo_date.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using varnholt::test::PhotoDates;
using varnholt::test::TestDir;
using varnholt::test::writePhoto;

namespace {

constexpr std::int64_t kSecond = 1000000000;

void setModified(const std::filesystem::path& path, std::time_t seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QVERIFY(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

// "2024-05-01 12:34:56", or "none".
QString shown(const std::optional<LocalTime>& time)
{
    if (!time)
        return QStringLiteral("none");
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time->year, time->month, time->day,
                             time->hour, time->minute, time->second);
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

    // Each file is made by the row's kind: "photo" (an 8x8 JPEG with the two dates, where
    // given), "text", "empty", "link" (to a photo with the first date), "pipe", "missing".
    void dateTakenComesFromTheExifData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("digitized");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* tag, const char* kind, const char* original,
                            const char* digitized, const char* expected) {
            QTest::newRow(tag) << QString::fromLatin1(kind) << QString::fromLatin1(original)
                               << QString::fromLatin1(digitized) << QString::fromLatin1(expected);
        };
        row("DateTimeOriginal before DateTimeDigitized", "photo", "2021:03:04 05:06:07",
            "2022:01:02 03:04:05", "2021-03-04 05:06:07");
        row("only DateTimeDigitized", "photo", "", "2022:01:02 03:04:05", "2022-01-02 03:04:05");
        row("neither date", "photo", "", "", "none");
        row("garbage date", "photo", "taken on a sunny day", "", "none");
        row("garbage original, digitized kept", "photo", "2021:03:04", "2022:01:02 03:04:05",
            "2022-01-02 03:04:05");
        row("month 13", "photo", "2021:13:04 05:06:07", "", "none");
        row("February 29th of a year without one", "photo", "2021:02:29 05:06:07", "", "none");
        row("February 29th of a leap year", "photo", "2024:02:29 23:59:59", "",
            "2024-02-29 23:59:59");
        row("hour 24", "photo", "2021:03:04 24:00:00", "", "none");
        row("zeros for a date the camera did not know", "photo", "0000:00:00 00:00:00", "", "none");
        row("blanks for a date the camera did not know", "photo", "    :  :     :  :  ", "",
            "none");
        row("a text file", "text", "", "", "none");
        row("an empty file", "empty", "", "", "none");
        row("a link to a photo", "link", "2020:12:31 23:00:01", "", "2020-12-31 23:00:01");
        row("a named pipe is not read", "pipe", "", "", "none");
        row("no such file", "missing", "", "", "none");
    }
    void dateTakenComesFromTheExifData()
    {
        QFETCH(QString, kind);
        QFETCH(QString, original);
        QFETCH(QString, digitized);
        QFETCH(QString, expected);
        TestDir dir;
        const PhotoDates dates{original.toStdString(), digitized.toStdString()};
        const std::string name = "IMG_0001.JPG";
        if (kind == QLatin1String("photo")) {
            writePhoto(dir / name, dates);
        } else if (kind == QLatin1String("text")) {
            dir.write(name, "2021:03:04 05:06:07 is not a photo");
        } else if (kind == QLatin1String("empty")) {
            dir.write(name);
        } else if (kind == QLatin1String("link")) {
            writePhoto(dir / "photo.jpg", dates);
            QVERIFY(::symlink("photo.jpg", (dir / name).c_str()) == 0);
        } else if (kind == QLatin1String("pipe")) {
            QVERIFY(::mkfifo((dir / name).c_str(), 0600) == 0);
        }
        PosixFileServices files;
        const auto facts = files.factsIn(dir.path());
        QCOMPARE(shown(facts->taken(name)), expected);
    }

    void dateTakenIsReadOnceAndKept()
    {
        TestDir dir;
        writePhoto(dir / "a.jpg", {"2021:03:04 05:06:07", ""});
        dir.write("b.txt", "no photo");
        PosixFileServices files;
        const auto facts = files.factsIn(dir.path());
        QCOMPARE(shown(facts->taken("a.jpg")), QStringLiteral("2021-03-04 05:06:07"));
        QCOMPARE(shown(facts->taken("b.txt")), QStringLiteral("none"));

        // The run and its plan name each file by one set of facts, whatever happens to the
        // files meanwhile.
        writePhoto(dir / "a.jpg", {"1999:01:01 00:00:00", ""});
        writePhoto(dir / "b.txt", {"1999:01:01 00:00:00", ""});
        QCOMPARE(shown(facts->taken("a.jpg")), QStringLiteral("2021-03-04 05:06:07"));
        QCOMPARE(shown(facts->taken("b.txt")), QStringLiteral("none"));
        QCOMPARE(shown(files.factsIn(dir.path())->taken("b.txt")),
                 QStringLiteral("1999-01-01 00:00:00"));
    }

    void exifDateTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("2024:05:01 12:34:56")
                               << QStringLiteral("2024-05-01 12:34:56");
        QTest::newRow("trailing NUL")
            << QByteArray("2024:05:01 12:34:56\0", 20) << QStringLiteral("2024-05-01 12:34:56");
        QTest::newRow("trailing blank")
            << QByteArray("2024:05:01 12:34:56 ") << QStringLiteral("2024-05-01 12:34:56");
        QTest::newRow("more text after it")
            << QByteArray("2024:05:01 12:34:56+02:00") << QStringLiteral("none");
        QTest::newRow("dashes") << QByteArray("2024-05-01 12:34:56") << QStringLiteral("none");
        QTest::newRow("cut short") << QByteArray("2024:05:01 12:34") << QStringLiteral("none");
        QTest::newRow("sign in a number")
            << QByteArray("2024:+5:01 12:34:56") << QStringLiteral("none");
        QTest::newRow("minute 60") << QByteArray("2024:05:01 12:60:56") << QStringLiteral("none");
        QTest::newRow("second 60") << QByteArray("2024:05:01 12:34:60") << QStringLiteral("none");
        QTest::newRow("day 0") << QByteArray("2024:05:00 12:34:56") << QStringLiteral("none");
        QTest::newRow("April 31st") << QByteArray("2024:04:31 12:34:56") << QStringLiteral("none");
        QTest::newRow("year 1900 had no February 29th")
            << QByteArray("1900:02:29 00:00:00") << QStringLiteral("none");
        QTest::newRow("year 2000 had one")
            << QByteArray("2000:02:29 00:00:00") << QStringLiteral("2000-02-29 00:00:00");
    }
    void exifDateTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(shown(parseExifDate(std::string_view(text.constData(), text.size()))), expected);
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

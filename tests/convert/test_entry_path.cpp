// A run's file as a folder and a name: the whole path it makes, and how a whole path splits.
#include <filesystem>

#include <QTest>

#include "convert/entry_path.h"

using namespace varnholt;

namespace {

// Turns the bytes of a std::string, read as UTF-8, into the QString type of the test columns, so
// that QCOMPARE gets two values of one type and can print both when they differ.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

class TestEntryPath : public QObject {
    Q_OBJECT

private slots:
    // The folder column is what directory() must return, which differs from the directory given
    // when that one ends in separators.
    void aFolderAndANameMakeOnePath_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // The root must keep its one separator, since an empty folder stands for no folder, and
        // joining must not add a second one: "/" and "x.txt" give "/x.txt", not "//x.txt".
        QTest::newRow("root") << "/"
                              << "x.txt"
                              << "/"
                              << "/x.txt";
        QTest::newRow("plain folder") << "/srv/a"
                                      << "x.txt"
                                      << "/srv/a"
                                      << "/srv/a/x.txt";
        // Both separators at the end go, so "/srv/a//" is held as "/srv/a", and joining then puts
        // in a single one.
        QTest::newRow("trailing separators") << "/srv/a//"
                                             << "x.txt"
                                             << "/srv/a"
                                             << "/srv/a/x.txt";
        QTest::newRow("relative folder") << "run/"
                                         << "x.txt"
                                         << "run"
                                         << "run/x.txt";
        // The blanks at both ends belong to the name and must not be trimmed, and the two dots
        // inside it are no step to a parent folder.
        QTest::newRow("name with blanks and dots") << "/m"
                                                   << " a..b "
                                                   << "/m"
                                                   << "/m/ a..b ";
        QTest::newRow("hidden name") << "/m"
                                     << ".profile"
                                     << "/m"
                                     << "/m/.profile";
        // Without a folder the path is the bare name. A separator put in here would turn a
        // relative path into "/x.txt" in the root.
        QTest::newRow("no folder") << ""
                                   << "x.txt"
                                   << ""
                                   << "x.txt";
    }
    void aFolderAndANameMakeOnePath()
    {
        QFETCH(QString, directory);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        const std::filesystem::path expectedPath(expected.toStdString());

        const EntryPath made(directory.toStdString(), name.toStdString());
        QCOMPARE(text(made.directory()), folder);
        QCOMPARE(text(made.name()), name);
        QCOMPARE(made.path(), expectedPath);
        // Comparing two path objects goes element by element and takes "/srv/a//x.txt" and
        // "/srv/a/x.txt" as equal. The native text is compared too, so that a doubled separator
        // shows.
        QCOMPARE(made.path().native(), expectedPath.native());

        // Another file's path of the same folder, renamed, and one built from a name.
        EntryPath other = made.withName("other name.dat");
        QCOMPARE(text(other.path().filename().native()), QStringLiteral("other name.dat"));
        // setName changes the object in place, and the result must equal the path the constructor
        // made from the same folder and name.
        other.setName(name.toStdString());
        QCOMPARE(other.path().native(), expectedPath.native());
        QCOMPARE(text(other.directory()), folder);
        QVERIFY(!other.empty());
    }

    void aWholePathSplitsAtItsLastSeparator_data()
    {
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("absolute") << "/srv/a/x.txt"
                                  << "/srv/a"
                                  << "x.txt";
        QTest::newRow("in the root") << "/x.txt"
                                     << "/"
                                     << "x.txt";
        // The folder loses both separators before the name, while the whole path must still give
        // them back.
        QTest::newRow("doubled separator") << "/srv/a//x.txt"
                                           << "/srv/a"
                                           << "x.txt";
        QTest::newRow("relative") << "run/x.txt"
                                  << "run"
                                  << "x.txt";
        QTest::newRow("a name alone") << "x.txt"
                                      << ""
                                      << "x.txt";
        // A path that ends in a separator has no name, and its folder is reported as empty as
        // well. The path itself is kept, so empty() has to be false here although both parts are
        // empty.
        QTest::newRow("a folder's path") << "/srv/a/"
                                         << ""
                                         << "";
        // The split does not resolve dots: ".." is taken as the name, and the folder stays
        // "/srv/a".
        QTest::newRow("dot names") << "/srv/a/.."
                                   << "/srv/a"
                                   << "..";
    }
    void aWholePathSplitsAtItsLastSeparator()
    {
        QFETCH(QString, whole);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const std::filesystem::path given(whole.toStdString());

        const EntryPath split(given);
        QCOMPARE(text(split.directory()), folder);
        QCOMPARE(text(split.name()), name);
        // Shown exactly as it was given, doubled separators and all.
        QCOMPARE(split.path().native(), given.native());
        QVERIFY(!split.empty());
    }

    // A default object and one made from an empty path must agree, so callers can test either with
    // empty().
    void nothingGivenIsEmpty()
    {
        QVERIFY(EntryPath().empty());
        QVERIFY(EntryPath(std::filesystem::path()).empty());
        QVERIFY(EntryPath().path().empty());
    }
};

QTEST_APPLESS_MAIN(TestEntryPath)
#include "test_entry_path.moc"

// Where the help pages are found, what address a typed text becomes, and when the web
// engine is not even started because it would refuse to run.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "help/help_windows.h"
#include "help/view/web_engine_page_view.h"

using namespace varnholt;

// Checks the functions that decide where help comes from: the directory of the pages, the address
// made from typed text, and whether the web engine may start. Each takes its inputs as plain
// values or finds them itself, so no window or engine is created. The directory tests work on
// temporary folders and on the running program's own location, while the other two are tables of
// input and expected result.
class TestHelpLocations : public QObject {
    Q_OBJECT

private slots:
    void programDirectoryIsTheExecutablesWhenThePagesLieThere()
    {
        QTemporaryDir executable;
        QTemporaryDir installed;
        QVERIFY(executable.isValid() && installed.isValid());
        // With the page in neither folder the installed path wins, so it is the fallback and is
        // not itself checked for pages.
        QCOMPARE(programDirectoryFor(executable.path(), installed.path()), installed.path());

        QFile page(executable.filePath(QStringLiteral("fixed_length_prefix.htm")));
        // Opening for writing creates an empty file, and that is enough: the choice rests on the
        // page being there, not on what is in it.
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QCOMPARE(programDirectoryFor(executable.path(), installed.path()), executable.path());
    }

    void installedProgramLooksInShareVarnholt()
    {
        const QString directory = programDirectory();
        // Passes for a test run next to the pages as well as for one without them; in the second
        // case the directory has to be the shared one.
        QVERIFY2(QFile::exists(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/fixed_length_prefix.htm")) ||
                     directory.endsWith(QStringLiteral("/share/varnholt")),
                 qPrintable(directory));
        QCOMPARE(helpHomeAddress(), directory + QStringLiteral("/index.htm"));
    }

    void typedTextBecomesAnAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("address");
        // Nothing typed gives an empty URL, not the current directory or a bare scheme.
        QTest::newRow("empty") << QString() << QUrl();
        QTest::newRow("local path") << QStringLiteral("/usr/share/varnholt/index.htm")
                                    << QUrl(QStringLiteral("file:///usr/share/varnholt/index.htm"));
        // A program directory joined with a separator can yield two slashes; they must stay in the
        // path as they are.
        QTest::newRow("doubled separator before the page")
            << QStringLiteral("/opt/varnholt//techsupport.htm")
            << QUrl::fromLocalFile(QStringLiteral("/opt/varnholt//techsupport.htm"));
        // The hash has to become %23 and the blank %20. Left bare, the hash would start a
        // fragment, and the path would end at the folder instead of naming #1.htm.
        QTest::newRow("path with a blank and a hash")
            << QStringLiteral("/tmp/my help/#1.htm")
            << QUrl(QStringLiteral("file:///tmp/my%20help/%231.htm"));
        QTest::newRow("web address") << QStringLiteral("https://www.debian.org/")
                                     << QUrl(QStringLiteral("https://www.debian.org/"));
        // Text with neither a scheme nor a leading slash is taken as a host and gets http.
        QTest::newRow("bare host")
            << QStringLiteral("example.org") << QUrl(QStringLiteral("http://example.org"));
        QTest::newRow("file url") << QStringLiteral("file:///tmp/a.htm")
                                  << QUrl(QStringLiteral("file:///tmp/a.htm"));
    }
    void typedTextBecomesAnAddress()
    {
        QFETCH(QString, text);
        QFETCH(QUrl, address);
        QCOMPARE(pageAddress(text), address);
    }

    // A start is refused only for root with the sandbox still on. Any one of three things lifts
    // that: the disabling setting, the --no-sandbox argument, or the same switch among the
    // engine's flags.
    void engineIsNotStartedAsRootWithItsSandboxOn_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("sandboxDisabled");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("refused");
        const QStringList plain{QStringLiteral("varnholt")};
        QTest::newRow("ordinary user") << false << false << plain << QByteArray() << false;
        QTest::newRow("root") << true << false << plain << QByteArray() << true;
        QTest::newRow("root, sandbox disabled") << true << true << plain << QByteArray() << false;
        QTest::newRow("root, --no-sandbox argument")
            << true << false
            << QStringList{QStringLiteral("varnholt"), QStringLiteral("--no-sandbox")}
            << QByteArray() << false;
        // The switch comes second in the flags, so looking only at the beginning of the string
        // would miss it.
        QTest::newRow("root, --no-sandbox among the engine's flags")
            << true << false << plain << QByteArray("--disable-gpu --no-sandbox") << false;
        QTest::newRow("root, other engine flags")
            << true << false << plain << QByteArray("--disable-gpu") << true;
    }
    void engineIsNotStartedAsRootWithItsSandboxOn()
    {
        QFETCH(bool, root);
        QFETCH(bool, sandboxDisabled);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, flags);
        QFETCH(bool, refused);
        const QString problem = webEngineStartProblem(root, sandboxDisabled, arguments, flags);
        // An empty text means that the engine may start, so being refused is the same as having
        // something to say.
        QCOMPARE(!problem.isEmpty(), refused);
        if (refused) {
            QVERIFY(problem.contains(QStringLiteral("root")));
            // The message has to name the way out as well as the cause.
            QVERIFY(problem.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")));
        }
    }
};

// Needs an application object for applicationDirPath() but no display.
QTEST_GUILESS_MAIN(TestHelpLocations)
#include "test_help_locations.moc"

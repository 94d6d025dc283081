// Where the help view module is looked for, and what the browser window shows when it
// cannot be loaded: a message in the page area that names the file and the reason, never a
// blank window or a crash.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "help/frm_browser.h"
#include "help/message_page_view.h"
#include "help/page_view_module.h"

using namespace varnholt;

namespace {

// Both addresses are only handed to makePageView. No test here loads either page; home is later
// looked for in the message after the Home action.
const QString home = QStringLiteral("/opt/varnholt/index.htm");
const QString search = QStringLiteral("https://duckduckgo.com/");

// Creates or replaces the file and checks the byte count, so a short write is reported as a
// failure here.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

} // namespace

class TestPageViewModule : public QObject {
    Q_OBJECT

private slots:
    // The two folders stand for the program's own folder and the installed one. With both empty
    // the installed path comes back, although no file exists there; a file beside the executable
    // then takes precedence.
    void moduleIsTheOneBesideTheExecutableWhenItLiesThere()
    {
        QTemporaryDir executable;
        QTemporaryDir installed;
        QVERIFY(executable.isValid() && installed.isValid());
        const QString fromInstalled = pageViewModulePathFor(executable.path(), installed.path());
        // The file name is taken from the answer, so this test need not repeat it and follows a
        // rename of the module.
        const QString name = QFileInfo(fromInstalled).fileName();
        QVERIFY(name.endsWith(QStringLiteral(".so")));
        QCOMPARE(fromInstalled, installed.filePath(name));

        // The contents are no library, so the choice may rest only on the file being there, not on
        // whether it loads.
        writeFile(executable.filePath(name), "module");
        QCOMPARE(pageViewModulePathFor(executable.path(), installed.path()),
                 executable.filePath(name));
    }

    // Never a name for the loader to search for, nor the current directory.
    void programsModuleIsAnAbsolutePathBelowItsOwnFolders()
    {
        const QString path = pageViewModulePath();
        QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
        // cleanPath resolves the ".." in the text: for an executable in /x/build/tests this gives
        // /x/build.
        const QString executableParent =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        // The added slash keeps a sibling such as /x/build2 from passing as a folder below
        // /x/build.
        QVERIFY2(path.startsWith(executableParent + QLatin1Char('/')), qPrintable(path));
        QVERIFY2(path.endsWith(QStringLiteral("/varnholt/") + QFileInfo(path).fileName()),
                 qPrintable(path));
    }

    void moduleThatCannotBeLoadedIsExplained_data()
    {
        // Each row names a file, what to write into it and a part of the expected reason. Empty
        // contents mean that no file is written.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("varnholt_help_view.so") << QByteArray()
                                 << QStringLiteral("not found");
        // This file exists, so the failure has to come from loading it and not from looking for
        // it.
        QTest::newRow("not a library")
            << QStringLiteral("varnholt_help_view.so") << QByteArray("#!/bin/sh\necho\n")
            << QStringLiteral("not a valid ELF object");
        // A real Qt plugin, given by absolute path and used where it lies. It gets past the checks
        // for existence and file format, so only the check of what the plugin is can refuse it.
        QTest::newRow("another kind of plugin")
            << QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                   QStringLiteral("/platforms/libqminimal.so")
            << QByteArray() << QStringLiteral("it is not Varnholt's help view");
    }
    void moduleThatCannotBeLoadedIsExplained()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = file;
        // Relative names are placed in the temporary folder, because makePageView refuses relative
        // paths before it tries to load them.
        if (!QDir::isAbsolutePath(file)) {
            path = dir.filePath(file);
            if (!contents.isEmpty())
                writeFile(path, contents);
        } else if (!QFile::exists(path)) {
            QSKIP("Qt's minimal platform plugin is not installed");
        }
        PageViewModule module(path);
        // Constructing the module reports nothing; the problem is set only once makePageView has
        // tried the file.
        QVERIFY(module.problem().isEmpty());

        // A failed load still returns a view, which the caller owns here. It is declared after the
        // module and so is destroyed before it.
        QScopedPointer<PageView> view(module.makePageView(home, search));

        auto* message = qobject_cast<MessagePageView*>(view.data());
        QVERIFY(message != nullptr);
        QVERIFY2(message->message().startsWith(
                     QStringLiteral("The help pages cannot be shown: the part of Varnholt that "
                                    "shows them cannot be loaded from ") +
                     path + QStringLiteral(".\n\n")),
                 qPrintable(message->message()));
        // Only part of the reason is compared, and without regard to case, so the text around it
        // may differ.
        QVERIFY2(message->message().contains(reason, Qt::CaseInsensitive),
                 qPrintable(message->message()));
        // The module keeps the same text that the view shows, so either can be asked for the
        // reason.
        QCOMPARE(module.problem(), message->message());
        QVERIFY(!message->busy());
    }

    // The reason must be the form of the path, not "not found": a bare name is refused before
    // anyone looks for the file.
    void relativePathIsNotLoaded()
    {
        PageViewModule module(QStringLiteral("varnholt_help_view.so"));
        QScopedPointer<PageView> view(module.makePageView(home, search));
        QVERIFY(qobject_cast<MessagePageView*>(view.data()) != nullptr);
        QVERIFY2(module.problem().contains(QStringLiteral("not an absolute path")),
                 qPrintable(module.problem()));
    }

    // The browser window over a module that will not load: the page area says why and
    // which page was asked for, the caption says no pages are available, and the toolbar
    // still works on the message.
    void browserWithoutItsModuleShowsWhy()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PageViewModule module(dir.filePath(QStringLiteral("varnholt_help_view.so")));
        // A plain pointer this time, since the view is passed to the window and the test deletes
        // only the window.
        auto* view = qobject_cast<MessagePageView*>(module.makePageView(home, search));
        QVERIFY(view != nullptr);
        // QPointer turns null if the window is destroyed earlier, which keeps the delete at the
        // end harmless.
        QPointer<FrmBrowser> browser = new FrmBrowser(view);
        const QString page = QStringLiteral("/opt/varnholt/techsupport.htm");

        browser->formLoad(page);

        // The message is built from two parts: the module's problem first and the requested page
        // last. Only the last part changes with navigation.
        QVERIFY(view->message().startsWith(module.problem()));
        QVERIFY(view->message().endsWith(QStringLiteral("The page asked for: ") + page));
        QVERIFY(view->findChild<QLabel*>(QStringLiteral("pageViewMessage"))->isVisible());
        QCOMPARE(browser->windowTitle(), QStringLiteral("Help pages not available"));

        // The action is found by its object name and triggered directly, so no mouse position is
        // involved.
        browser->findChild<QToolBar*>(QStringLiteral("tbToolBar"))
            ->findChild<QAction*>(QStringLiteral("Home"))
            ->trigger();
        QVERIFY(view->message().endsWith(QStringLiteral("The page asked for: ") + home));
        QCOMPARE(browser->windowTitle(), QStringLiteral("Help pages not available"));
        delete browser;
    }
};

// Supplies main with a QApplication, which the widgets made in these tests need.
QTEST_MAIN(TestPageViewModule)
#include "test_page_view_module.moc"

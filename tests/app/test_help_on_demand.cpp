// The web engine is loaded when help is first opened, not when the program starts: the real
// main window is shown and the process's mapped files are read, before and after help is
// opened from the Help menu. This program links only what the program links and sits beside
// the help view module and the pages in the build tree, as the program does, so it loads
// the module as the program does.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/window_fixture.h"
#include "help/frm_about.h"
#include "help/frm_browser.h"
#include "help/page_view.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

constexpr int loadTimeout = 20000;

// The files of Qt WebEngine's libraries that this process has mapped.
QStringList mappedWebEngineLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read /proc/self/maps");
    QStringList found;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString file = QString::fromLocal8Bit(line.mid(slash));
        if (file.contains(QStringLiteral("/libQt6WebEngine")) && !found.contains(file))
            found << file;
    }
    return found;
}

bool mapsQtWidgets()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt6Widgets.so");
}

QAction* helpItem(const WindowControls& ui, const char* name)
{
    for (QAction* item : ui.mnuHelp->actions()) {
        if (item->objectName() == QLatin1String(name))
            return item;
    }
    qFatal("the Help menu has no %s", name);
    return nullptr;
}

template <typename Window> Window* openWindow(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return qobject_cast<Window*>(window);
    }
    return nullptr;
}

} // namespace

class HelpOnDemandTest : public QObject {
    Q_OBJECT

private slots:
    // The reading of the mapped files is what the other checks stand on.
    void mappedFilesAreRead() { QVERIFY(mapsQtWidgets()); }

    void webEngineIsLoadedWhenHelpIsFirstOpened()
    {
        TestDir dir;
        WindowFixture fixture(dir.path());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QCOMPARE(mappedWebEngineLibraries(), QStringList());

        // The About box shows no web page.
        helpItem(fixture.ui, "mnuHelpAbout")->trigger();
        QVERIFY(openWindow<FrmAbout>("frmAbout") != nullptr);
        QCOMPARE(mappedWebEngineLibraries(), QStringList());

        helpItem(fixture.ui, "mnuHelpTech")->trigger();
        const QStringList loaded = mappedWebEngineLibraries();
        QVERIFY2(loaded.filter(QStringLiteral("/libQt6WebEngineCore")).size() == 1,
                 qPrintable(loaded.join(QLatin1Char(' '))));
        FrmBrowser* browser = openWindow<FrmBrowser>("frmBrowser");
        QVERIFY(browser != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Tech Support"), loadTimeout);
        QVERIFY(!browser->findChild<PageView*>(QStringLiteral("brwWebBrowser"))->busy());

        // Exit closes both windows; the web engine goes before the application object.
        fixture.prompter.expect("Are you sure you want to exit the program?",
                                MessageStyle::Question, "Exit?", Answer::Yes);
        fixture.ui.cmdExit->click();
        QVERIFY(fixture.prompter.satisfied());
        QCOMPARE(fixture.ender.calls, 1);
        QVERIFY(openWindow<FrmBrowser>("frmBrowser") == nullptr);
    }
};

int main(int argc, char** argv)
{
    // As the program's main: the web engine needs a shared OpenGL context set up before the
    // application exists, and as root it runs only with its sandbox switched off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HelpOnDemandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_help_on_demand.moc"

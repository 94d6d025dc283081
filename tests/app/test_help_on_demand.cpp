// The web engine, and the OpenGL driver it draws with, are loaded when help is first opened,
// not when the program starts: the real main window is shown and the process's mapped files
// are read, before and after help is opened from the Help menu. This program links only what the
// program links and sits beside the help view module and the pages in the build tree, as the
// program does, so it loads the module as the program does.
#include <algorithm>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>

#include "app/window_fixture.h"
#include "help/frm_about.h"
#include "help/frm_browser.h"
#include "help/page_view.h"
#include "help/shared_gl_context.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

constexpr int loadTimeout = 20000;

// The files this process has mapped whose paths hold one of the parts.
QStringList mappedFiles(const QStringList& parts)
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
        const bool wanted = std::any_of(parts.begin(), parts.end(),
                                        [&](const QString& part) { return file.contains(part); });
        if (wanted && !found.contains(file))
            found << file;
    }
    return found;
}

QStringList mappedWebEngineLibraries()
{
    return mappedFiles({QStringLiteral("/libQt6WebEngine")});
}

// The system's OpenGL driver: Mesa's drivers (a software one among them, with the LLVM
// library it compiles with) and the vendors' libraries.
QStringList mappedOpenGLDrivers()
{
    return mappedFiles(
        {QStringLiteral("/dri/"), QStringLiteral("/libLLVM"), QStringLiteral("/libnvidia-glcore")});
}

// On X11 the system's OpenGL is there, so the shared context can be made; the offscreen
// platform offers none.
bool platformHasOpenGL()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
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
        QCOMPARE(mappedOpenGLDrivers(), QStringList());
        QVERIFY(QOpenGLContext::globalShareContext() != nullptr);
        QVERIFY(!QOpenGLContext::globalShareContext()->isValid());

        // The About box shows no web page.
        helpItem(fixture.ui, "mnuHelpAbout")->trigger();
        QVERIFY(openWindow<FrmAbout>("frmAbout") != nullptr);
        QCOMPARE(mappedWebEngineLibraries(), QStringList());
        QCOMPARE(mappedOpenGLDrivers(), QStringList());

        helpItem(fixture.ui, "mnuHelpTech")->trigger();
        const QStringList loaded = mappedWebEngineLibraries();
        QVERIFY2(loaded.filter(QStringLiteral("/libQt6WebEngineCore")).size() == 1,
                 qPrintable(loaded.join(QLatin1Char(' '))));
        // The web engine shares its pictures through the context made now.
        if (platformHasOpenGL()) {
            QVERIFY(QOpenGLContext::globalShareContext()->isValid());
            QVERIFY(!mappedOpenGLDrivers().isEmpty());
        }
        FrmBrowser* browser = openWindow<FrmBrowser>("frmBrowser");
        QVERIFY(browser != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Tech Support"), loadTimeout);
        QVERIFY(!browser->findChild<PageView*>(QStringLiteral("brwWebBrowser"))->busy());

        // An item that is no mode's leads to its page in the same browser.
        helpItem(fixture.ui, "mnuHelpSteps")->trigger();
        QCOMPARE(openWindow<FrmBrowser>("frmBrowser"), browser);
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Steps and presets"), loadTimeout);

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
    deferSharedOpenGLContext();
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HelpOnDemandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_help_on_demand.moc"

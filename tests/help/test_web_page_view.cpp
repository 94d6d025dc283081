// The real page view: Qt WebEngine loads the shipped help pages and the browser window's
// caption follows their titles; e-mail links reach the mail program; and where the engine
// cannot show pages, the page area says why.
#include <unistd.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>
#include <QtTest>

#include "help/frm_browser.h"
#include "help/help_windows.h"
#include "help/view/web_engine_page_view.h"

using namespace varnholt;

namespace {

// In milliseconds, the longest that one wait may take. The waiting macros go on as soon as their
// condition holds, so a high limit costs time only when a test fails.
constexpr int loadTimeout = 20000;

QString pagesDirectory()
{
    // Read at each call; the result is empty if the variable is not set.
    return qEnvironmentVariable("VARNHOLT_HELP_PAGES");
}

// Finds the button by the key stored in its action's data, so a real mouse click can be sent to
// it. Returns null if no action has the key, or if the action's widget is not a QToolButton.
QToolButton* toolButton(QWidget* window, const QString& key)
{
    auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("tbToolBar"));
    const QList<QAction*> actions = toolbar->actions();
    for (QAction* action : actions) {
        if (action->data().toString() == key) {
            return qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
        }
    }
    return nullptr;
}

} // namespace

// Receives the addresses that would go to the user's mail program.
class MailProgram : public QObject {
    Q_OBJECT

public:
    // Addresses in order of arrival, so the count also shows whether one click opened more than
    // one.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, "open", through the meta-object system. It must
    // therefore stay a slot and keep its single QUrl parameter.
    void open(const QUrl& url) { opened << url; }
};

// Runs the browser window over the real engine. Pages load in the background, so a test starts a
// navigation and then waits for the caption before it goes on. Some tests use the shared
// m_windows; those that need the view itself, or other arguments for it, build their own window
// and delete it.
class TestWebPageView : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; a failure here stops them all, so a missing setting or an engine
    // that cannot start gives one clear message instead of a series of timeouts.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariable("VARNHOLT_SOURCE_DIR").isEmpty(),
                 "VARNHOLT_SOURCE_DIR is not set: run the test through ctest");
        QVERIFY(webEngineStartProblem().isEmpty());
    }

    // Qt Test calls this after each test, also after one that failed half way. The next test then
    // starts without open windows and without a mail handler whose receiver was a local object of
    // the last test.
    void cleanup()
    {
        m_windows.closeAll();
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }

    // The program's directory followed by "/" and the page: a directory that already ends
    // in "/" gives "//", which must still load.
    void helpPageTitleBecomesTheCaption()
    {
        m_windows.showPage(pagesDirectory() + QStringLiteral("//fixed_length_prefix.htm"));
        FrmBrowser* browser = m_windows.browser();
        QVERIFY(browser != nullptr);

        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Fixed length prefix"),
                                  loadTimeout);
        // The page view is found by its object name inside the window. Once the title has arrived,
        // busy must already be false, without a further wait.
        QVERIFY(!browser->findChild<PageView*>(QStringLiteral("brwWebBrowser"))->busy());
    }

    // Each step waits for the title before the next one starts, so that both pages are in the
    // history before Back is pressed. The same browser pointer is used throughout: the second
    // showPage has to reuse the window.
    void backAndForwardMoveThroughTheVisitedPages()
    {
        m_windows.showPage(pagesDirectory() + QStringLiteral("/character_fill_addition.htm"));
        FrmBrowser* browser = m_windows.browser();
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Character fill addition"),
                                  loadTimeout);
        m_windows.showPage(pagesDirectory() + QStringLiteral("/Sequential_Numbering.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Sequential Numbering"),
                                  loadTimeout);

        QTest::mouseClick(toolButton(browser, QStringLiteral("Back")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Character fill addition"),
                                  loadTimeout);

        QTest::mouseClick(toolButton(browser, QStringLiteral("Forward")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Sequential Numbering"),
                                  loadTimeout);
    }

    void homeShowsTheContentsPage()
    {
        // Built directly so that the home address is known to be the index page of the tested
        // folder, whatever helpHomeAddress returns.
        auto* view = new WebEnginePageView(pagesDirectory() + QStringLiteral("/index.htm"),
                                           QStringLiteral("https://duckduckgo.com/"), QString());
        QPointer<FrmBrowser> browser = new FrmBrowser(view);
        // Starts on a different page, so the later caption "Contents" can come only from the Home
        // button.
        browser->formLoad(pagesDirectory() + QStringLiteral("/techsupport.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Tech Support"), loadTimeout);

        QTest::mouseClick(toolButton(browser, QStringLiteral("Home")), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Contents"), loadTimeout);
        delete browser;
    }

    void missingPageEndsTheBusyCaption()
    {
        m_windows.showPage(pagesDirectory() + QStringLiteral("/no_such_page.htm"));
        FrmBrowser* browser = m_windows.browser();
        // Checked before the event loop runs again, so showPage itself must set this caption and
        // not leave it to a signal from the engine.
        QCOMPARE(browser->windowTitle(), QStringLiteral("Working..."));
        // Only the end of the busy state is required here; the caption that follows a failed load
        // is left open.
        QTRY_VERIFY_WITH_TIMEOUT(browser->windowTitle() != QStringLiteral("Working..."),
                                 loadTimeout);
        QVERIFY(!browser->findChild<PageView*>(QStringLiteral("brwWebBrowser"))->busy());
    }

    // A script address typed into the address box runs in the page and loads none: the
    // view never reports a load, and the caption must still leave "Working...".
    void navigationThatNeverStartsEndsTheBusyCaption()
    {
        m_windows.showPage(pagesDirectory() + QStringLiteral("/index.htm"));
        FrmBrowser* browser = m_windows.browser();
        // The first load must be over, or its own end could clear "Working..." and hide the case
        // tested below.
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Contents"), loadTimeout);

        auto* address = browser->findChild<QComboBox*>(QStringLiteral("cboAddress"));
        address->setEditText(QStringLiteral("javascript:void(0)"));
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(browser->windowTitle(), QStringLiteral("Working..."));

        // With no new title to show, the caption goes back to that of the page still displayed.
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Contents"), loadTimeout);
        QVERIFY(!browser->findChild<PageView*>(QStringLiteral("brwWebBrowser"))->busy());
    }

    void supportFormComposesAnEmailToSupport()
    {
        MailProgram mail;
        // Set before the click, so that the address reaches this object and no real mail program
        // is started.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
        auto* view = new WebEnginePageView(QString(), QString(), QString());
        QPointer<FrmBrowser> browser = new FrmBrowser(view);
        browser->formLoad(pagesDirectory() + QStringLiteral("/techsupport.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Tech Support"), loadTimeout);

        // The mail program is only started on a real click: the engine refuses to open
        // other programs from a script alone.
        QPoint button;
        // Kept apart from the point, so the wait also ends when the script gives no usable result.
        bool placed = false;
        // The script fills in the form, scrolls the button into view and returns its centre: a box
        // with left 100 and width 60 gives x = 130. Scrolling must come before measuring, because
        // the rectangle is relative to the visible area. The "&" in the subject and the line break
        // in the message are there to test the encoding of the address.
        view->webView()->page()->runJavaScript(
            QStringLiteral(
                "document.getElementById('name').value = 'Ann Example';"
                "document.getElementById('email').value = 'ann@example.org';"
                "document.getElementById('subject').value = 'Varnholt: numbering & order';"
                "document.getElementById('message').value = 'Line one\\nLine two';"
                "var send = document.getElementById('send');"
                "send.scrollIntoView();"
                "var box = send.getBoundingClientRect();"
                "[Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];"),
            [&](const QVariant& result) {
                const QVariantList point = result.toList();
                // A failed script gives no list of two numbers, and the point then stays at its
                // default.
                if (point.size() == 2) {
                    button = QPoint(point[0].toInt(), point[1].toInt());
                }
                placed = true;
            });
        // runJavaScript returns at once and delivers the result later. The lambda writes to local
        // variables by reference, so the test must wait here before it reads the point.
        QTRY_VERIFY_WITH_TIMEOUT(placed, loadTimeout);
        // QWebEngineView passes input to an inner widget, its focus proxy. A click sent to the
        // outer view would not reach the page.
        QWidget* surface = view->webView()->focusProxy();
        QVERIFY(surface != nullptr);
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, button);

        QTRY_COMPARE_WITH_TIMEOUT(mail.opened.size(), 1, loadTimeout);
        const QUrl sent = mail.opened.first();
        QCOMPARE(sent.scheme(), QStringLiteral("mailto"));
        QCOMPARE(sent.path(), QStringLiteral("support@orsendi.example"));
        const QUrlQuery query(sent);
        // Decoding is done per value, after the query is split. An "&" left unencoded by the page
        // would have ended the subject at "Varnholt: numbering ".
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Varnholt: numbering & order"));
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        // The typed message comes first and its line break must survive; the sender's name and
        // address may stand anywhere in the body.
        QVERIFY2(body.startsWith(QStringLiteral("Line one\nLine two")), qPrintable(body));
        QVERIFY2(body.contains(QStringLiteral("Ann Example <ann@example.org>")), qPrintable(body));
        // The page stays where it was.
        QCOMPARE(browser->windowTitle(), QStringLiteral("Varnholt Help - Tech Support"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        delete browser;
    }

    void crashedRenderProcessIsExplainedInThePageArea()
    {
        auto* view = new WebEnginePageView(QString(), QString(), QString());
        QPointer<FrmBrowser> browser = new FrmBrowser(view);
        browser->formLoad(pagesDirectory() + QStringLiteral("/index.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(),
                                  QStringLiteral("Varnholt Help - Contents"), loadTimeout);
        // Connected before the crash is set off, so the signal cannot be missed.
        QSignalSpy terminated(view->webView()->page(), &QWebEnginePage::renderProcessTerminated);

        // A built-in Chromium address that makes the render process crash. It is set on the web
        // view directly, so the browser window's own navigation plays no part.
        view->webView()->setUrl(QUrl(QStringLiteral("chrome://crash")));

        QTRY_COMPARE_WITH_TIMEOUT(terminated.size(), 1, loadTimeout);
        QVERIFY2(view->message().contains(QStringLiteral("crashed")), qPrintable(view->message()));
        // Checks that the label is really on screen, not only that the text has been stored.
        QVERIFY(view->findChild<QLabel*>(QStringLiteral("pageViewMessage"))->isVisible());
        QVERIFY(!view->busy());

        // Refresh brings the pages back.
        QTest::mouseClick(toolButton(browser, QStringLiteral("Refresh")), Qt::LeftButton);
        // Checked straight after the click: Refresh must clear the message at once, before any
        // page has loaded.
        QVERIFY(view->message().isEmpty());
        delete browser;
    }

    void engineThatCannotStartIsExplainedInThePageArea()
    {
        // This overload takes the conditions as arguments, so a start problem can be produced on a
        // machine where the engine works.
        const QString problem = webEngineStartProblem(true, false, {}, {});
        auto* view = new WebEnginePageView(QString(), QString(), problem);
        QPointer<FrmBrowser> browser = new FrmBrowser(view);
        const QString page = pagesDirectory() + QStringLiteral("/index.htm");

        browser->formLoad(page);

        // With a start problem given, the view must not create a web view at all, neither for its
        // accessor nor hidden among its children.
        QVERIFY(view->webView() == nullptr);
        QVERIFY(view->findChildren<QWebEngineView*>().isEmpty());
        // The problem comes first and the requested page last, the same order as in the message
        // view used when the module cannot be loaded.
        QVERIFY(view->message().startsWith(problem));
        QVERIFY(view->message().endsWith(page));
        QTRY_COMPARE(browser->windowTitle(), QStringLiteral("Help pages not available"));
        delete browser;
    }

private:
    // The page view made here, not loaded from the help view module, which lies beside
    // the program rather than beside this test.
    HelpWindows m_windows{[] {
        // HelpWindows gets this function instead of a finished view, so the addresses and the
        // start problem are worked out when it is called, not when the test object is built.
        return new WebEnginePageView(helpHomeAddress(), helpSearchAddress(),
                                     webEngineStartProblem());
    }};
};

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own libraries free some objects with a size that AddressSanitizer takes
// for a mismatch; that check is for the program's code, which the other tests cover.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    // The AddressSanitizer runtime looks this function up by name as the program starts, hence the
    // C linkage and the attribute that keeps a function nobody calls here.
    return "new_delete_type_mismatch=0";
}
#endif

// Written out in place of QTEST_MAIN, because the attribute and the environment variables must be
// set before QApplication is constructed.
int main(int argc, char** argv)
{
    // The web engine needs a shared OpenGL context set up before the application exists,
    // and as root it runs only with its sandbox switched off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already in the environment is kept, so whoever runs the test can choose otherwise;
    // the same holds for the platform below.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // Lets the test run without a display, for example on a build server.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Declared after the application and so destroyed before it, as the windows it holds need a
    // living QApplication.
    TestWebPageView test;
    // Returns the number of failed tests as the exit code, so zero means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_page_view.moc"

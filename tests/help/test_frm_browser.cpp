// The help browser's own logic over a fake page view: opening steps, busy caption and
// its timer, toolbar keys, address box, layout, and the one window that HelpWindows keeps.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "help/frm_browser.h"
#include "help/help_windows.h"
#include "help/page_view.h"

using namespace varnholt;

namespace {

// Records every operation; busy state and page name are set by the test.
class FakePageView : public PageView {
public:
    // Operations in the order they arrived, with the address appended for navigate. Tests compare
    // the whole list or its size, so an extra call fails as well as a missing one.
    QStringList calls;
    // Setting this or the name sends no signal. A caption that follows such a change must
    // therefore come from the browser asking again on its timer.
    bool isBusy = false;
    QString name;

    void navigate(const QString& address) override
    {
        calls << QStringLiteral("navigate:") + address;
    }
    bool busy() const override { return isBusy; }
    QString locationName() const override { return name; }
    void goBack() override { calls << QStringLiteral("goBack"); }
    void goForward() override { calls << QStringLiteral("goForward"); }
    void goHome() override { calls << QStringLiteral("goHome"); }
    void goSearch() override { calls << QStringLiteral("goSearch"); }
    void refresh() override { calls << QStringLiteral("refresh"); }
    void stop() override { calls << QStringLiteral("stop"); }

    // The state is changed before the signal goes out, because the browser reads the page name
    // while it handles downloadComplete().
    void finishLoading(const QString& pageName)
    {
        isBusy = false;
        name = pageName;
        emit downloadComplete();
    }
};

// Finds a child by type and object name at any depth. A missing control ends the whole run with
// its name in the output, since the callers use the pointer without a null check.
template <typename T> T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

// Toolbar buttons have no names of their own here: the key sits in the action's data, and the
// toolbar is asked for the widget that shows the action. Returns null for an unknown key.
QToolButton* toolButton(QWidget* window, const QString& key)
{
    auto* toolbar = control<QToolBar>(window, "tbToolBar");
    const QList<QAction*> actions = toolbar->actions();
    for (QAction* action : actions) {
        if (action->data().toString() == key) {
            return qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
        }
    }
    return nullptr;
}

} // namespace

// Exercises FrmBrowser alone, with no HelpWindows around it. init() builds the window but does not
// call formLoad(), so a test can look at the state before opening; those that need an open page
// call formLoad() themselves, which puts one navigate entry into the view's calls.
class TestFrmBrowser : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The view is made without a parent and handed to the browser, which takes over its
        // ownership.
        m_view = new FakePageView;
        m_browser = new FrmBrowser(m_view);
    }
    void cleanup()
    {
        delete m_browser;
        // The view must be gone with the browser; this is the check that the browser really owns
        // it.
        QVERIFY(m_view.isNull());
    }

    void opensMaximisedOnTheAddressWithTheTimerOn()
    {
        // The doubled slash is deliberate: the address has to reach both the view and the address
        // box unchanged, not tidied up.
        m_browser->formLoad(QStringLiteral("/opt/varnholt//fixed_length_prefix.htm"));

        QCOMPARE(m_view->calls,
                 QStringList{QStringLiteral("navigate:/opt/varnholt//fixed_length_prefix.htm")});
        auto* address = control<QComboBox>(m_browser, "cboAddress");
        QCOMPARE(address->currentText(), QStringLiteral("/opt/varnholt//fixed_length_prefix.htm"));
        QVERIFY(control<QTimer>(m_browser, "timTimer")->isActive());
        // The interval is in milliseconds, so the caption is looked at again almost at once while
        // a page loads.
        QCOMPARE(control<QTimer>(m_browser, "timTimer")->interval(), 5);
        QVERIFY(m_browser->isVisible());
        QVERIFY(m_browser->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(m_browser->objectName(), QStringLiteral("frmBrowser"));
        QCOMPARE(m_view->objectName(), QStringLiteral("brwWebBrowser"));
        // Being a child of the browser is what gets the view destroyed along with it.
        QCOMPARE(m_view->parentWidget(), m_browser.data());
    }

    void windowIsATopLevelWithOnlyACloseBox()
    {
        QVERIFY(m_browser->parentWidget() == nullptr);
        QCOMPARE(m_browser->windowType(), Qt::Window);
        const Qt::WindowFlags flags = m_browser->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(m_browser->testAttribute(Qt::WA_DeleteOnClose));
        // A window with this attribute counts when Qt decides whether the last window has closed,
        // so an open help browser keeps the application alive.
        QVERIFY(m_browser->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(m_browser->windowTitle().isEmpty());
        // Only opening a page starts the timer; a window just built has nothing to wait for.
        QVERIFY(!control<QTimer>(m_browser, "timTimer")->isActive());
    }

    // Assistive technology lists windows by their role: as a plain client area the
    // browser would be a filler inside nothing, and a screen reader would not offer it.
    void windowIsExposedAsAWindow()
    {
        m_browser->formLoad(QStringLiteral("/a.htm"));
        // The accessible name follows the window title, which finishLoading() sets through the
        // signal.
        m_view->finishLoading(QStringLiteral("Contents"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_browser);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Contents"));
    }

    void addressBoxOffersTheStartAddressOnly()
    {
        auto* address = control<QComboBox>(m_browser, "cboAddress");
        QVERIFY(address->isEditable());
        // The single entry is there before formLoad() is called, so it comes from building the
        // window.
        QCOMPARE(address->count(), 1);
        QCOMPARE(address->itemText(0), defaultStartAddress());
        QVERIFY(defaultStartAddress().startsWith(QStringLiteral("https://")));
        auto* label = control<QLabel>(m_browser, "lblAddress");
        QCOMPARE(label->text(), QStringLiteral("&Address:"));
        QCOMPARE(label->buddy(), address);

        m_browser->formLoad(QStringLiteral("/a.htm"));
        address->setEditText(QStringLiteral("https://example.org/"));
        QTest::keyClick(address, Qt::Key_Return);
        // An editable combo box adds the entered text to its list on Return by default. The count
        // staying at 1 shows that this is switched off.
        QCOMPARE(address->count(), 1);
    }

    void toolbarHasSixKeyedButtonsInOrder()
    {
        auto* toolbar = control<QToolBar>(m_browser, "tbToolBar");
        QStringList keys;
        const QList<QAction*> actions = toolbar->actions();
        for (QAction* action : actions) {
            keys << action->data().toString();
            // A button shows its key only as a tool tip, so a missing icon would leave nothing to
            // recognise it by.
            QVERIFY(!action->icon().isNull());
            QCOMPARE(action->toolTip(), action->data().toString());
        }
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(keys, (QStringList{QStringLiteral("Back"), QStringLiteral("Forward"),
                                    QStringLiteral("Stop"), QStringLiteral("Refresh"),
                                    QStringLiteral("Home"), QStringLiteral("Search")}));
    }

    void captionReadsWorkingWhileBusyThenThePageName()
    {
        m_view->isBusy = true;
        // The view already has a name to offer, so the test shows that being busy takes precedence
        // over it.
        m_view->name = QStringLiteral("Old page");
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* timer = control<QTimer>(m_browser, "timTimer");

        // The caption changes on a timer tick, so it is polled for. The timer must still run
        // afterwards, or the end of loading would go unnoticed.
        QTRY_COMPARE(m_browser->windowTitle(), QStringLiteral("Working..."));
        QVERIFY(timer->isActive());

        m_view->isBusy = false;
        m_view->name = QStringLiteral("Fixed length prefix");
        QTRY_COMPARE(m_browser->windowTitle(), QStringLiteral("Fixed length prefix"));
        // The tick that finds the view idle sets the page name and then has no more work, so the
        // timer must stop.
        QTRY_VERIFY(!timer->isActive());
    }

    void downloadCompleteSetsTheCaption()
    {
        m_view->isBusy = true;
        m_browser->formLoad(QStringLiteral("/a.htm"));
        QTRY_COMPARE(m_browser->windowTitle(), QStringLiteral("Working..."));

        m_view->finishLoading(QStringLiteral("Sequential Numbering"));
        // No waiting here: the signal handler sets the caption directly, without the help of a
        // timer tick.
        QCOMPARE(m_browser->windowTitle(), QStringLiteral("Sequential Numbering"));
    }

    void stopEndsTheBusyCaptionAtOnce()
    {
        m_view->isBusy = true;
        m_view->name = QStringLiteral("Half loaded");
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* timer = control<QTimer>(m_browser, "timTimer");
        QTRY_COMPARE(m_browser->windowTitle(), QStringLiteral("Working..."));

        // The fake's stop() only records the call and leaves isBusy true. The page name in the
        // caption therefore shows that Stop ends the busy display by itself and does not ask the
        // view whether it is still loading.
        QTest::mouseClick(toolButton(m_browser, QStringLiteral("Stop")), Qt::LeftButton);

        QVERIFY(!timer->isActive());
        QCOMPARE(m_browser->windowTitle(), QStringLiteral("Half loaded"));
        QCOMPARE(m_view->calls.last(), QStringLiteral("stop"));
    }

    // Stop has no row because it does the opposite with the timer: it turns it off, where these
    // five turn it on.
    void toolbarKeyCallsItsOperationWithTheTimerOn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("operation");
        QTest::newRow("Back") << QStringLiteral("Back") << QStringLiteral("goBack");
        QTest::newRow("Forward") << QStringLiteral("Forward") << QStringLiteral("goForward");
        QTest::newRow("Refresh") << QStringLiteral("Refresh") << QStringLiteral("refresh");
        QTest::newRow("Home") << QStringLiteral("Home") << QStringLiteral("goHome");
        QTest::newRow("Search") << QStringLiteral("Search") << QStringLiteral("goSearch");
    }
    void toolbarKeyCallsItsOperationWithTheTimerOn()
    {
        QFETCH(QString, key);
        QFETCH(QString, operation);
        m_view->name = QStringLiteral("First");
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* timer = control<QTimer>(m_browser, "timTimer");
        // The timer started by formLoad() must have stopped first; otherwise the check that the
        // click started it would pass without the click doing anything.
        QTRY_VERIFY(!timer->isActive());
        QCOMPARE(m_browser->windowTitle(), QStringLiteral("First"));

        m_view->isBusy = true;
        // The view is made busy before the click, so the restarted timer keeps running and can be
        // observed.
        QTest::mouseClick(toolButton(m_browser, key), Qt::LeftButton);

        QCOMPARE(m_view->calls.last(), operation);
        // One entry from formLoad() and one from the click: the button must cause exactly one
        // operation.
        QCOMPARE(m_view->calls.size(), 2);
        QVERIFY(timer->isActive());
        QTRY_COMPARE(m_browser->windowTitle(), QStringLiteral("Working..."));
    }

    // Back with no earlier page does nothing in the view, yet the caption is read anew.
    void backWithNothingToGoBackToStillRefreshesTheCaption()
    {
        m_view->name = QStringLiteral("Before");
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* timer = control<QTimer>(m_browser, "timTimer");
        QTRY_VERIFY(!timer->isActive());
        QCOMPARE(m_browser->windowTitle(), QStringLiteral("Before"));

        // The fake's goBack() neither changes the name nor sends a signal, so the new caption can
        // only come from the timer that the button restarted.
        m_view->name = QStringLiteral("After");
        QTest::mouseClick(toolButton(m_browser, QStringLiteral("Back")), Qt::LeftButton);

        QTRY_COMPARE(m_browser->windowTitle(), QStringLiteral("After"));
        QTRY_VERIFY(!timer->isActive());
    }

    void enterInTheAddressBoxNavigatesWithItsText_data()
    {
        QTest::addColumn<QString>("text");
        // An empty box is not held back: Return still passes the empty text to the view, and what
        // to make of it is left to the view.
        QTest::newRow("empty") << QString();
        QTest::newRow("local path") << QStringLiteral("/usr/share/varnholt/index.htm");
        QTest::newRow("web address") << QStringLiteral("https://example.org/help");
    }
    void enterInTheAddressBoxNavigatesWithItsText()
    {
        QFETCH(QString, text);
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* timer = control<QTimer>(m_browser, "timTimer");
        QTRY_VERIFY(!timer->isActive());
        auto* address = control<QComboBox>(m_browser, "cboAddress");
        // setEditText() alone does not navigate; the count of 2 below covers formLoad() and the
        // Return key only.
        address->setEditText(text);

        QTest::keyClick(address, Qt::Key_Return);

        QCOMPARE(m_view->calls.last(), QStringLiteral("navigate:") + text);
        QCOMPARE(m_view->calls.size(), 2);
        QVERIFY(timer->isActive());
    }

    void typingOtherKeysGoesIntoTheBoxWithoutNavigating()
    {
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* address = control<QComboBox>(m_browser, "cboAddress");
        // The opening address is cleared first so that the typed keys are the whole content
        // afterwards.
        address->setEditText(QString());

        QTest::keyClicks(address, QStringLiteral("/tmp/x.htm"));

        QCOMPARE(address->currentText(), QStringLiteral("/tmp/x.htm"));
        // The one call is from formLoad(); a browser that navigated on each change of the text
        // would have added eleven more.
        QCOMPARE(m_view->calls.size(), 1);
    }

    void choosingTheListEntryNavigatesToIt()
    {
        m_browser->formLoad(QStringLiteral("/a.htm"));
        auto* address = control<QComboBox>(m_browser, "cboAddress");
        QCOMPARE(address->currentText(), QStringLiteral("/a.htm"));

        // The choice is made with the keyboard in the open list, as a user would. Setting the
        // index from code would not show that a choice by the user navigates, and the list takes
        // keys only once it is visible.
        address->showPopup();
        QAbstractItemView* list = address->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);

        QCOMPARE(m_view->calls.last(), QStringLiteral("navigate:") + defaultStartAddress());
        QCOMPARE(address->currentText(), defaultStartAddress());
        QVERIFY(control<QTimer>(m_browser, "timTimer")->isActive());
    }

    void notMaximisedItTakesTheDesignSizeCentred()
    {
        m_browser->formLoad(QStringLiteral("/a.htm"));
        // formLoad() shows the window maximised, so the normal size and place can be seen only
        // after leaving that state.
        m_browser->showNormal();
        QTRY_COMPARE(m_browser->size(), QSize(436, 342));
        const QPoint middle = m_browser->screen()->availableGeometry().center();
        QVERIFY((m_browser->geometry().center() - middle).manhattanLength() <= 2);
    }

    // The view is 7 narrower and 88 lower than the window, and neither measure goes below zero.
    // For 436 x 342 that gives 429 x 254; for 120 x 60 the height would be -28 and becomes 0; for
    // 4 x 3 both become 0.
    void layoutFollowsTheWindowSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("viewHeight");
        QTest::newRow("design size") << QSize(436, 342) << 429 << 254;
        QTest::newRow("larger") << QSize(600, 500) << 593 << 412;
        QTest::newRow("lower than the address bar") << QSize(120, 60) << 113 << 0;
        QTest::newRow("tiny") << QSize(4, 3) << 0 << 0;
    }
    void layoutFollowsTheWindowSize()
    {
        QFETCH(QSize, window);
        QFETCH(int, viewWidth);
        QFETCH(int, viewHeight);
        m_browser->formLoad(QStringLiteral("/a.htm"));
        m_browser->showNormal();
        m_browser->resize(window);
        // The window system may apply a new size later, so the layout is looked at only once the
        // window reports it.
        QTRY_COMPARE(m_browser->size(), window);

        // The top edge at 81 is the toolbar's 36 plus the address bar's 45, and it stays there
        // even when the window is lower than that.
        QCOMPARE(m_view->geometry(), QRect(3, 81, viewWidth, viewHeight));
        QCOMPARE(control<QComboBox>(m_browser, "cboAddress")->width(), viewWidth);
        // This position is relative to the box's own parent widget, whereas the view's rectangle
        // above is in window coordinates.
        QCOMPARE(control<QComboBox>(m_browser, "cboAddress")->pos(), QPoint(3, 22));
        QCOMPARE(control<QToolBar>(m_browser, "tbToolBar")->geometry(),
                 QRect(0, 0, window.width(), 36));
        QCOMPARE(control<QWidget>(m_browser, "picAddress")->geometry(),
                 QRect(0, 36, window.width(), 45));
    }

private:
    QPointer<FakePageView> m_view;
    // Guarded pointers, so that a window or view destroyed early reads as null instead of
    // dangling.
    QPointer<FrmBrowser> m_browser;
};

// Checks how HelpWindows keeps its one browser: reused while open, made anew after closing, gone
// after closeAll(), and counted as a window that keeps the program running. The factory notes each
// view it makes, so the length of m_made tells how many browsers were built.
class TestHelpWindowsBrowser : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_made.clear();
        // HelpWindows calls this when it needs a view. The list holds guarded pointers only and
        // owns nothing; each view belongs to the browser it goes into.
        m_windows = std::make_unique<HelpWindows>([this] {
            auto* view = new FakePageView;
            m_made << view;
            return view;
        });
    }
    void cleanup()
    {
        m_windows->closeAll();
        // Checked before the reset, while there is still an object to ask.
        QVERIFY(m_windows->browser() == nullptr);
        m_windows.reset();
    }

    void secondPageComesToTheFrontInTheSameWindow()
    {
        m_windows->showPage(QStringLiteral("/p/fixed_length_prefix.htm"));
        FrmBrowser* first = m_windows->browser();
        QVERIFY(first != nullptr);
        QTRY_VERIFY(first->isActiveWindow());

        // Another window is brought to the front first. Without it the browser would still be
        // active from the first page, and the last check would prove nothing.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());

        m_windows->showPage(QStringLiteral("/p/techsupport.htm"));

        QCOMPARE(m_windows->browser(), first);
        // The plain pointer above could match a new window at a reused address; a single view made
        // rules that out.
        QCOMPARE(m_made.size(), 1);
        QCOMPARE(m_made.first()->calls,
                 (QStringList{QStringLiteral("navigate:/p/fixed_length_prefix.htm"),
                              QStringLiteral("navigate:/p/techsupport.htm")}));
        QCOMPARE(control<QComboBox>(first, "cboAddress")->currentText(),
                 QStringLiteral("/p/techsupport.htm"));
        QVERIFY(control<QTimer>(first, "timTimer")->isActive());
        // Activation is granted by the window system some time after it is asked for, so this is
        // polled for.
        QTRY_VERIFY(first->isActiveWindow());
    }

    void closedBrowserOpensAfreshOnTheNextPage()
    {
        m_windows->showPage(QStringLiteral("/p/index.htm"));
        QPointer<FrmBrowser> first = m_windows->browser();
        first->close();
        // Closing deletes the window, but only once the event loop runs; after that HelpWindows
        // must report no browser rather than a stale pointer.
        QTRY_VERIFY(first.isNull());
        QVERIFY(m_windows->browser() == nullptr);

        m_windows->showPage(QStringLiteral("/p/Sequential_Numbering.htm"));

        // Two views made means that the second page got a browser of its own, and the new view's
        // list holds only the second address.
        QCOMPARE(m_made.size(), 2);
        QVERIFY(m_windows->browser() != nullptr);
        QVERIFY(m_windows->browser()->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(m_made.last()->calls,
                 QStringList{QStringLiteral("navigate:/p/Sequential_Numbering.htm")});
    }

    void closeAllClosesTheBrowserAtOnce()
    {
        m_windows->showPage(QStringLiteral("/p/index.htm"));
        QPointer<FakePageView> view = m_made.first();

        m_windows->closeAll();

        // No event loop runs after closeAll(), so the view must be destroyed inside the call. A
        // deletion put off until later would fail here.
        QVERIFY(view.isNull());
        QVERIFY(m_windows->browser() == nullptr);
    }

    // Closing the main window alone must not end the program while help is open.
    void openBrowserKeepsTheProgramRunning()
    {
        QWidget mainWindow;
        mainWindow.show();
        m_windows->showPage(QStringLiteral("/p/index.htm"));
        QPointer<FrmBrowser> browser = m_windows->browser();
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Starts at -1 so that a step that never ran differs from a count of zero: if the browser
        // vanished along with the main window, the inner timer would not fire and the comparison
        // with 0 would fail.
        int closedWithBrowserOpen = -1;

        // The steps are queued because they must happen inside exec(), where closing the last
        // window ends the loop.
        QTimer::singleShot(0, &mainWindow, [&] {
            mainWindow.close();
            // The count is read one turn of the loop later, so a signal sent because of the main
            // window's closing would already be in it.
            QTimer::singleShot(0, browser, [&] {
                closedWithBrowserOpen = int(lastClosed.count());
                browser->close();
            });
        });
        // Ends the loop even if the program would not quit by itself, so the test fails
        // instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(20000);
        QApplication::exec();

        QCOMPARE(closedWithBrowserOpen, 0);
        // Exactly one signal, from closing the browser, which is also what lets exec() return
        // before the guard fires.
        QCOMPARE(lastClosed.count(), 1);
    }

private:
    std::unique_ptr<HelpWindows> m_windows;
    QList<QPointer<FakePageView>> m_made;
};

// Written out because QTEST_MAIN runs a single test class and there are two here. The results are
// joined with a bitwise or, so the exit status is zero only if both classes passed; with several
// failures it is not their number.
int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is built before either test object and outlives both.
    QApplication app(argc, argv);
    int status = 0;
    {
        TestFrmBrowser test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestHelpWindowsBrowser test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "test_frm_browser.moc"

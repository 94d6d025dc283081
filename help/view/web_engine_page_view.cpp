// Qt WebEngine as the help browser's page view, with a plain-words message in the page
// area whenever the engine cannot show pages.
#include "help/view/web_engine_page_view.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "help/page_view_message.h"

namespace varnholt {

namespace {

// How long a navigation may take to announce its start before the view stops calling
// itself busy: a navigation that the engine drops (an address it will not load) would
// otherwise keep the window's caption at "Working..." for good.
constexpr int expectStartMilliseconds = 3000;

// A page asked for as a new window: its first navigation goes to the help page instead,
// and it goes away.
class NewWindowPage : public QWebEnginePage {
public:
    // The target is also the parent, so a page that never gets a navigation is deleted along with
    // it.
    NewWindowPage(QWebEngineProfile* profile, QWebEnginePage* target)
        : QWebEnginePage(profile, target), m_target(target)
    {
    }

protected:
    // Refuses every navigation, so nothing is ever loaded in this page; the first address is
    // passed to the target instead. Clearing m_target makes a further request, arriving before the
    // deferred deletion, do nothing. deleteLater is needed because the engine is still inside a
    // call on this page.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (m_target != nullptr) {
            m_target->setUrl(url);
            m_target = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    QWebEnginePage* m_target;
};

} // namespace

QUrl pageAddress(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    if (text.startsWith(QLatin1Char('/'))) {
        return QUrl::fromLocalFile(text);
    }
    return QUrl::fromUserInput(text);
}

QString webEngineStartProblem(bool runsAsRoot, bool sandboxDisabledByEnvironment,
                              const QStringList& arguments, const QByteArray& chromiumFlags)
{
    if (!runsAsRoot || sandboxDisabledByEnvironment) {
        return {};
    }
    const QString noSandbox = QStringLiteral("--no-sandbox");
    if (arguments.contains(noSandbox)) {
        return {};
    }
    // Compared as whole words, so a longer flag that merely contains the text does not count.
    // Skipping empty parts lets several spaces stand between flags.
    const QStringList flags =
        QString::fromLocal8Bit(chromiumFlags).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (flags.contains(noSandbox)) {
        return {};
    }
    return QStringLiteral(
        "The help pages cannot be shown here: this program runs as the administrator "
        "(root), and the web engine that shows the pages refuses to run as root with its "
        "sandbox switched on.\n\n"
        "Start the program as an ordinary user, or, if it must run as root, start it with "
        "the environment variable QTWEBENGINE_DISABLE_SANDBOX=1.");
}

QString webEngineStartProblem()
{
    // The effective user id decides, so a program that gained root through its file's setuid bit
    // counts as root too.
    return webEngineStartProblem(
        ::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
        QCoreApplication::arguments(), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

HelpPage::HelpPage(QObject* parent) : QWebEnginePage(parent) {}

bool HelpPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Handed to the desktop and refused here, so the help page that holds the link stays in view.
    if (url.scheme() == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

// The engine sends the new window's address to the page returned here, which passes it back to
// this one through setUrl. Sharing the profile keeps both in the same session.
QWebEnginePage* HelpPage::createWindow(WebWindowType)
{
    return new NewWindowPage(profile(), this);
}

// With a start problem the constructor returns before any engine object is made and m_view stays
// null; the other methods test for that. The label and the timer are made before that point,
// because showMessage and stop() use them in both cases.
WebEnginePageView::WebEnginePageView(const QString& homeAddress, const QString& searchAddress,
                                     const QString& startProblem, QWidget* parent)
    : PageView(parent), m_homeAddress(homeAddress), m_searchAddress(searchAddress),
      m_startProblem(startProblem)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_message = makePageViewMessage(this);
    m_stack->addWidget(m_message);

    m_expectGuard = new QTimer(this);
    m_expectGuard->setSingleShot(true);
    m_expectGuard->setInterval(expectStartMilliseconds);
    // A navigation that never started is over too: the window stops showing "Working...".
    connect(m_expectGuard, &QTimer::timeout, this, [this] {
        m_expecting = false;
        emit downloadComplete();
    });

    if (!m_startProblem.isEmpty()) {
        showMessage(m_startProblem);
        return;
    }

    m_view = new QWebEngineView(this);
    // The page is a child of the view and is deleted with it.
    auto* page = new HelpPage(m_view);
    m_view->setPage(page);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);

    // m_loading takes over from m_expecting here, so busy() stays true without a gap from the
    // request to the end of the load.
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        m_expectGuard->stop();
        m_expecting = false;
        m_loading = true;
    });
    // Runs for failed loads as well, hence the ignored result. The flags are cleared before the
    // signal, so that a slot asking busy() gets false.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
        m_expectGuard->stop();
        m_expecting = false;
        m_loading = false;
        emit downloadComplete();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            &WebEnginePageView::renderProcessTerminated);
}

WebEnginePageView::~WebEnginePageView() = default;

void WebEnginePageView::navigate(const QString& address)
{
    if (m_view == nullptr) {
        showMessage(pageViewMessageFor(m_startProblem, address));
        return;
    }
    load(pageAddress(address));
}

// A navigation passes through two stages: asked for but not yet announced by the engine
// (m_expecting), then under way (m_loading).
bool WebEnginePageView::busy() const
{
    return m_expecting || m_loading;
}

QString WebEnginePageView::locationName() const
{
    if (m_view == nullptr) {
        return noPagesCaption();
    }
    return m_view->title();
}

void WebEnginePageView::goBack()
{
    // Without the history test, a step back from the first page would load nothing and yet report
    // busy until the guard runs out after 3000 ms.
    if (m_view != nullptr && m_view->history()->canGoBack()) {
        showPages();
        expectLoad();
        m_view->back();
    }
}

void WebEnginePageView::goForward()
{
    if (m_view != nullptr && m_view->history()->canGoForward()) {
        showPages();
        expectLoad();
        m_view->forward();
    }
}

void WebEnginePageView::goHome()
{
    navigate(m_homeAddress);
}

void WebEnginePageView::goSearch()
{
    navigate(m_searchAddress);
}

void WebEnginePageView::refresh()
{
    // An empty address means that no page has been asked for yet, so there is nothing to reload.
    if (m_view == nullptr || m_view->url().isEmpty()) {
        return;
    }
    // Puts the view back in front, which matters after a crash of the render process, when the
    // message covers it.
    showPages();
    expectLoad();
    m_view->reload();
}

void WebEnginePageView::stop()
{
    // The flags are cleared without waiting for the engine's answer, so busy() is false as soon as
    // this returns, even if no loadFinished follows.
    m_expectGuard->stop();
    m_expecting = false;
    m_loading = false;
    if (m_view != nullptr) {
        m_view->stop();
    }
}

QString WebEnginePageView::message() const
{
    return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

void WebEnginePageView::load(const QUrl& url)
{
    // Leaves before showPages and expectLoad, so an empty address changes neither what is shown
    // nor busy().
    if (url.isEmpty()) {
        return;
    }
    showPages();
    // Must come before setUrl: if the start were announced during that call, setting m_expecting
    // afterwards would leave it true until the guard ran out.
    expectLoad();
    m_view->setUrl(url);
}

void WebEnginePageView::expectLoad()
{
    m_expecting = true;
    // Starting a running timer begins its interval anew, so the guard counts from the latest
    // navigation.
    m_expectGuard->start();
}

void WebEnginePageView::showMessage(const QString& text)
{
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

void WebEnginePageView::showPages()
{
    if (m_view != nullptr) {
        m_stack->setCurrentWidget(m_view);
    }
}

void WebEnginePageView::renderProcessTerminated(
    QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    // A load under way ended with the process, so the loading state is cleared here rather than
    // left to loadFinished.
    m_expectGuard->stop();
    m_expecting = false;
    m_loading = false;
    QString why;
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return;
    case QWebEnginePage::AbnormalTerminationStatus:
        why = QStringLiteral("ended abnormally");
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        why = QStringLiteral("crashed");
        break;
    case QWebEnginePage::KilledTerminationStatus:
        why = QStringLiteral("was stopped by the system");
        break;
    }
    // The label stays in front until the next load, refresh or history step calls showPages.
    showMessage(QStringLiteral("This page cannot be shown: the web engine process that draws "
                               "the pages %1 (exit code %2).\n\n"
                               "Press Refresh to load the page again, or choose another page.")
                    .arg(why)
                    .arg(exitCode));
    emit downloadComplete();
}

} // namespace varnholt

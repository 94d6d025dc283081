// The real page view of the help browser: Qt WebEngine behind the PageView operations.
// When the engine cannot start, or its render process dies, the page area says why in
// plain words instead of staying blank.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

#include "help/page_view.h"

class QLabel;
class QStackedLayout;
class QTimer;
class QWebEngineView;

namespace varnholt {

// The address that the page view loads for a text typed or handed to it: a path that
// begins with "/" is a local file, anything else is read as a user would type it into a
// browser. Empty text gives an empty address, which loads nothing.
QUrl pageAddress(const QString& text);

// Why the web engine cannot start in this process, in plain words, or empty text when it
// can. Chromium refuses to run as root with its sandbox on, and then takes the whole
// program down, so this is checked before the engine is touched.
QString webEngineStartProblem(bool runsAsRoot, bool sandboxDisabledByEnvironment,
                              const QStringList& arguments, const QByteArray& chromiumFlags);
QString webEngineStartProblem();

// The page of the help browser: mailto: links go to the user's mail program, and links
// that ask for a new window open in this one.
class HelpPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit HelpPage(QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

class WebEnginePageView : public PageView {
    Q_OBJECT

public:
    // With a non-empty startProblem the engine is never started; the page area shows the
    // problem and the address of each page asked for.
    WebEnginePageView(const QString& homeAddress, const QString& searchAddress,
                      const QString& startProblem, QWidget* parent = nullptr);
    ~WebEnginePageView() override;

    void navigate(const QString& address) override;
    bool busy() const override;
    QString locationName() const override;
    void goBack() override;
    void goForward() override;
    void goHome() override;
    void goSearch() override;
    void refresh() override;
    void stop() override;

    // The web view, or null when the engine was not started.
    QWebEngineView* webView() const { return m_view; }
    // The plain-words message shown instead of a page, empty while pages are shown.
    QString message() const;

private:
    void load(const QUrl& url);
    void expectLoad();
    void showMessage(const QString& text);
    void showPages();
    void renderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                 int exitCode);

    QString m_homeAddress;
    QString m_searchAddress;
    QString m_startProblem;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_message = nullptr;
    QWebEngineView* m_view = nullptr;
    QTimer* m_expectGuard = nullptr;
    bool m_expecting = false;
    bool m_loading = false;
};

} // namespace varnholt

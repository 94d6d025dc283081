// The help browser and the About box as the main window reaches them: one instance of
// each, top-level windows without a parent that keep the program alive while open.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>

namespace varnholt {

class FrmBrowser;
class FrmAbout;
class PageView;

// The folder that holds the help pages: the executable's folder when the pages lie
// there (build tree), else share/varnholt beside the executable's bin folder (installed),
// wherever the installed tree was put.
QString programDirectory();
// The same choice between two given folders.
QString programDirectoryFor(const QString& executableDirectory, const QString& installedDirectory);

// The help's contents page (the browser's Home) and the browser's search page.
QString helpHomeAddress();
QString helpSearchAddress();

// Makes the page view of a new browser window; the window takes it as its child.
using PageViewFactory = std::function<PageView*()>;
// The web engine's page view from the help view module, which the first call loads; a
// plain message where the module cannot be loaded or the engine cannot start.
PageView* makeWebEnginePageView();

class HelpWindows {
public:
    HelpWindows();
    explicit HelpWindows(PageViewFactory pageViewFactory);
    // The windows stay open: closing the main window alone does not close them.
    ~HelpWindows();
    HelpWindows(const HelpWindows&) = delete;
    HelpWindows& operator=(const HelpWindows&) = delete;

    // Opens the browser on the address, or, when it is open, brings it to the front and
    // shows the address there.
    void showPage(const QString& address);
    // Opens the About box, or brings the open one to the front.
    void showAbout();
    // Closes both windows (Exit).
    void closeAll();

    FrmBrowser* browser() const;
    FrmAbout* about() const;

private:
    PageViewFactory m_pageViewFactory;
    QPointer<FrmBrowser> m_browser;
    QPointer<FrmAbout> m_about;
};

} // namespace varnholt

// The help browser and the About box as the main window reaches them: one instance of
// each, top-level windows without a parent that keep the program alive while open.
#pragma once

#include <QPointer>
#include <QString>

namespace varnholt {

class FrmBrowser;
class FrmAbout;

// The folder that holds the help pages: the executable's folder when the pages lie
// there (build tree), else <prefix>/share/varnholt.
QString programDirectory();

class HelpWindows {
public:
    HelpWindows() = default;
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

    FrmBrowser* browser() const { return m_browser; }
    FrmAbout* about() const { return m_about; }

private:
    QPointer<FrmBrowser> m_browser;
    QPointer<FrmAbout> m_about;
};

} // namespace varnholt

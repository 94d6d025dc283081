// One help browser and one About box for the whole program, opened on demand.
#include "help/help_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "help/frm_about.h"
#include "help/frm_browser.h"
#include "help/page_view_module.h"

namespace varnholt {

QString programDirectoryFor(const QString& executableDirectory, const QString& installedDirectory)
{
    if (QFileInfo::exists(executableDirectory + QStringLiteral("/fixed_length_prefix.htm"))) {
        return executableDirectory;
    }
    return installedDirectory;
}

QString programDirectory()
{
    const QString executableDirectory = QCoreApplication::applicationDirPath();
    return programDirectoryFor(executableDirectory,
                               QDir::cleanPath(executableDirectory + QLatin1Char('/') +
                                               QStringLiteral(VARNHOLT_HELP_FROM_BINDIR)));
}

QString helpHomeAddress()
{
    return programDirectory() + QStringLiteral("/index.htm");
}

QString helpSearchAddress()
{
    return QStringLiteral("https://duckduckgo.com/");
}

PageView* makeWebEnginePageView()
{
    return programPageViewModule().makePageView(helpHomeAddress(), helpSearchAddress());
}

HelpWindows::HelpWindows() : HelpWindows(makeWebEnginePageView) {}

HelpWindows::HelpWindows(PageViewFactory pageViewFactory)
    : m_pageViewFactory(std::move(pageViewFactory))
{
}

HelpWindows::~HelpWindows() = default;

FrmBrowser* HelpWindows::browser() const
{
    return m_browser;
}

FrmAbout* HelpWindows::about() const
{
    return m_about;
}

void HelpWindows::showPage(const QString& address)
{
    if (m_browser) {
        m_browser->showAddress(address);
        return;
    }
    m_browser = new FrmBrowser(m_pageViewFactory());
    m_browser->formLoad(address);
}

void HelpWindows::showAbout()
{
    if (!m_about) {
        m_about = new FrmAbout();
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void HelpWindows::closeAll()
{
    // Deleted at once rather than later: after Exit the event loop may not run again, and
    // the web engine must not outlive the application object.
    if (m_browser) {
        m_browser->close();
        delete m_browser;
    }
    if (m_about) {
        m_about->close();
        delete m_about;
    }
}

} // namespace varnholt

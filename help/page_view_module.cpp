// Finding and loading the help view module.
#include "help/page_view_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "help/message_page_view.h"
#include "help/page_view_maker.h"
#include "help/shared_gl_context.h"

namespace varnholt {

namespace {

QString moduleFileName()
{
    return QStringLiteral(VARNHOLT_HELP_VIEW_FILE);
}

QString moduleProblem(const QString& path, const QString& why)
{
    return QStringLiteral("The help pages cannot be shown: the part of Varnholt that shows them "
                          "cannot be loaded from %1.\n\n%2\n\n"
                          "Installing the program again should put it back in place.")
        .arg(path, why);
}

} // namespace

QString pageViewModulePathFor(const QString& executableDirectory, const QString& installedDirectory)
{
    const QString besideExecutable = executableDirectory + QLatin1Char('/') + moduleFileName();
    if (QFileInfo::exists(besideExecutable)) {
        return besideExecutable;
    }
    return installedDirectory + QLatin1Char('/') + moduleFileName();
}

QString pageViewModulePath()
{
    const QString executableDirectory = QCoreApplication::applicationDirPath();
    return pageViewModulePathFor(executableDirectory,
                                 QDir::cleanPath(executableDirectory + QLatin1Char('/') +
                                                 QStringLiteral(VARNHOLT_HELP_VIEW_FROM_BINDIR)));
}

PageViewModule::PageViewModule(const QString& path) : m_path(path)
{
    // A module that needs something the program does not offer fails to load, with the
    // reason, rather than ending the program on its first call.
    m_loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

PageView* PageViewModule::makePageView(const QString& homeAddress, const QString& searchAddress)
{
    if (PageViewMaker* maker = loadedMaker()) {
        return maker->makePageView(homeAddress, searchAddress);
    }
    return new MessagePageView(m_problem, homeAddress, searchAddress);
}

PageViewMaker* PageViewModule::loadedMaker()
{
    if (m_tried) {
        return m_maker;
    }
    m_tried = true;
    // Only an absolute path is taken as it is; a bare name would be searched for in the
    // toolkit's plugin folders.
    if (!QFileInfo(m_path).isAbsolute()) {
        m_problem = moduleProblem(m_path, QStringLiteral("It is not an absolute path."));
        return nullptr;
    }
    // The web engine looks for the shared OpenGL context as its library is loaded.
    makeSharedOpenGLContext();
    m_loader.setFileName(m_path);
    QObject* instance = m_loader.instance();
    if (instance == nullptr) {
        m_problem = moduleProblem(m_path, m_loader.errorString());
        return nullptr;
    }
    m_maker = qobject_cast<PageViewMaker*>(instance);
    if (m_maker == nullptr) {
        m_problem = moduleProblem(m_path, QStringLiteral("It is not Varnholt's help view."));
    }
    return m_maker;
}

PageViewModule& programPageViewModule()
{
    static PageViewModule module(pageViewModulePath());
    return module;
}

} // namespace varnholt

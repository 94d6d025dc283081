// The help view module: the web engine's page view in a file of its own, which the program
// loads when help is first opened, so that starting the program does not load the web
// engine. The file is looked for in the program's own folders only, never in the current
// directory or where an environment variable points, so nothing outside the installed
// program decides what code runs.
#pragma once

#include <QPluginLoader>
#include <QString>

namespace varnholt {

class PageView;
class PageViewMaker;

// The module beside the executable when it lies there (build tree), else the one in the
// installed library folder.
QString pageViewModulePathFor(const QString& executableDirectory,
                              const QString& installedDirectory);
// This program's module: installed under the library folder, found relative to the
// executable's folder, wherever the installed tree was put.
QString pageViewModulePath();

// One module file, loaded the first time a page view is asked of it and kept loaded for
// the rest of the process: the web engine cannot be unloaded.
class PageViewModule {
public:
    explicit PageViewModule(const QString& path);

    // The module's page view, or, when the module cannot be loaded, a page view whose page
    // area says so.
    PageView* makePageView(const QString& homeAddress, const QString& searchAddress);
    // Why the module cannot be loaded, empty while it loads or has not been tried.
    QString problem() const { return m_problem; }

private:
    PageViewMaker* loadedMaker();

    QString m_path;
    QPluginLoader m_loader;
    PageViewMaker* m_maker = nullptr;
    QString m_problem;
    bool m_tried = false;
};

// This program's module, one for the whole process.
PageViewModule& programPageViewModule();

} // namespace varnholt

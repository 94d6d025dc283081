#include "help/shared_gl_context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// The toolkit's own place for the shared context: with contexts that share asked for, the
// application object makes one there unless one is there already.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace varnholt {

namespace {

// Set up by this program, not by the toolkit: this program makes and deletes it.
QOpenGLContext* deferredContext = nullptr;
bool deferredContextTried = false; // made once; a context the system refuses stays unmade

// Once the application object is going, before the window system is let go of.
void deleteDeferredContext()
{
    if (qt_gl_global_share_context() == deferredContext)
        qt_gl_set_global_share_context(nullptr);
    delete deferredContext;
    deferredContext = nullptr;
}

} // namespace

void deferSharedOpenGLContext()
{
    Q_ASSERT(QCoreApplication::instance() == nullptr);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (deferredContext != nullptr || qt_gl_global_share_context() != nullptr)
        return;
    deferredContext = new QOpenGLContext;
    qt_gl_set_global_share_context(deferredContext);
    qAddPostRoutine(deleteDeferredContext);
}

void makeSharedOpenGLContext()
{
    if (deferredContext == nullptr || deferredContextTried)
        return;
    deferredContextTried = true;
    // As the toolkit makes its own: the default format, on the primary screen. Where the
    // system has no OpenGL the context stays invalid, and the web engine draws without it.
    deferredContext->setScreen(QGuiApplication::primaryScreen());
    deferredContext->setFormat(QSurfaceFormat::defaultFormat());
    deferredContext->create();
}

} // namespace varnholt

// Varnholt: gives many files new names in one go.
#include <csignal>

#include <QApplication>

#include "app/frm_main.h"

int main(int argc, char* argv[])
{
    // A write past the file-size limit then fails with "File too large" like any other
    // write, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The help browser's web view needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnholt"));
    varnholt::FrmMain window;
    window.show();
    return QApplication::exec();
}

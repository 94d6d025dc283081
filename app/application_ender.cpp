/*
 * Closes every window first, then asks the application's event loop to end.
 */
#include "app/application_ender.h"

#include <QApplication>

namespace varnholt {

void QuitApplicationEnder::endProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace varnholt

// The hourglass of a run, as the application's override cursor.
#include "widgets/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace varnholt {

void beginWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void endWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace varnholt

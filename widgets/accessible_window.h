// Top-level windows made from a plain QWidget: assistive technology sees such a widget as
// a client area (a "filler") rather than a window unless it is told otherwise, and a
// screen reader then neither lists the window nor reads its title as one.
#pragma once

#include <QMetaObject>

namespace varnholt {

// From now on every widget of this class (and of classes made from it) is exposed with the
// window role. Call it before the first widget of the class is asked about.
void exposeAsAccessibleWindow(const QMetaObject& windowClass);

} // namespace varnholt

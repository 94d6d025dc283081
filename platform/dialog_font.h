// The dialog font of the windows and the rule that no caption is ever clipped.
#pragma once

#include <QFont>

class QWidget;

namespace varnholt {

// "MS Sans Serif" where it exists, else a face of the same narrow metrics (Liberation
// Sans is metric-compatible with Arial) rather than the wider default sans serif.
QFont dialogFont(double pointSize);

// Steps the widget's font down, a quarter point at a time, until its caption fits its
// box. Works for labels, check boxes, option buttons and push buttons.
void shrinkFontToFit(QWidget* widget);

} // namespace varnholt

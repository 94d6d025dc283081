// The dialog font of the windows and the rule that no caption is ever clipped.
#pragma once

#include <QFont>
#include <QList>

class QWidget;

namespace varnholt {

// "MS Sans Serif" where it exists, else a face of the same narrow metrics (Liberation
// Sans is metric-compatible with Arial) rather than the wider default sans serif.
QFont dialogFont(double pointSize);

// Gives every widget of the group the first one's font at one size: the largest, a
// quarter point at a time down from the first one's, at which every caption fits its
// box. Captions that stand together are drawn alike, so the group shrinks as one rather
// than the longest caption alone. Works for labels, check boxes, option buttons and push
// buttons.
void fitCaptionsTogether(const QList<QWidget*>& group);

} // namespace varnholt

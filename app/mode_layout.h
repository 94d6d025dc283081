// Where the naming modes' controls stand in the main window, in twips: the one part of the
// window a new mode's fields need an edit in. A control without a place here is not shown.
#pragma once

#include <QRect>
#include <string>
#include <vector>

namespace varnholt {

struct ControlPlace {
    const char* control; // objectName of a text box or tick box
    QRect rect;          // twips
    double pointSize;    // a text box's font; 0 for the dialog font
    QRect labelRect;     // a text box's label, twips
};

// The text boxes and tick boxes, each group in the order Tab visits them.
const std::vector<ControlPlace>& modeControlPlaces();
const ControlPlace* placeOf(const std::string& control);

// Option button `index`, in columns of four above the search pattern.
QRect optionRect(int index);
// Every mode's START button stands in one place.
QRect startRect();
// The order Tab visits the START buttons in; buttons not named come after them.
const std::vector<std::string>& startButtonsInTabOrder();

} // namespace varnholt

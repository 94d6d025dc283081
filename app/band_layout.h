// Where the controls below the window's first client area stand, in twips: the steps list
// and its buttons on the left, under the source pane, and on the right, under the mode
// area, the places kept for the folder-tree and numbering-order controls. One table for all
// of them, so that the band is laid out once and a control built later only takes its
// place; the band's height is made to hold every row, built or not.
#pragma once

#include <QRect>
#include <string_view>
#include <vector>

namespace varnholt {

struct BandPlace {
    const char* control; // objectName
    QRect rect;          // twips
};

// Every place of the band, each group in the order Tab visits them.
const std::vector<BandPlace>& bandPlaces();
// The place of a control of the table; an empty rectangle for a name it does not hold.
QRect bandRect(std::string_view control);
// The window's client area reaches down to here, and at least as far right as the band.
int bandBottom();
int bandRight();

} // namespace varnholt

#include "app/band_layout.h"

#include <algorithm>

namespace varnholt {

namespace {

// Below the client area as it stood before the band: nothing above this moved.
constexpr int kBottomMargin = 120;

} // namespace

const std::vector<BandPlace>& bandPlaces()
{
    static const std::vector<BandPlace> places = {
        // Just under START, which it speaks of: how many steps START runs.
        {"lblStepCount", {6720, 7380, 2535, 255}},
        {"Line2", {120, 7755, 10815, 30}},
        // The steps list, as wide as the source pane with its four buttons.
        {"lblSteps", {120, 7860, 1455, 255}},
        {"lstSteps", {120, 8130, 4815, 1725}},
        {"cmdAddStep", {5040, 8130, 1335, 375}},
        {"cmdRemoveStep", {5040, 8580, 1335, 375}},
        {"cmdMoveStepUp", {5040, 9030, 1335, 375}},
        {"cmdMoveStepDown", {5040, 9480, 1335, 375}},
        // Kept for what a run takes from folder trees, and for the order files are
        // numbered in: two columns of tick boxes as the modes' own, a choice list with its
        // label as the modes' fields.
        {"chkSubfolders", {6600, 7860, 2055, 375}},
        {"chkHiddenFolders", {8760, 7860, 2175, 375}},
        {"chkRenameFolders", {6600, 8220, 2055, 375}},
        {"chkCountPerFolder", {8760, 8220, 2175, 375}},
        {"lblOrder", {6600, 8670, 1905, 255}},
        {"cboOrder", {8520, 8640, 2415, 345}},
        {"chkDescending", {8760, 9060, 2175, 375}},
        {"chkKeepTogether", {6600, 9480, 4335, 375}},
    };
    return places;
}

QRect bandRect(std::string_view control)
{
    const auto& places = bandPlaces();
    const auto found = std::find_if(places.begin(), places.end(), [&](const BandPlace& place) {
        return control == place.control;
    });
    return found == places.end() ? QRect() : found->rect;
}

int bandBottom()
{
    int bottom = 0;
    for (const BandPlace& place : bandPlaces())
        bottom = std::max(bottom, place.rect.y() + place.rect.height());
    return bottom + kBottomMargin;
}

int bandRight()
{
    int right = 0;
    for (const BandPlace& place : bandPlaces())
        right = std::max(right, place.rect.x() + place.rect.width());
    return right;
}

} // namespace varnholt

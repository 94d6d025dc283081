#include "app/mode_layout.h"

#include <algorithm>

#include "app/controls.h"

namespace varnholt {

const std::vector<ControlPlace>& modeControlPlaces()
{
    static const std::vector<ControlPlace> places = {
        {"txtPrefixSize", {8520, 3480, 375, 360}, kFieldPointSize, {6600, 3480, 1815, 255}},
        {"txtReplacementPrefix", {8520, 3960, 1335, 345}, kFieldPointSize, {6600, 3960, 1815, 255}},
        {"txtFileLength", {8520, 3480, 375, 360}, kFieldPointSize, {6600, 3480, 1455, 255}},
        {"txtFillChar", {8520, 3960, 375, 345}, kFieldPointSize, {6600, 3960, 1815, 255}},
        {"txtSequentialPrefix",
         {8520, 3000, 1335, 345},
         kDefaultPointSize,
         {6600, 3000, 1575, 255}},
        {"txtSequentialStart", {8520, 3480, 1335, 345}, kDefaultPointSize, {6600, 3480, 1575, 255}},
        {"txtSequentialSuffix",
         {8520, 3960, 1335, 345},
         kDefaultPointSize,
         {6600, 3960, 1575, 255}},
        {"chkFileLength", {6600, 5640, 3375, 375}, 0, {}},
        {"chkFixedPrefix", {6600, 5280, 3375, 375}, 0, {}},
    };
    return places;
}

const ControlPlace* placeOf(const std::string& control)
{
    const auto& places = modeControlPlaces();
    const auto found = std::find_if(places.begin(), places.end(), [&](const ControlPlace& place) {
        return control == place.control;
    });
    return found == places.end() ? nullptr : &*found;
}

QRect optionRect(int index, int count)
{
    constexpr int kTop = 360;
    constexpr int kBottom = 2940; // the search pattern stands at 3000
    const int step = std::min(600, (kBottom - kTop) / std::max(count, 1));
    return {6720, kTop + step * index, 2055, std::min(495, step - 30)};
}

QRect startRect()
{
    return {6720, 6600, 1095, 735};
}

const std::vector<std::string>& startButtonsInTabOrder()
{
    static const std::vector<std::string> order = {"cmdLenPrefix", "cmdCharSub", "cmdCharAdd",
                                                   "cmdSequentialStart"};
    return order;
}

} // namespace varnholt

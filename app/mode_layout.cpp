/*
 * Keeps the positions of the mode controls as one constant table and finds entries in it by object
 * name. Callers walk the whole table or ask for a single control through placeOf. Option buttons
 * and the START button have no entries: their rectangles come from a formula and a constant.
 */
#include "app/mode_layout.h"

#include <algorithm>

#include "app/controls.h"

namespace varnholt {

const std::vector<ControlPlace>& modeControlPlaces()
{
    // Entries of different modes share rectangles, as txtPrefixSize, txtFileLength and txtTemplate
    // share the row at 3480; this works because only one mode's fields are shown at a time. The
    // table is built on the first call and lives until the program ends.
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
        // The modes of the second column use the same rows, their text boxes reaching to
        // the right edge of that column.
        {"txtFind", {8520, 3480, 2415, 345}, kFieldPointSize, {6600, 3480, 1815, 255}},
        {"txtReplaceWith", {8520, 3960, 2415, 345}, kFieldPointSize, {6600, 3960, 1815, 255}},
        {"cboCaseTo", {8520, 3480, 2415, 345}, kFieldPointSize, {6600, 3480, 1815, 255}},
        {"cboCasePart", {8520, 3960, 2415, 345}, kFieldPointSize, {6600, 3960, 1815, 255}},
        {"txtTemplate", {8520, 3480, 2415, 345}, kFieldPointSize, {6600, 3480, 1815, 255}},
        {"txtCounterStart", {8520, 3960, 1335, 345}, kFieldPointSize, {6600, 3960, 1815, 255}},
        {"txtCounterStep", {8520, 5280, 1335, 345}, kFieldPointSize, {6600, 5280, 1815, 255}},
        {"chkRegex", {6600, 5280, 2175, 375}, 0, {}},
        {"chkIgnoreCase", {8880, 5280, 2055, 375}, 0, {}},
        {"chkFirstMatch", {6600, 5640, 2175, 375}, 0, {}},
        {"chkWholeName", {8880, 5640, 2055, 375}, 0, {}},
        {"chkFallbackModified", {6600, 5640, 4335, 375}, 0, {}},
    };
    return places;
}

const ControlPlace* placeOf(const std::string& control)
{
    const auto& places = modeControlPlaces();
    // `control` is a std::string, so this compares characters, not pointers; the match is exact,
    // case included.
    const auto found = std::find_if(places.begin(), places.end(), [&](const ControlPlace& place) {
        return control == place.control;
    });
    // The pointer goes into the static table, so it stays valid and must not be deleted. Callers
    // have to check for null, the answer for a name without an entry.
    return found == places.end() ? nullptr : &*found;
}

QRect optionRect(int index)
{
    // Four to a column, as many columns as it takes, each to the right of the last: the
    // first four stand where they always stood.
    constexpr int kPerColumn = 4;
    // Index 3 gives column 0, row 3, at (6720, 2160); index 4 starts the next column at (8880,
    // 360). Columns are 2160 apart and buttons 2055 wide, which leaves a gap of 105.
    return {6720 + 2160 * (index / kPerColumn), 360 + 600 * (index % kPerColumn), 2055, 495};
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

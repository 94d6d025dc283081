// Whether the mode catalog and the window's layout table fit together: every field of every
// mode has a place, and no two controls share an objectName unless the catalog says one
// control serves them both. A field without a place would be hidden, and two fields with
// one objectName would be one control, both without a word; this says so instead.
#pragma once

#include <string>
#include <vector>

namespace varnholt {

struct ControlPlace;
struct ModeRow;

// What does not fit, one line each, naming the mode and the field; empty when all fits.
std::vector<std::string> catalogLayoutProblems(const std::vector<ModeRow>& catalog,
                                               const std::vector<ControlPlace>& places);

// In a debug build, stops the program with the problems of the program's own catalog and
// layout, if any; in a release build, does nothing.
void checkCatalogFitsLayout();

} // namespace varnholt

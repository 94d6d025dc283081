// How the steps list writes a step on one line: its number, its mode's caption and its
// fields as the command line would take them, "2. Change case: to=upper part=both".
#pragma once

#include <string>

namespace varnholt {

class FieldValues;
struct ModeRow;

// The fields in the catalog's order: text boxes and choice lists as KEY=VALUE (a value that
// is empty or holds a blank in quotes), tick boxes by their key when ticked.
std::string fieldSummary(const ModeRow& mode, const FieldValues& values);

std::string stepLine(int number, const ModeRow& mode, const FieldValues& values);

} // namespace varnholt

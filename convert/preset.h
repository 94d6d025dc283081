// A preset: a list of steps and, where it was given, the search pattern, kept for another
// run. Its file is JSON with a format version, the same for the window and varnholt-batch,
// written whole by the file layer (system/preset_folder.h) and readable and editable by
// hand. Here only its text: no files.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convert/mode_catalog.h"
#include "convert/step_list.h"

namespace varnholt {

// The format a preset's file is written in, and the newest this program reads.
inline constexpr int kPresetFormat = 1;

struct Preset {
    std::vector<Step> steps;
    // The search pattern, or nothing when the preset leaves the pattern as it is.
    std::optional<std::string> pattern;
};

// What is wrong with a preset's text, without the file's name ("it holds no steps").
class PresetProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The preset as the text of its file: every field of each step's mode, tick boxes as true
// or false and the others as texts, pretty-printed with a newline at the end:
//   {"format": 1, "pattern": "*.jpg", "steps": [{"mode": "replace", "enabled": true,
//    "fields": {"find": " ", "with": "_", ...}}]}
// Throws PresetProblem for a preset without steps, a step of a mode the catalog lacks, or
// a text that is not valid UTF-8 (JSON holds no other).
std::string presetText(const Preset& preset, const std::vector<ModeRow>& catalog = modeCatalog());

// The preset a file's text holds. A field left out takes the mode's value at start, a
// step without "enabled" is switched on, and a preset without "pattern" leaves the pattern
// alone. Throws PresetProblem for text that is not JSON, a wrong shape or an unknown
// entry, an unknown mode or field, a value its field could not hold (a choice the list
// does not have, a number with a sign), no steps, or a newer format.
Preset presetFromText(std::string_view text, const std::vector<ModeRow>& catalog = modeCatalog());

// Why `name` cannot name a preset, as a whole message ("A preset cannot be called "a/b":
// it holds "/"."), or "" when it can: a name is the file's name without ".json", so it
// holds no "/" nor NUL, does not begin with "." (a hidden file), and is valid UTF-8 of at
// most kPresetNameCharacters characters and kPresetNameBytes bytes.
inline constexpr std::size_t kPresetNameCharacters = 100;
inline constexpr std::size_t kPresetNameBytes = 200;
std::string presetNameProblem(std::string_view name);

} // namespace varnholt

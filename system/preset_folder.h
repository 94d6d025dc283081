// The folder of presets: one JSON file per preset, NAME.json, in the user's configuration
// folder, which the window and varnholt-batch share. Each file is written whole or not at
// all, so a preset is never found half written, whatever stops the program.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/preset.h"

namespace varnholt {

// $XDG_CONFIG_HOME/varnholt/presets, or ~/.config/varnholt/presets when that variable is
// unset, empty or not an absolute path (the home from HOME, or from the user database
// when HOME is unset).
std::filesystem::path defaultPresetFolder();

// Why a preset cannot be read, written or removed: a whole message that names the file
// and the problem ("The preset file /home/ann/.config/varnholt/presets/photos.json cannot
// be used: it holds no steps."), or why the name can name no preset.
class PresetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PresetFolder {
public:
    explicit PresetFolder(std::filesystem::path folder = defaultPresetFolder());

    const std::filesystem::path& folder() const { return m_folder; }

    // The NAME of each NAME.json that a preset may be called, in natural order; none when
    // the folder is missing.
    std::vector<std::string> names() const;
    bool has(const std::string& name) const;
    // Throws PresetError for a name no preset can have, a file that is missing or cannot
    // be read, and a text presetFromText refuses.
    Preset load(const std::string& name) const;
    // Writes a temporary file in the folder, flushes it and renames it over NAME.json, so
    // the old preset stays whole until the new one is; makes the folder, and the folders
    // above it that are missing, for the user alone. Throws PresetError.
    void save(const std::string& name, const Preset& preset);
    // Throws PresetError, also for a preset that is not there.
    void remove(const std::string& name);
    // The preset's file, for a name presetNameProblem takes.
    std::filesystem::path fileOf(const std::string& name) const;

private:
    std::filesystem::path m_folder;
};

} // namespace varnholt

/*
 * Carries a step list and an optional pattern between the command line's options and the preset
 * folder, and turns a PresetError from saving or loading into a message on standard error and a
 * failing exit status.
 */
#include "batch/presets.h"

#include <iostream>

#include "batch/exit_status.h"
#include "batch/options.h"
#include "system/preset_folder.h"

namespace varnholt::batch {

int listPresets()
{
    for (const std::string& name : PresetFolder().names())
        std::cout << name << '\n';
    return kExitDone;
}

int savePreset(const Options& options)
{
    PresetFolder folder;
    // A preset kept without a pattern leaves options.pattern as it stands when takePreset loads
    // it.
    Preset preset{options.steps, std::nullopt};
    if (options.patternGiven)
        preset.pattern = options.pattern;
    // Asked before the save: afterwards the name is there in either case.
    const bool replaces = folder.has(options.savePreset);
    try {
        folder.save(options.savePreset, preset);
    } catch (const PresetError& error) {
        std::cerr << "varnholt-batch: " << error.what() << '\n';
        return kExitFailure;
    }
    // As cp replaces a file: without a question, but not without a word.
    if (replaces)
        std::cerr << "varnholt-batch: the preset " << options.savePreset << " ("
                  << folder.fileOf(options.savePreset).string() << ") was replaced\n";
    return kExitDone;
}

int takePreset(Options& options)
{
    try {
        // Loading comes first, so that a load that throws leaves `options` untouched.
        Preset preset = PresetFolder().load(options.preset);
        options.steps = std::move(preset.steps);
        if (!options.patternGiven && preset.pattern)
            options.pattern = *preset.pattern;
    } catch (const PresetError& error) {
        std::cerr << "varnholt-batch: " << error.what() << '\n';
        return kExitNoInput;
    }
    return kExitDone;
}

} // namespace varnholt::batch

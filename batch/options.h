// The command line of varnholt-batch: what it is asked to do, read from its arguments, and
// its usage, both made from the mode catalog.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/mode_catalog.h"
#include "convert/prompter.h"
#include "convert/step_list.h"

namespace varnholt::batch {

struct Options {
    // Run: a run or dry run (after saving its steps, with --save-preset); SavePreset: only
    // that, for a line without folders; ListPresets: --presets.
    enum class Action { Help, Undo, Run, SavePreset, ListPresets, Usage };
    Action action = Action::Usage;
    std::string complaint; // Usage: what is wrong with the command line

    // MODE and each --then MODE with their options, the defaults where not given; none
    // with --preset, whose steps the run reads.
    std::vector<Step> steps;
    std::string preset;     // --preset NAME
    std::string savePreset; // --save-preset NAME
    std::filesystem::path source;
    std::filesystem::path target;
    bool deleteSource = false;
    bool overwrite = false;
    bool dryRun = false;
    bool verbose = false;           // a line for each file as it is done
    std::string format = "table";   // of a dry run's plan: table, tsv or json
    std::optional<Answer> answer;   // --answer: to every yes/no question
    std::string pattern = "*.*";    // the files of the source folder that are listed
    bool patternGiven = false;      // by --pattern, which a preset's pattern gives way to
    std::vector<std::string> files; // names in the source folder; none: every file listed
};

// The modes are those of `catalog`, the program's own by default.
Options parseOptions(const std::vector<std::string>& args,
                     const std::vector<ModeRow>& catalog = modeCatalog());

// The usage, as --help prints it and a usage error ends with.
std::string usageText(const std::vector<ModeRow>& catalog = modeCatalog());

} // namespace varnholt::batch

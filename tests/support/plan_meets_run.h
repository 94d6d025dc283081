// Whether a run does what its plan said, row by row: the plan of a case is made as the
// preview and a dry run make it (RunServices::planFolders, which asks the target folder how
// it compares names), the case is run with every question answered Yes, and the folders are
// compared with what the plan's rows lead to. Shared by the tests on plain folders and on
// drives that ignore case or keep it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "convert/name_keys.h"

namespace varnholt {
class FileServices;
class NamingMode;
} // namespace varnholt

namespace varnholt::test {

struct PlanRunCase {
    std::string mode;                  // "prefix|1|x", "fill-add|2|0", "fill-sub|0",
                                       // "sequence|prefix|start|suffix", "replace|find|with",
                                       // "steps;STEP;STEP"
    std::vector<std::string> selected; // written into the source folder, in list order
    std::vector<std::string> others;   // written into the target folder, not selected
    bool inPlace = true;
    bool deleteSource = true;
    bool overwrite = false;
};

// A mode from "kind|field|field|...", the fields in the order the mode takes them:
// "prefix|1|x", "prefix|3|x|ignore", "fill-add|2|0", "fill-sub|0", "sequence|img_|1|",
// "replace|x|X" (Find and replace, its other fields off); or a step list,
// "steps;case to=upper;sequence start=2" as support/step_text.h reads it.
std::unique_ptr<NamingMode> modeFromText(const std::string& text);

struct PlanRunResult {
    std::string differs;            // empty when the folders end as the plan said
    std::string plan;               // "old>new status; ..."
    std::vector<std::string> shown; // every message and question of the run, in order
    int placed = 0;                 // rows the plan says get their new name
    bool planIgnoresCase = false;   // how the plan found the target folder compares names
};

// Writes the case's files into `source` and `target` (one folder when in place), plans and
// runs it through `files`, and compares the folders with the plan. The plan finds out
// itself how the target folder compares names, and the run asks `files`; the folders are
// compared by the keys given: `sourceNames` for the source, `targetNames` for the target (the
// one folder of a run in place takes `targetNames`).
PlanRunResult planMeetsRun(const PlanRunCase& run, const std::filesystem::path& source,
                           const std::filesystem::path& target, FileServices& files,
                           const NameKeys& sourceNames, const NameKeys& targetNames);

} // namespace varnholt::test

// Whether a run does what its plan said, row by row: the plan of a case is made as the
// preview makes it, the case is run with every question answered Yes, and the folders are
// compared with what the plan's rows lead to. Shared by the tests on plain folders and on
// drives that ignore case.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "convert/name_keys.h"

namespace varnholt {
class FileServices;
}

namespace varnholt::test {

struct PlanRunCase {
    std::string mode;                  // "prefix|1|x", "fill-add|2|0", "fill-sub|0",
                                       // "sequence|prefix|start|suffix"
    std::vector<std::string> selected; // written into the source folder, in list order
    std::vector<std::string> others;   // written into the target folder, not selected
    bool inPlace = true;
    bool deleteSource = true;
    bool overwrite = false;
};

// Writes the case's files into `source` and `target` (one folder when in place), plans and
// runs it through `files`. Returns an empty text when the folders end as the plan said,
// else what differs. `plan` receives the plan as "old>new status; ...".
std::string planMeetsRun(const PlanRunCase& run, const std::filesystem::path& source,
                         const std::filesystem::path& target, FileServices& files,
                         const NameKeys& names, std::string* plan = nullptr);

} // namespace varnholt::test

// What a run will do, computed before it starts and without touching the disk: every selected
// entry's old name, new name and status, with the same rule code and the same order as the
// run. A preview shows it; `varnholt-batch --dry-run` prints it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "convert/file_facts.h"
#include "convert/name_keys.h"
#include "convert/plan_rows.h"
#include "convert/plan_status.h"
#include "convert/run_request.h"
#include "convert/selection_index.h"

namespace varnholt {

class NamingMode;

struct PlanRow {
    std::string oldName;
    std::string newName; // empty when the rule gives none
    PlanStatus status = PlanStatus::Rename;
    std::string detail; // the message the run will show for this entry, if any
};

// What the plan knows of the run's folders, found by looking at them, never by writing.
struct PlanFolders {
    bool sameDirectory = false; // source and target are one folder
    // How the target folder compares names (the source folder too when they are one).
    NameKeys targetNames;
    // Whether the target folder holds an entry of that name now, compared as targetNames
    // compares.
    std::function<bool(const std::string&)> targetHas;
    // Whether the entry of that name in the target folder is a folder: the run fails such
    // an entry rather than asking to replace it.
    std::function<bool(const std::string&)> targetIsFolder;
    // What rules may ask of the source folder's files; none known where not given.
    std::shared_ptr<FileFacts> sourceFacts;
    // In place, the index of the request's selected names by these folders' keys, where the
    // caller keeps one for many plans of one request; a plan without it makes its own.
    std::shared_ptr<const SelectionIndex> selection;
};

struct RunPlan {
    std::string fieldProblem; // non-empty: the mode's fields stop the run before any file
    std::vector<PlanRow> rows;
    bool abandoned = false; // stopped before its end, because a newer plan was asked for
    Transfer transfer = Transfer::Copy; // the request's: whether the files are copied or moved

    int count(PlanStatus status) const;
    // Rows the run will fail, stop or ask at, or not reach.
    int problemCount() const;
    bool hasProblems() const { return !fieldProblem.empty() || problemCount() > 0; }
    // "12 to rename, 2 unchanged, 1 will ask, 1 will fail, 1 with a name problem, 3 not
    // reached": the last four only where there are any; "12 to copy" in a copy run.
    std::string summary() const;
};

// A stretch of a plan's rows, handed on while the plan goes on, so that the first rows can
// be shown long before the last ones are made. Row i is the request's selected entry i.
struct PlanBatch {
    std::string fieldProblem; // set in the one batch of a plan that the fields stop
    std::size_t rowCount = 0; // the rows of the whole plan: one per selected entry, or none
    std::size_t first = 0;    // the row this batch begins at
    PlanRows rows;
    bool last = false; // no batch of this plan follows
};
using PlanBatchSink = std::function<void(PlanBatch)>;

// The plan of the run as batches in row order: a few thousand rows first, then larger
// stretches. False when it gave up because `stop` was asked; no last batch comes then.
bool planRunInBatches(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
                      const PlanBatchSink& take, std::stop_token stop = {});

// The plan of the run; a plan asked to stop gives up between entries, abandoned.
RunPlan planRun(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
                std::stop_token stop = {});

} // namespace varnholt

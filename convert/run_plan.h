// What a run will do, computed before it starts and without touching the disk: every selected
// entry's old name, new name and status, with the same rule code and the same order as the
// run. A preview shows it; `varnholt-batch --dry-run` prints it.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "convert/file_facts.h"
#include "convert/name_keys.h"
#include "convert/run_request.h"

namespace varnholt {

class NamingMode;

enum class PlanStatus {
    Rename,              // gets its new name
    Unchanged,           // the new name is its own: nothing to do
    NameProblemAsk,      // the run will say what is wrong and ask whether to go on
    NameProblemPass,     // the run will pass it over without a word
    NameProblemTold,     // the run will say what is wrong and go on with the next entry
    Failure,             // the rule fails for this name (detail says how)
    InvalidName,         // the new name cannot be a file name, or not on this drive
    NameTooLong,         // the new name is longer than a file system allows (255 bytes)
    TargetExistsAsk,     // a file that is not part of the run has the name: the run will ask
    TargetExistsReplace, // ... and will replace it, the overwrite box being ticked
    SameNewNameAsk,      // another file of the run gets or keeps that name: the run will ask
    SameNewNameReplace,  // ... and will replace that file, the overwrite box being ticked
    Chain,               // the name is another selected file's, which moves away first
    NotReached           // an earlier entry ends the run before this one
};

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
};

struct RunPlan {
    std::string fieldProblem; // non-empty: the mode's fields stop the run before any file
    std::vector<PlanRow> rows;
    bool abandoned = false; // stopped before its end, because a newer plan was asked for

    int count(PlanStatus status) const;
    // Rows the run will fail, stop or ask at, or not reach.
    int problemCount() const;
    bool hasProblems() const { return !fieldProblem.empty() || problemCount() > 0; }
    // "12 to rename, 2 unchanged, 1 will ask, 1 will fail, 1 with a name problem, 3 not
    // reached": the last four only where there are any.
    std::string summary() const;
};

// A status is a problem when the run fails, stops or asks at that entry, or never gets to it.
bool isProblem(PlanStatus status);
// The run asks the user at that entry.
bool asksAt(PlanStatus status);
// The entry fails: in most modes that ends the run.
bool failsAt(PlanStatus status);
// A short word for a status, as a table prints it ("rename", "same new name", ...).
const char* statusText(PlanStatus status);

// The plan of the run; a plan asked to stop gives up between entries, abandoned.
RunPlan planRun(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
                std::stop_token stop = {});

} // namespace varnholt

// What the run will do with one selected entry, as its plan says, and the counts of a plan's
// statuses that its summary is made from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/run_request.h"

namespace varnholt {

enum class PlanStatus : std::uint8_t {
    Rename,              // gets its new name: copied or moved there, as the run transfers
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

constexpr std::size_t kPlanStatusCount = static_cast<std::size_t>(PlanStatus::NotReached) + 1;

// A status is a problem when the run fails, stops or asks at that entry, or never gets to it.
bool isProblem(PlanStatus status);
// The run asks the user at that entry.
bool asksAt(PlanStatus status);
// The entry fails: in most modes that ends the run.
bool failsAt(PlanStatus status);
// A short word for a status, as a table prints it: a file that gets its new name is a
// "copy as" in a copy run and a "rename" in a move; "same new name ...", and so on.
const char* statusText(PlanStatus status, Transfer transfer);

// How many rows of a plan have each status.
class PlanTally {
public:
    void add(PlanStatus status) { ++m_counts[static_cast<std::size_t>(status)]; }
    void add(const PlanTally& other);
    int count(PlanStatus status) const { return m_counts[static_cast<std::size_t>(status)]; }
    int rows() const;
    // Rows the run will fail, stop or ask at, or not reach.
    int problemCount() const;
    // "12 to rename, 2 unchanged, 1 will ask, 1 will fail, 1 with a name problem, 3 not
    // reached": the last four only where there are any. A copy run counts "12 to copy".
    std::string summary(Transfer transfer) const;

private:
    std::array<int, kPlanStatusCount> m_counts{};
};

} // namespace varnholt

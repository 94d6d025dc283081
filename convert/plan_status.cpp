/*
 * Sorts plan statuses into those that ask, those that fail and the rest, words them for display,
 * and turns the counts per status into totals and a one-line summary. asksAt and failsAt are the
 * base: isProblem builds on them, and problemCount and summary walk the counts with these tests,
 * so a change to either moves a status in all of them. The counts lie in an array indexed by the
 * status's number, which statusAt turns back into a status.
 */
#include "convert/plan_status.h"

#include "convert/messages.h"

namespace varnholt {

namespace {

// Works because the enumerators run from 0 without gaps and NotReached is the last; index must
// stay below kPlanStatusCount. An enumerator placed after NotReached would fall outside the count
// and the array.
PlanStatus statusAt(std::size_t index)
{
    return static_cast<PlanStatus>(index);
}

} // namespace

bool asksAt(PlanStatus status)
{
    return status == PlanStatus::NameProblemAsk || status == PlanStatus::TargetExistsAsk ||
           status == PlanStatus::SameNewNameAsk;
}

bool failsAt(PlanStatus status)
{
    return status == PlanStatus::Failure || status == PlanStatus::InvalidName ||
           status == PlanStatus::NameTooLong;
}

// Replacing with the overwrite box ticked and passing over a name are not problems: the run
// neither asks nor fails there.
bool isProblem(PlanStatus status)
{
    return asksAt(status) || failsAt(status) || status == PlanStatus::NameProblemTold ||
           status == PlanStatus::NotReached;
}

const char* statusText(PlanStatus status, Transfer transfer)
{
    // Rename and Chain alone are worded by the transfer; the other texts are the same for a copy
    // and a move.
    const bool copy = transfer == Transfer::Copy;
    switch (status) {
    case PlanStatus::Rename:
        return copy ? messages::kCopyAsStatus : messages::kRenameStatus;
    case PlanStatus::Unchanged:
        return "unchanged";
    case PlanStatus::NameProblemAsk:
        return "name problem, will ask";
    case PlanStatus::NameProblemPass:
        return "name problem, passed over";
    case PlanStatus::NameProblemTold:
        return "name problem, told";
    case PlanStatus::Failure:
        return "fails";
    case PlanStatus::InvalidName:
        return "invalid new name";
    case PlanStatus::NameTooLong:
        return "new name too long";
    case PlanStatus::TargetExistsAsk:
        return "target exists, will ask";
    case PlanStatus::TargetExistsReplace:
        return "target exists, will replace";
    case PlanStatus::SameNewNameAsk:
        return "same new name as another file, will ask";
    case PlanStatus::SameNewNameReplace:
        return "same new name as another file, will replace";
    case PlanStatus::Chain:
        return copy ? messages::kCopyAsAfterMoveStatus : messages::kRenameAfterMoveStatus;
    case PlanStatus::NotReached:
        return "not reached";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

void PlanTally::add(const PlanTally& other)
{
    for (std::size_t i = 0; i < kPlanStatusCount; ++i)
        m_counts[i] += other.m_counts[i];
}

int PlanTally::rows() const
{
    int found = 0;
    for (const int count : m_counts)
        found += count;
    return found;
}

int PlanTally::problemCount() const
{
    int found = 0;
    for (std::size_t i = 0; i < kPlanStatusCount; ++i)
        found += isProblem(statusAt(i)) ? m_counts[i] : 0;
    return found;
}

std::string PlanTally::summary(Transfer transfer) const
{
    // Every file that gets its new name is copied in a copy run, moved in a move.
    int transferred = 0;
    int unchanged = 0;
    int asked = 0;
    int failing = 0;
    int told = 0;
    int notReached = 0;
    // Each status goes to exactly one sum. The last branch takes what no test before it names:
    // Rename, Chain and the two Replace statuses, and also any status added later without a branch
    // of its own. With 3 Rename, 1 Chain and 2 NameProblemPass rows, transferred is 4 and
    // unchanged 2.
    for (std::size_t i = 0; i < kPlanStatusCount; ++i) {
        const PlanStatus status = statusAt(i);
        const int rows = m_counts[i];
        if (asksAt(status))
            asked += rows;
        else if (failsAt(status))
            failing += rows;
        else if (status == PlanStatus::NameProblemTold)
            told += rows;
        else if (status == PlanStatus::NotReached)
            notReached += rows;
        else if (status == PlanStatus::Unchanged || status == PlanStatus::NameProblemPass)
            unchanged += rows;
        else
            transferred += rows;
    }
    const char* const counted =
        transfer == Transfer::Copy ? messages::kToCopy : messages::kToRename;
    std::string text = std::to_string(transferred) + " " + counted + ", " +
                       std::to_string(unchanged) + " unchanged";
    if (asked > 0)
        text += ", " + std::to_string(asked) + " will ask";
    if (failing > 0)
        text += ", " + std::to_string(failing) + " will fail";
    if (told > 0)
        text += ", " + std::to_string(told) + " with a name problem";
    if (notReached > 0)
        text += ", " + std::to_string(notReached) + " not reached";
    return text;
}

} // namespace varnholt

#include "convert/run_plan.h"

#include <cstddef>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"

namespace varnholt {

namespace {

// The longest name the common Linux file systems take, in bytes.
constexpr std::size_t kLongestName = 255;

PlanStatus statusOfRule(EntryPlan::Kind kind)
{
    switch (kind) {
    case EntryPlan::Kind::NameProblemAsk:
        return PlanStatus::NameProblemAsk;
    case EntryPlan::Kind::NameProblemPass:
        return PlanStatus::NameProblemPass;
    case EntryPlan::Kind::Failure:
        return PlanStatus::Failure;
    case EntryPlan::Kind::NewName:
        break;
    }
    return PlanStatus::Rename;
}

// The new name's own faults, before any other file is looked at.
PlanStatus checkName(PlanRow& row)
{
    try {
        checkNewName(row.newName);
    } catch (const std::exception& failure) {
        row.detail = describeFailure(failure);
        return PlanStatus::InvalidName;
    }
    return row.newName.size() > kLongestName ? PlanStatus::NameTooLong : PlanStatus::Rename;
}

// Follows the run entry by entry: which names it has produced or kept, which old names it has
// freed, and which selected files are still to come.
class Planner {
public:
    Planner(NamingMode& mode, const PlanInput& input) : m_mode(mode), m_input(input) {}

    RunPlan plan()
    {
        RunPlan result;
        try {
            const FieldCheck check = m_mode.checkFieldTexts(m_input.entryCount);
            if (!check.message.empty()) {
                result.fieldProblem = check.message;
                return result;
            }
        } catch (const std::exception& failure) {
            result.fieldProblem = describeFailure(failure);
            return result;
        }
        const auto& names = m_input.selectedNames;
        m_entries.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            m_entries.push_back(m_mode.planEntry(names[i], static_cast<int>(i)));
            if (m_input.sameDirectory)
                m_waiting.emplace(names[i], i);
        }
        result.rows.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            result.rows.push_back(planRow(i));
        return result;
    }

private:
    PlanRow planRow(std::size_t i)
    {
        PlanRow row{
            m_input.selectedNames[i], {}, statusOfRule(m_entries[i].kind), m_entries[i].detail};
        if (row.status != PlanStatus::Rename)
            return row;
        row.newName = m_entries[i].newName;
        row.status = checkName(row);
        if (row.status != PlanStatus::Rename)
            return row;
        row.status = placement(i, row.newName);
        if (row.status == PlanStatus::SameNewName)
            row.detail = std::string(messages::kTwoFilesOneName) + ": " + row.newName;
        if (row.status == PlanStatus::Unchanged || row.status == PlanStatus::Rename ||
            row.status == PlanStatus::Chain || row.status == PlanStatus::TargetExistsAsk ||
            row.status == PlanStatus::TargetExistsReplace) {
            m_produced.insert(row.newName);
            if (m_input.sameDirectory && m_input.deleteSource && row.newName != row.oldName)
                m_freed.insert(row.oldName);
        }
        return row;
    }

    PlanStatus placement(std::size_t i, const std::string& newName)
    {
        if (m_input.sameDirectory && newName == m_input.selectedNames[i])
            return PlanStatus::Unchanged;
        if (m_produced.count(newName) > 0)
            return PlanStatus::SameNewName;
        if (const auto later = m_waiting.find(newName);
            later != m_waiting.end() && later->second > i)
            return willMove(later->second) ? PlanStatus::Chain : PlanStatus::SameNewName;
        const bool taken =
            m_input.targetHas && m_input.targetHas(newName) && m_freed.count(newName) == 0;
        if (!taken)
            return PlanStatus::Rename;
        return m_input.overwriteTicked ? PlanStatus::TargetExistsReplace
                                       : PlanStatus::TargetExistsAsk;
    }

    bool willMove(std::size_t j) const
    {
        const EntryPlan& entry = m_entries[j];
        if (entry.kind != EntryPlan::Kind::NewName || entry.newName == m_input.selectedNames[j])
            return false;
        PlanRow probe{{}, entry.newName, PlanStatus::Rename, {}};
        return checkName(probe) == PlanStatus::Rename;
    }

    NamingMode& m_mode;
    const PlanInput& m_input;
    std::vector<EntryPlan> m_entries;
    std::unordered_map<std::string_view, std::size_t> m_waiting;
    std::unordered_set<std::string> m_produced;
    std::unordered_set<std::string> m_freed;
};

} // namespace

bool isProblem(PlanStatus status)
{
    switch (status) {
    case PlanStatus::NameProblemAsk:
    case PlanStatus::Failure:
    case PlanStatus::InvalidName:
    case PlanStatus::NameTooLong:
    case PlanStatus::TargetExistsAsk:
    case PlanStatus::SameNewName:
        return true;
    case PlanStatus::Rename:
    case PlanStatus::Unchanged:
    case PlanStatus::NameProblemPass:
    case PlanStatus::TargetExistsReplace:
    case PlanStatus::Chain:
        return false;
    }
    return true;
}

const char* statusText(PlanStatus status)
{
    switch (status) {
    case PlanStatus::Rename:
        return "rename";
    case PlanStatus::Unchanged:
        return "unchanged";
    case PlanStatus::NameProblemAsk:
        return "name problem, will ask";
    case PlanStatus::NameProblemPass:
        return "name problem, passed over";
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
    case PlanStatus::SameNewName:
        return "same new name as another file";
    case PlanStatus::Chain:
        return "rename, after the file of that name moves";
    }
    return "";
}

int RunPlan::count(PlanStatus status) const
{
    int found = 0;
    for (const auto& row : rows)
        found += row.status == status ? 1 : 0;
    return found;
}

int RunPlan::problemCount() const
{
    int found = 0;
    for (const auto& row : rows)
        found += isProblem(row.status) ? 1 : 0;
    return found;
}

std::string RunPlan::summary() const
{
    if (!fieldProblem.empty())
        return fieldProblem;
    const int renamed = count(PlanStatus::Rename) + count(PlanStatus::Chain) +
                        count(PlanStatus::TargetExistsReplace);
    const int unchanged = count(PlanStatus::Unchanged) + count(PlanStatus::NameProblemPass);
    const int conflicts = problemCount();
    return std::to_string(renamed) + " to rename, " + std::to_string(unchanged) + " unchanged, " +
           std::to_string(conflicts) + (conflicts == 1 ? " conflict" : " conflicts");
}

RunPlan planRun(NamingMode& mode, const PlanInput& input)
{
    return Planner(mode, input).plan();
}

} // namespace varnholt

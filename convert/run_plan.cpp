#include "convert/run_plan.h"

#include <cstddef>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"

namespace varnholt {

namespace {

// A name problem of a mode that tells it without a question is no question of the run.
PlanStatus statusOfRule(EntryPlan::Kind kind, const NamingMode& mode)
{
    switch (kind) {
    case EntryPlan::Kind::NameProblemAsk:
        return mode.asksAboutProblems() ? PlanStatus::NameProblemAsk : PlanStatus::NameProblemTold;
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
PlanStatus checkName(PlanRow& row, const NameKeys& names)
{
    try {
        checkNewName(row.newName);
    } catch (const std::exception& failure) {
        row.detail = describeFailure(failure);
        return PlanStatus::InvalidName;
    }
    if (names.refuses(row.newName)) {
        row.detail = std::string(messages::kRefusedByDrive) + ": " + row.newName;
        return PlanStatus::InvalidName;
    }
    return row.newName.size() > kLongestName ? PlanStatus::NameTooLong : PlanStatus::Rename;
}

// Follows the run entry by entry: which names it has produced or kept, which old names it has
// freed, which selected files are still to come, and whether it is still going. Names are
// compared by the target folder's keys, as its drive compares them.
class Planner {
public:
    Planner(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
            std::stop_token stop)
        : m_mode(mode), m_request(request), m_folders(folders), m_names(folders.targetNames),
          m_facts(folders.sourceFacts ? folders.sourceFacts : std::make_shared<FileFacts>()),
          m_stop(std::move(stop))
    {
    }

    RunPlan plan()
    {
        RunPlan result;
        try {
            const FieldCheck check = m_mode.checkFieldTexts(m_request.listSize);
            if (!check.message.empty()) {
                result.fieldProblem = check.message;
                return result;
            }
        } catch (const std::exception& failure) {
            result.fieldProblem = describeFailure(failure);
            return result;
        }
        const auto& names = m_request.selectedNames;
        m_entries.reserve(names.size());
        if (m_names.ignoresCase())
            m_keys.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (stopAsked(i, result))
                return result;
            m_entries.push_back(m_mode.planEntry(names[i], static_cast<int>(i), *m_facts));
            if (m_names.ignoresCase())
                m_keys.push_back(m_names.key(names[i]));
            if (m_folders.sameDirectory)
                m_waiting.emplace(keyOf(i), i);
        }
        result.rows.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (stopAsked(i, result))
                return result;
            result.rows.push_back(planRow(i));
        }
        return result;
    }

private:
    // Looked at every few thousand entries: often enough to give up within milliseconds.
    bool stopAsked(std::size_t i, RunPlan& result) const
    {
        constexpr std::size_t kEntriesBetweenLooks = 4096;
        if (i % kEntriesBetweenLooks != 0 || !m_stop.stop_requested())
            return false;
        result.abandoned = true;
        return true;
    }

    // The selected entry's old name as the folder compares it.
    std::string_view keyOf(std::size_t i) const
    {
        return m_names.ignoresCase() ? std::string_view(m_keys[i])
                                     : std::string_view(m_request.selectedNames[i]);
    }

    PlanRow planRow(std::size_t i)
    {
        PlanRow row{m_request.selectedNames[i],
                    {},
                    statusOfRule(m_entries[i].kind, m_mode),
                    m_entries[i].detail};
        if (m_ended) {
            row.status = PlanStatus::NotReached;
            row.detail.clear();
            return row;
        }
        if (row.status == PlanStatus::Rename) {
            row.newName = m_entries[i].newName;
            row.status = checkName(row, m_names);
        }
        if (row.status == PlanStatus::Rename)
            placeRow(i, row);
        // A failure ends the run, but in a mode that reports it and goes on.
        m_ended = failsAt(row.status) && !m_mode.trapsFailures();
        return row;
    }

    void placeRow(std::size_t i, PlanRow& row)
    {
        const std::string key = m_names.key(row.newName);
        row.status = placement(i, row.newName, key);
        if (row.status == PlanStatus::Unchanged && row.newName != row.oldName)
            row.detail = messages::kOnlyCaseDiffers;
        if (row.status == PlanStatus::SameNewNameAsk ||
            row.status == PlanStatus::SameNewNameReplace)
            row.detail = std::string(messages::kTwoFilesOneName) + ": " + row.newName;
        if (row.status == PlanStatus::Failure)
            row.detail = FileError::isDirectory(m_request.targetDirectory / row.newName).fullText();
        m_produced.insert(key);
        if (m_folders.sameDirectory && m_request.deleteSource &&
            row.status != PlanStatus::Unchanged)
            m_freed.insert(std::string(keyOf(i)));
    }

    PlanStatus placement(std::size_t i, const std::string& newName, const std::string& key)
    {
        // In place, a name that differs only in case on a drive that ignores case is the
        // file's own: a move gives it the new spelling, a copy leaves it as it is.
        if (m_folders.sameDirectory && key == keyOf(i))
            return newName != m_request.selectedNames[i] && m_request.deleteSource
                       ? PlanStatus::Rename
                       : PlanStatus::Unchanged;
        if (m_produced.count(key) > 0)
            return replaceStatus(PlanStatus::SameNewNameAsk, PlanStatus::SameNewNameReplace);
        if (const auto later = m_waiting.find(key); later != m_waiting.end() && later->second > i) {
            if (willMove(later->second))
                return PlanStatus::Chain;
            return replaceStatus(PlanStatus::SameNewNameAsk, PlanStatus::SameNewNameReplace);
        }
        const bool taken =
            m_folders.targetHas && m_folders.targetHas(newName) && m_freed.count(key) == 0;
        if (!taken)
            return PlanStatus::Rename;
        if (m_folders.targetIsFolder && m_folders.targetIsFolder(newName))
            return PlanStatus::Failure;
        return replaceStatus(PlanStatus::TargetExistsAsk, PlanStatus::TargetExistsReplace);
    }

    PlanStatus replaceStatus(PlanStatus ask, PlanStatus replace) const
    {
        return m_request.overwrite ? replace : ask;
    }

    // Whether the later entry j will take a new name of its own (and so moves aside first),
    // as the run decides it: by its plan alone, before any earlier entry ended the run.
    bool willMove(std::size_t j) const
    {
        const EntryPlan& entry = m_entries[j];
        if (entry.kind != EntryPlan::Kind::NewName ||
            m_names.same(entry.newName, m_request.selectedNames[j]))
            return false;
        // The run moves it aside whenever the name is a file name at all; a name the drive
        // refuses, or one too long for it, fails only in the entry's own turn.
        PlanRow probe{{}, entry.newName, PlanStatus::Rename, {}};
        return checkName(probe, NameKeys()) != PlanStatus::InvalidName;
    }

    NamingMode& m_mode;
    const RunRequest& m_request;
    const PlanFolders& m_folders;
    const NameKeys m_names;
    std::shared_ptr<FileFacts> m_facts;
    std::vector<EntryPlan> m_entries;
    std::vector<std::string> m_keys; // of the selected names, where case is ignored
    std::unordered_map<std::string_view, std::size_t> m_waiting;
    std::unordered_set<std::string> m_produced;
    std::unordered_set<std::string> m_freed;
    bool m_ended = false; // an entry ended the run
    std::stop_token m_stop;
};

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

bool isProblem(PlanStatus status)
{
    return asksAt(status) || failsAt(status) || status == PlanStatus::NameProblemTold ||
           status == PlanStatus::NotReached;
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
        return "rename, after the file of that name moves";
    case PlanStatus::NotReached:
        return "not reached";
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
    int renamed = 0;
    int unchanged = 0;
    int asked = 0;
    int failing = 0;
    int told = 0;
    int notReached = 0;
    for (const auto& row : rows) {
        if (asksAt(row.status))
            ++asked;
        else if (failsAt(row.status))
            ++failing;
        else if (row.status == PlanStatus::NameProblemTold)
            ++told;
        else if (row.status == PlanStatus::NotReached)
            ++notReached;
        else if (row.status == PlanStatus::Unchanged || row.status == PlanStatus::NameProblemPass)
            ++unchanged;
        else
            ++renamed;
    }
    std::string text =
        std::to_string(renamed) + " to rename, " + std::to_string(unchanged) + " unchanged";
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

RunPlan planRun(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
                std::stop_token stop)
{
    return Planner(mode, request, folders, std::move(stop)).plan();
}

} // namespace varnholt

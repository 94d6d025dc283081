#include "convert/run_plan.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/name_table.h"
#include "convert/naming_mode.h"
#include "convert/selection_index.h"

namespace varnholt {

namespace {

// The first rows go out at once, so that a view can show them while the rest are made; the
// rest in stretches large enough that handing them on costs little.
constexpr std::size_t kFirstBatchRows = 4096;
constexpr std::size_t kBatchRows = 65536;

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
// compared by the target folder's keys, as its drive compares them. Row i depends only on
// the entries before it and, for a chain, on the rule's result for the one later entry whose
// name it takes: that result is asked for when needed, so rows go out as they are made.
class Planner {
public:
    Planner(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
            const PlanBatchSink& take, std::stop_token stop)
        : m_mode(mode), m_request(request), m_folders(folders), m_names(folders.targetNames),
          m_facts(folders.sourceFacts ? folders.sourceFacts : std::make_shared<FileFacts>()),
          m_take(take), m_stop(std::move(stop))
    {
    }

    bool plan()
    {
        PlanBatch batch;
        if (fieldsStop(batch.fieldProblem)) {
            batch.last = true;
            m_take(std::move(batch));
            return true;
        }
        const std::size_t entries = static_cast<std::size_t>(m_request.selectedCount());
        if (m_folders.sameDirectory)
            noteWaitingEntries();
        batch.rowCount = entries;
        std::size_t batchEnd = std::min(entries, kFirstBatchRows);
        batch.rows.reserve(batchEnd);
        for (std::size_t i = 0; i < entries; ++i) {
            if (stopAsked(i))
                return false;
            planRow(i, batch.rows);
            if (i + 1 == batchEnd) {
                batch.last = batchEnd == entries;
                m_take(std::exchange(batch, PlanBatch{}));
                batch.rowCount = entries;
                batch.first = batchEnd;
                batchEnd = std::min(entries, batchEnd + kBatchRows);
                batch.rows.reserve(batchEnd - batch.first);
            }
        }
        if (entries == 0) {
            batch.last = true;
            m_take(std::move(batch));
        }
        return true;
    }

private:
    bool fieldsStop(std::string& problem) const
    {
        try {
            problem = m_mode.checkFieldTexts(m_request.listSize).message;
        } catch (const std::exception& failure) {
            problem = describeFailure(failure);
        }
        return !problem.empty();
    }

    // In place, every selected file's old name, so that a row can tell a name that a later
    // file of the run still holds.
    void noteWaitingEntries()
    {
        if (m_folders.selection)
            m_waiting = m_folders.selection;
        else
            m_waiting = std::make_shared<const SelectionIndex>(m_request, m_names);
    }

    // Looked at every few thousand entries: often enough to give up within milliseconds.
    bool stopAsked(std::size_t i) const
    {
        constexpr std::size_t kEntriesBetweenLooks = 4096;
        return i % kEntriesBetweenLooks == 0 && m_stop.stop_requested();
    }

    // The selected entry's old name as the folder compares it (only in place).
    std::string_view keyOf(std::size_t i) const { return m_waiting->keyOf(i); }

    // The rule's result for entry i, made now unless a row before asked for it already.
    EntryPlan takeEntry(std::size_t i)
    {
        if (const auto early = m_ahead.find(i); early != m_ahead.end()) {
            EntryPlan entry = std::move(early->second);
            m_ahead.erase(early);
            return entry;
        }
        return m_mode.planEntry(std::string(m_request.selectedName(i)), static_cast<int>(i),
                                *m_facts);
    }

    const EntryPlan& entryAhead(std::size_t j)
    {
        auto early = m_ahead.find(j);
        if (early == m_ahead.end())
            early = m_ahead
                        .emplace(j, m_mode.planEntry(std::string(m_request.selectedName(j)),
                                                     static_cast<int>(j), *m_facts))
                        .first;
        return early->second;
    }

    void planRow(std::size_t i, PlanRows& rows)
    {
        EntryPlan entry = takeEntry(i);
        if (m_ended) {
            rows.add(PlanStatus::NotReached, {}, {});
            return;
        }
        PlanRow row{{}, {}, statusOfRule(entry.kind, m_mode), std::move(entry.detail)};
        if (row.status == PlanStatus::Rename) {
            row.newName = std::move(entry.newName);
            row.status = checkName(row, m_names);
        }
        if (row.status == PlanStatus::Rename)
            placeRow(i, row);
        // A failure ends the run, but in a mode that reports it and goes on.
        m_ended = failsAt(row.status) && !m_mode.trapsFailures();
        rows.add(row.status, row.newName, row.detail);
    }

    void placeRow(std::size_t i, PlanRow& row)
    {
        const std::string key = m_names.key(row.newName);
        row.status = placement(i, row.newName, key);
        if (row.status == PlanStatus::Unchanged && row.newName != m_request.selectedName(i))
            row.detail = messages::kOnlyCaseDiffers;
        if (row.status == PlanStatus::SameNewNameAsk ||
            row.status == PlanStatus::SameNewNameReplace)
            row.detail = std::string(messages::kTwoFilesOneName) + ": " + row.newName;
        if (row.status == PlanStatus::Failure)
            row.detail = FileError::isDirectory(m_request.targetDirectory / row.newName).fullText();
        m_produced.insert(key, 0);
        if (m_folders.sameDirectory && m_request.deleteSource &&
            row.status != PlanStatus::Unchanged)
            m_freed.insert(keyOf(i), 0);
    }

    PlanStatus placement(std::size_t i, const std::string& newName, const std::string& key)
    {
        // In place, a name that differs only in case on a drive that ignores case is the
        // file's own: a move gives it the new spelling, a copy leaves it as it is.
        if (m_folders.sameDirectory && key == keyOf(i))
            return newName != m_request.selectedName(i) && m_request.deleteSource
                       ? PlanStatus::Rename
                       : PlanStatus::Unchanged;
        if (m_produced.contains(key))
            return replaceStatus(PlanStatus::SameNewNameAsk, PlanStatus::SameNewNameReplace);
        if (const auto later = m_waiting ? m_waiting->find(key) : std::nullopt;
            later && *later > i) {
            if (willMove(*later))
                return PlanStatus::Chain;
            return replaceStatus(PlanStatus::SameNewNameAsk, PlanStatus::SameNewNameReplace);
        }
        const bool taken =
            m_folders.targetHas && m_folders.targetHas(newName) && !m_freed.contains(key);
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
    bool willMove(std::size_t j)
    {
        const EntryPlan& entry = entryAhead(j);
        if (entry.kind != EntryPlan::Kind::NewName ||
            m_names.same(entry.newName, m_request.selectedName(j)))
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
    const PlanBatchSink& m_take;
    // Rules' results for later entries that a row asked for, until their own turn.
    std::unordered_map<std::size_t, EntryPlan> m_ahead;
    std::shared_ptr<const SelectionIndex> m_waiting; // the selected old names, in place
    NameTable m_produced;
    NameTable m_freed;
    bool m_ended = false; // an entry ended the run
    std::stop_token m_stop;
};

} // namespace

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
    PlanTally tally;
    for (const auto& row : rows)
        tally.add(row.status);
    return tally.summary(transfer);
}

bool planRunInBatches(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
                      const PlanBatchSink& take, std::stop_token stop)
{
    return Planner(mode, request, folders, take, std::move(stop)).plan();
}

RunPlan planRun(NamingMode& mode, const RunRequest& request, const PlanFolders& folders,
                std::stop_token stop)
{
    RunPlan result;
    result.transfer = request.transfer();
    const auto take = [&](PlanBatch batch) {
        result.fieldProblem = std::move(batch.fieldProblem);
        result.rows.reserve(batch.rowCount);
        for (std::size_t i = 0; i < batch.rows.size(); ++i)
            result.rows.push_back({std::string(request.selectedName(batch.first + i)),
                                   std::string(batch.rows.newName(i)), batch.rows.status(i),
                                   std::string(batch.rows.detail(i))});
    };
    result.abandoned = !planRunInBatches(mode, request, folders, take, std::move(stop));
    return result;
}

} // namespace varnholt

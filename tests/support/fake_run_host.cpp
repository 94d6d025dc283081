/*
 * Stands in for the window in tests of whole runs: it builds the run's request from a list the
 * test sets up, then records what the run reports. A test fills the list, takes the request, and
 * afterwards reads the recorded calls and outcomes. Both records keep growing over several runs;
 * only the tick counter starts afresh.
 */
#include "support/fake_run_host.h"

#include <algorithm>
#include <utility>

namespace varnholt::test {

FakeRunHost::FakeRunHost(std::filesystem::path sourceDir, std::filesystem::path targetDir)
    : source(std::move(sourceDir)), target(std::move(targetDir))
{
}

void FakeRunHost::listSource(bool selectAll)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        // A link to a directory is left out too, as the check follows links.
        if (!entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    // A directory is read in no particular order, so sorting keeps the indexes the same from run
    // to run.
    std::sort(names.begin(), names.end());
    setEntries(std::move(names), selectAll);
}

void FakeRunHost::setEntries(std::vector<std::string> names, bool selectAll)
{
    entries = std::move(names);
    // Keeps one flag per entry; request() relies on both lists having the same length.
    selected.assign(entries.size(), selectAll);
}

void FakeRunHost::select(const std::string& name, bool isSelected)
{
    const auto found = std::find(entries.begin(), entries.end(), name);
    // A name not in the list is ignored, and of duplicates only the first is changed.
    if (found != entries.end())
        selected[static_cast<std::size_t>(found - entries.begin())] = isSelected;
}

int FakeRunHost::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

RunRequest FakeRunHost::request() const
{
    RunRequest request;
    request.sourceDirectory = source;
    request.targetDirectory = target;
    request.deleteSource = deleteSource;
    request.overwrite = overwrite;
    request.listSize = static_cast<int>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The index is the place in the whole list: with only the third of three entries selected,
        // it is 2.
        if (selected[i])
            request.select(static_cast<int>(i), entries[i]);
    }
    return request;
}

void FakeRunHost::runStarted()
{
    m_entries = 0;
    calls.insert(calls.end(), {"beginWait", "showProgress", "repaint"});
}

bool FakeRunHost::entryDone(const EntryDone& done)
{
    // `done.entries` is a running total: going from 2 to 5 adds three ticks, and a repeated total
    // adds none.
    for (; m_entries < done.entries; ++m_entries)
        calls.push_back("tick");
    if (const FileOutcome* outcome = done.outcome) {
        const std::string oldName(outcome->oldName);
        const std::string why = " (" + std::string(outcome->detail) + ")";
        switch (outcome->kind) {
        case FileOutcome::Kind::Renamed:
            outcomes.push_back("renamed:" + oldName + "->" + std::string(outcome->newName));
            break;
        case FileOutcome::Kind::Unchanged:
            outcomes.push_back("unchanged:" + oldName);
            break;
        case FileOutcome::Kind::LeftAlone:
            outcomes.push_back("left alone:" + oldName + why);
            break;
        case FileOutcome::Kind::Failed:
            outcomes.push_back("failed:" + oldName + why);
            break;
        }
    }
    return false;
}

void FakeRunHost::runEnded(RunEnd end)
{
    switch (end) {
    case RunEnd::Stopped:
        calls.insert(calls.end(), {"endWait", "hideProgress"});
        break;
    case RunEnd::Finished:
        rereadSource();
        rereadTarget();
        calls.insert(calls.end(), {"writeTotals", "recount", "endWait", "hideProgress"});
        break;
    case RunEnd::Failed:
        // Recorded before the re-read, so they stand in the record even if its hook throws.
        calls.insert(calls.end(), {"endWait", "hideProgress", "repaint"});
        rereadSource();
        break;
    case RunEnd::Undone:
        rereadSource();
        rereadTarget();
        calls.insert(calls.end(), {"writeTotals", "recount", "hideProgress", "endWait"});
        break;
    }
}

void FakeRunHost::rereadSource()
{
    // Recorded before the hook runs, so a hook that throws still leaves its call behind.
    calls.push_back("rereadSource");
    if (onRereadSource)
        onRereadSource();
}

void FakeRunHost::rereadTarget()
{
    calls.push_back("rereadTarget");
    if (onRereadTarget)
        onRereadTarget();
}

} // namespace varnholt::test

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
        if (!entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    setEntries(std::move(names), selectAll);
}

void FakeRunHost::setEntries(std::vector<std::string> names, bool selectAll)
{
    entries = std::move(names);
    selected.assign(entries.size(), selectAll);
}

void FakeRunHost::select(const std::string& name, bool isSelected)
{
    const auto found = std::find(entries.begin(), entries.end(), name);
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
        if (selected[i])
            request.select(static_cast<int>(i), entries[i]);
    }
    return request;
}

void FakeRunHost::rereadSourceList()
{
    calls.push_back("rereadSource");
    if (onRereadSource)
        onRereadSource();
}

void FakeRunHost::rereadTargetList()
{
    calls.push_back("rereadTarget");
    if (onRereadTarget)
        onRereadTarget();
}

} // namespace varnholt::test

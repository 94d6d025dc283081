// A RunHost for tests of whole runs: the source list is set by the test, and every call
// the run makes of the window is recorded in order.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/run_host.h"

namespace varnholt::test {

class FakeRunHost : public RunHost {
public:
    FakeRunHost() = default;
    FakeRunHost(std::filesystem::path source, std::filesystem::path target);

    // The list as the source directory holds it now (names in byte order), all selected
    // or none.
    void listSource(bool selectAll = true);
    void setEntries(std::vector<std::string> names, bool selectAll = true);
    void select(const std::string& name, bool selected = true);

    std::filesystem::path source;
    std::filesystem::path target;
    bool deleteSource = false;
    bool overwrite = false;
    std::vector<std::string> entries;
    std::vector<bool> selected;

    // Each call, in order: "beginWait", "endWait", "showProgress", "tick", "hideProgress",
    // "repaint", "focus:SourceList" (or FileLength, FillChar), "rereadSource",
    // "rereadTarget", "writeTotals", "recount".
    std::vector<std::string> calls;
    int count(const std::string& call) const;
    bool called(const std::string& call) const { return count(call) > 0; }

    // Runs inside rereadSourceList (or rereadTargetList), e.g. to throw.
    std::function<void()> onRereadSource;
    std::function<void()> onRereadTarget;

    int entryCount() const override { return static_cast<int>(entries.size()); }
    std::string entryName(int index) const override;
    bool isSelected(int index) const override;
    std::filesystem::path sourceDirectory() const override { return source; }
    std::filesystem::path targetDirectory() const override { return target; }
    bool deleteSourceTicked() const override { return deleteSource; }
    bool overwriteTicked() const override { return overwrite; }
    void beginWait() override { calls.push_back("beginWait"); }
    void endWait() override { calls.push_back("endWait"); }
    void showProgress() override { calls.push_back("showProgress"); }
    void tickProgress() override { calls.push_back("tick"); }
    void hideProgress() override { calls.push_back("hideProgress"); }
    void repaintNow() override { calls.push_back("repaint"); }
    void focus(FocusTarget target) override;
    void rereadSourceList() override;
    void rereadTargetList() override;
    void writeTotals() override { calls.push_back("writeTotals"); }
    void recountSelection() override { calls.push_back("recount"); }
};

} // namespace varnholt::test

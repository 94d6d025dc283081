// A RunHost for tests of whole runs: the source list is set by the test (request() makes
// the run's request of it), and every call the run makes of the window is recorded in order.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/run_host.h"
#include "convert/run_request.h"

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
    // "repaint", "focus:source list" (or a field's key: "focus:length"), "rereadSource",
    // "rereadTarget", "writeTotals", "recount".
    std::vector<std::string> calls;
    int count(const std::string& call) const;
    bool called(const std::string& call) const { return count(call) > 0; }

    // Runs inside rereadSourceList (or rereadTargetList), e.g. to throw.
    std::function<void()> onRereadSource;
    std::function<void()> onRereadTarget;

    // What the list, folders and boxes ask of a run now.
    RunRequest request() const;

    void beginWait() override { calls.push_back("beginWait"); }
    void endWait() override { calls.push_back("endWait"); }
    void showProgress() override { calls.push_back("showProgress"); }
    void tickProgress() override { calls.push_back("tick"); }
    void hideProgress() override { calls.push_back("hideProgress"); }
    void repaintNow() override { calls.push_back("repaint"); }
    void focus(const std::string& field) override { calls.push_back("focus:" + field); }
    void rereadSourceList() override;
    void rereadTargetList() override;
    void writeTotals() override { calls.push_back("writeTotals"); }
    void recountSelection() override { calls.push_back("recount"); }
};

} // namespace varnholt::test

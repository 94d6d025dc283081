// A RunHost for tests of whole runs: the source list is set by the test (request() makes
// the run's request of it), and what the run tells the window is recorded in order, in the
// steps the window takes for it.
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

    // What the run told, in order, as the window carries it out: "beginWait",
    // "showProgress", "repaint" when it starts; "tick" for each entry of the list behind it;
    // "focus:source list" (or a field's key: "focus:length"); and at its end "rereadSource",
    // "rereadTarget", "writeTotals", "recount", "endWait", "hideProgress" (and "repaint"
    // after a failure) as RunEnd says.
    std::vector<std::string> calls;
    int count(const std::string& call) const;
    bool called(const std::string& call) const { return count(call) > 0; }
    // What became of each selected file, in the order told: "renamed:OLD->NEW",
    // "unchanged:OLD", "left alone:OLD (why)", "failed:OLD (why)".
    std::vector<std::string> outcomes;

    // Runs where the source (or target) list is re-read, e.g. to throw.
    std::function<void()> onRereadSource;
    std::function<void()> onRereadTarget;

    // What the list, folders and boxes ask of a run now.
    RunRequest request() const;

    void runStarted() override;
    bool entryDone(const EntryDone& done) override;
    void focus(const std::string& field) override { calls.push_back("focus:" + field); }
    void runEnded(RunEnd end) override;

private:
    void rereadSource();
    void rereadTarget();

    int m_entries = 0; // of the list, behind the run as last told
};

} // namespace varnholt::test

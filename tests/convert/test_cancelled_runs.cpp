// A run the user cancels: it stops after the file at hand (a long copy between two of its
// chunks), finishes a chain it began so that no file stays under a temporary name, and ends
// with the end-of-run refresh so the lists show what was done.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "convert/naming_modes.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

namespace {

// A host whose user presses Cancel after a number of entries, or during a long copy.
class CancellingHost : public FakeRunHost {
public:
    using FakeRunHost::FakeRunHost;

    int cancelAfterEntries = -1;
    bool cancelDuringCopy = false;
    std::vector<std::pair<int, int>> progress; // (done, selected), each time it moves
    int chunks = 0;

    bool entryDone(const EntryDone& done) override
    {
        FakeRunHost::entryDone(done);
        const std::pair<int, int> now(done.filesDone, done.filesSelected);
        if (progress.empty() || progress.back() != now)
            progress.push_back(now);
        return cancelRequested();
    }
    bool copyProgressed(std::uint64_t, std::uint64_t) override
    {
        ++chunks;
        return cancelRequested();
    }

private:
    bool cancelRequested() const
    {
        return (cancelAfterEntries >= 0 && !progress.empty() &&
                progress.back().first >= cancelAfterEntries) ||
               (cancelDuringCopy && chunks > 0);
    }
};

std::map<std::string, std::string> contentsOf(const fs::path& directory)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(directory))
        contents[entry.path().filename().string()] = readFile(entry.path());
    return contents;
}

bool endedWithTheRefresh(const FakeRunHost& host)
{
    return host.called("rereadSource") && host.called("rereadTarget") &&
           host.called("writeTotals") && host.called("recount") && host.called("endWait") &&
           host.called("hideProgress");
}

} // namespace

class TestCancelledRuns : public RunDirsTest {
    Q_OBJECT

private slots:
    void stopsAfterTheEntryAtHandAndRefreshes();
    void finishesAChainItBegan();
    void aCancelledLongCopyLeavesNoPartialFile();
};

void TestCancelledRuns::stopsAfterTheEntryAtHandAndRefreshes()
{
    m_dir.writeSources({"a1.txt", "a2.txt", "a3.txt", "a4.txt", "a5.txt"});
    CancellingHost host(m_dir.src(), m_dir.dst());
    host.listSource();
    host.cancelAfterEntries = 2;
    ScriptedPrompter prompter;

    QCOMPARE(
        runBatch(*makeFixedLengthPrefix("1", "b", false), host.request(), host, m_files, prompter),
        RunOutcome::Cancelled);
    QVERIFY(prompter.satisfied());
    QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"b1.txt", "b2.txt"}));
    QCOMPARE(m_dir.names("src").size(), std::size_t(5));
    QCOMPARE(host.progress, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}}));
    QVERIFY(endedWithTheRefresh(host));
}

void TestCancelledRuns::finishesAChainItBegan()
{
    m_dir.writeSources({"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "7.txt"});
    CancellingHost host(m_dir.src(), m_dir.src());
    host.listSource();
    host.deleteSource = true;
    host.cancelAfterEntries = 1;
    ScriptedPrompter prompter;

    // 1 -> 2 moved 2.txt aside; the chain goes on to its end, then the run stops before
    // 7.txt, which is no part of it.
    QCOMPARE(
        runBatch(*makeSequentialNumbering("", "2", ""), host.request(), host, m_files, prompter),
        RunOutcome::Cancelled);
    QVERIFY(prompter.satisfied());
    QCOMPARE(contentsOf(m_dir.src()),
             (std::map<std::string, std::string>{{"2.txt", "content of 1.txt"},
                                                 {"3.txt", "content of 2.txt"},
                                                 {"4.txt", "content of 3.txt"},
                                                 {"5.txt", "content of 4.txt"},
                                                 {"6.txt", "content of 5.txt"},
                                                 {"7.txt", "content of 7.txt"}}));
    QVERIFY(endedWithTheRefresh(host));
}

void TestCancelledRuns::aCancelledLongCopyLeavesNoPartialFile()
{
    // Several chunks of the copy: the cancel comes after the first.
    const std::string big((std::size_t{5} << 20) + 5, 'x');
    m_dir.write("src/big.bin", big);
    m_dir.write("dst/new-big.bin", "old target");
    for (bool replacing : {true, false}) {
        if (!replacing)
            fs::remove(m_dir.dst() / "new-big.bin");
        CancellingHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.overwrite = true;
        host.cancelDuringCopy = true;
        ScriptedPrompter prompter;

        QCOMPARE(runBatch(*makeFixedLengthPrefix("0", "new-", false), host.request(), host, m_files,
                          prompter),
                 RunOutcome::Cancelled);
        QVERIFY(prompter.satisfied());
        QVERIFY(host.chunks > 0);
        // A replace leaves the old target whole; a copy to a free name leaves nothing.
        if (replacing)
            QCOMPARE(contentsOf(m_dir.dst()),
                     (std::map<std::string, std::string>{{"new-big.bin", "old target"}}));
        else
            QCOMPARE(m_dir.names("dst"), std::vector<std::string>{});
        QVERIFY(m_dir.read("src/big.bin") == big);
        QVERIFY(endedWithTheRefresh(host));
    }
}

QTEST_APPLESS_MAIN(TestCancelledRuns)
#include "test_cancelled_runs.moc"

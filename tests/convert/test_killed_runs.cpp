// A run that replaces existing targets, killed with SIGKILL at random points in a child
// process: whatever is left must hold every content whole, under its old name, its new name
// or a hidden temporary name, and never a partial file under any name.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QTest>

#include <sys/mount.h>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/naming_modes.h"
#include "support/agreeing_prompter.h"
#include "support/fake_run_host.h"
#include "support/killed_runs.h"
#include "support/test_dir.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using varnholt::test::FakeRunHost;
using varnholt::test::readFile;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

// Must stay below 100, because the check for stray names relies on numbers of two digits.
constexpr int kFiles = 12;
constexpr std::size_t kFileSize = 192 * 1024;
constexpr int kKills = 16;

// Pads to two digits for 0 to 99, so 7 gives "07" and each name, such as a07.bin, has exactly 7
// characters.
std::string twoDigits(int i)
{
    return (i < 10 ? "0" : "") + std::to_string(i);
}

// Large enough that a kill lands inside a copy; every byte says whose it is.
std::string newContent(int i)
{
    std::string bytes(kFileSize, '\0');
    // The factor 101 is odd, so the files' numbers give different offsets modulo 256 and any two
    // files differ at every position. Byte 0 is 101 for file 1, 202 for file 2 and 303 & 0xFF = 47
    // for file 3.
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 13 + static_cast<std::size_t>(i) * 101) & 0xFF);
    return bytes;
}

// Differs from file to file and is far shorter than any new content, so the two kinds cannot be
// taken for each other.
std::string oldContent(int i)
{
    return "old target " + twoDigits(i);
}

// Every name directly in a directory, hidden ones included.
std::vector<fs::path> entriesOf(const fs::path& directory)
{
    // The paths are collected before they are returned, so prepare() can remove them without
    // changing a directory that is still being read.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(directory))
        entries.push_back(entry.path());
    return entries;
}

struct Layout {
    fs::path source;
    fs::path target;
    bool deleteSource;
};

// Puts both directories back to the starting state, clearing out temporary files that a killed run
// left. Only the entries are removed, never the directories, as the target may be a mount point.
void prepare(const Layout& layout)
{
    for (const auto& directory : {layout.source, layout.target}) {
        fs::create_directories(directory);
        for (const auto& entry : entriesOf(directory))
            fs::remove(entry);
    }
    for (int i = 1; i <= kFiles; ++i) {
        test::writeFile(layout.source / ("a" + twoDigits(i) + ".bin"), newContent(i));
        test::writeFile(layout.target / ("b" + twoDigits(i) + ".bin"), oldContent(i));
    }
}

// Runs "a" -> "b" over every file with the overwrite box ticked.
bool runReplacingTargets(const Layout& layout)
{
    FakeRunHost host(layout.source, layout.target);
    host.listSource();
    host.overwrite = true;
    host.deleteSource = layout.deleteSource;
    PosixFileServices files(test::killPointCalls());
    test::AgreeingPrompter prompter;
    const auto mode = makeFixedLengthPrefix("1", "b", false);
    // Any outcome but Completed counts as a failed run, including an early stop.
    return runBatch(*mode, host.request(), host, files, prompter) == RunOutcome::Completed;
}

} // namespace

class TestKilledRuns : public QObject {
    Q_OBJECT

private slots:
    void everyContentSurvivesWhole_data();
    void everyContentSurvivesWhole();
};

void TestKilledRuns::everyContentSurvivesWhole_data()
{
    QTest::addColumn<bool>("deleteSource");
    QTest::addColumn<bool>("otherFileSystem");

    QTest::newRow("copies replacing targets") << false << false;
    QTest::newRow("moves replacing targets") << true << false;
    // A rename cannot cross file systems, so here a move has to copy the content and then remove
    // the source, which gives a kill more places to do harm.
    QTest::newRow("moves to another file system replacing targets") << true << true;
}

void TestKilledRuns::everyContentSurvivesWhole()
{
    QFETCH(bool, deleteSource);
    QFETCH(bool, otherFileSystem);

    TestDir dir;
    const Layout layout{dir / "src", dir / "dst", deleteSource};
    fs::create_directories(layout.target);
    // Declared after dir and so destroyed before it, which takes the mount away before the test
    // directory goes. It also runs when a check or QSKIP leaves the function early. MNT_DETACH
    // lets the unmount succeed even while something still uses the mount.
    struct Unmount {
        fs::path where;
        ~Unmount()
        {
            if (!where.empty())
                ::umount2(where.c_str(), MNT_DETACH);
        }
    } unmount;
    if (otherFileSystem) {
        // The new contents take 12 * 192 KiB = 2.25 MiB, so 16 MiB leaves ample room for temporary
        // copies beside them.
        if (::mount("tmpfs", layout.target.c_str(), "tmpfs", 0, "size=16m") != 0)
            QSKIP("cannot mount a tmpfs here (needs root)");
        // Set only once the mount has succeeded; an empty path tells the destructor to do nothing.
        unmount.where = layout.target;
    }

    // Maps each whole content to a label. A file cut short, even an empty one, matches no key and
    // is found out that way.
    std::map<std::string, std::string> known;
    for (int i = 1; i <= kFiles; ++i) {
        known.emplace(newContent(i), "new " + twoDigits(i));
        known.emplace(oldContent(i), "old " + twoDigits(i));
    }

    // A failing QVERIFY2 returns from this lambda only, not from the test function, but the test
    // is still marked as failed.
    const auto check = [&](const QByteArray& where) {
        std::set<std::string> survivors;
        for (const auto& directory : {layout.source, layout.target}) {
            for (const auto& entry : entriesOf(directory)) {
                const std::string name = entry.filename().string();
                const auto found = known.find(readFile(entry));
                QVERIFY2(found != known.end(),
                         (where + ": partial or unknown file " + QByteArray::fromStdString(name))
                             .constData());
                // A set, because a content may rightly be there twice, for instance in the source
                // and in its finished copy.
                survivors.insert(found->second);
                const bool expectedName = (name.size() == 7 && (name[0] == 'a' || name[0] == 'b'));
                QVERIFY2(expectedName || isTemporaryName(name),
                         (where + ": stray name " + QByteArray::fromStdString(name)).constData());
            }
        }
        for (int i = 1; i <= kFiles; ++i) {
            // Only new contents must survive. An old one may be gone, since replacing it is the
            // purpose of the run.
            QVERIFY2(survivors.count("new " + twoDigits(i)) == 1,
                     (where + ": lost the contents of a" + twoDigits(i).c_str()).constData());
            const auto target = layout.target / ("b" + twoDigits(i) + ".bin");
            // The target name must exist at every moment, with either the old or the new content
            // behind it, so a replacement may never begin by deleting.
            QVERIFY2(fs::exists(target),
                     (where + ": the old target was removed before its replacement").constData());
        }
    };
    QVERIFY2(
        test::killAtRandomPoints(
            kKills, [&] { prepare(layout); }, [&] { return runReplacingTargets(layout); }, check),
        "an undisturbed run failed");
}

QTEST_APPLESS_MAIN(TestKilledRuns)
#include "test_killed_runs.moc"

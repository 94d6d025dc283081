// What the file services tell their recorder and their keeper of replaced files, in order:
// a step is told before it is made, a copy before it gets a name, a file about to be
// replaced is kept while it is still in its place, and a step that fails is not done.
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "support/test_dir.h"
#include "system/posix_file_services.h"
#include "system/step_recorder.h"

using namespace varnholt;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

enum class Operation { Copy, Move, Remove };

using Log = std::vector<std::string>;

// A name as the log shows it: hidden temporary names alike, whatever they are.
std::string shown(const EntryPath& path)
{
    if (path.empty())
        return "-";
    const std::string name = path.path().filename().string();
    return isTemporaryName(name) ? "hidden" : name;
}

std::string kindWord(StepKind kind)
{
    switch (kind) {
    case StepKind::Move:
        return "Move";
    case StepKind::Copy:
        return "Copy";
    case StepKind::MoveLink:
        return "MoveLink";
    case StepKind::Remove:
        return "Remove";
    case StepKind::Keep:
        return "Keep";
    }
    return "?";
}

class LoggingRecorder : public StepRecorder {
public:
    explicit LoggingRecorder(Log& log) : m_log(log) {}

    void begin(const fs::path&, const fs::path&) override { m_log.push_back("begin"); }
    void end() override { m_log.push_back("end"); }
    int intend(StepKind kind, const EntryPath& from, const EntryPath& to, const FileIdentity&,
               std::string_view) override
    {
        m_log.push_back("intend " + kindWord(kind) + " " + shown(from) + " " + shown(to));
        return ++m_steps;
    }
    void placing(int number, const EntryPath& at, const FileIdentity&) override
    {
        m_log.push_back("placing " + std::to_string(number) + " " + shown(at));
    }
    void done(int number, const FileIdentity&) override
    {
        m_log.push_back("done " + std::to_string(number));
    }
    void notDone(int number) override { m_log.push_back("not done " + std::to_string(number)); }

private:
    Log& m_log;
    int m_steps = 0;
};

// Keeps nothing, but logs the file it is given with the content it has at that moment.
class LoggingKeeper : public ReplacedFileKeeper {
public:
    explicit LoggingKeeper(Log& log) : m_log(log) {}

    bool replaceIsFinal(const fs::path&) override { return false; }
    std::string whyFinal(const fs::path&) override { return {}; }
    std::optional<KeptFile> keep(int directory, const char* name, const fs::path& path,
                                 const FileIdentity&) override
    {
        std::string content(16, '\0');
        const int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd < 0 ? -1 : ::read(fd, content.data(), content.size());
        if (fd >= 0)
            ::close(fd);
        content.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        m_log.push_back("keep " + path.filename().string() + " " + content);
        return KeptFile{{path, {}}, 0};
    }
    void forget(const KeptFile& kept) override
    {
        m_log.push_back("forget " + kept.entry.file.filename().string());
    }

private:
    Log& m_log;
};

// Closes every file, and says the close failed when told to.
class FailingClose : public SystemCalls {
public:
    bool failing = false;
    int close(int fd) override
    {
        const int result = SystemCalls::close(fd);
        if (!failing)
            return result;
        errno = EIO;
        return -1;
    }
};

bool unnamedFilesIn(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(std::string)

class TestStepRecorder : public QObject {
    Q_OBJECT

private slots:
    void stepsInOrder_data();
    void stepsInOrder();
};

void TestStepRecorder::stepsInOrder_data()
{
    QTest::addColumn<Operation>("operation"); // of a to b
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("closeFails");
    QTest::addColumn<std::string>("expected"); // what the two were told, in order
    QTest::addColumn<std::string>("targetAfter");

    QTest::newRow("copy to a new name")
        << Operation::Copy << false << false
        << std::string("intend Copy a b | placing 1 b | done 1") << std::string("new");
    QTest::newRow("copy over a file")
        << Operation::Copy << true << false
        << std::string("intend Copy a b | keep b old | placing 1 hidden | done 1")
        << std::string("new");
    QTest::newRow("copy to a new name, failing")
        << Operation::Copy << false << true
        << std::string("intend Copy a b | placing 1 b | not done 1") << std::string();
    QTest::newRow("copy over a file, failing")
        << Operation::Copy << true << true
        << std::string("intend Copy a b | keep b old | placing 1 hidden | forget b | not done 1")
        << std::string("old");
    // A rename leaves the file itself under the new name: nothing more to tell.
    QTest::newRow("rename") << Operation::Move << false << false << std::string("intend Move a b")
                            << std::string("new");
    QTest::newRow("rename over a file")
        << Operation::Move << true << false << std::string("intend Move a b | keep b old")
        << std::string("new");
    QTest::newRow("remove") << Operation::Remove << false << false
                            << std::string("intend Remove a - | done 1") << std::string();
}

void TestStepRecorder::stepsInOrder()
{
    QFETCH(Operation, operation);
    QFETCH(bool, replace);
    QFETCH(bool, closeFails);
    QFETCH(std::string, expected);
    QFETCH(std::string, targetAfter);

    TestDir dir;
    if (!unnamedFilesIn(dir.path()))
        QSKIP("the test folder's file system makes no unnamed files, so copies take the way "
              "through a hidden name, which tells the recorder more");
    dir.write("a", "new");
    if (replace)
        dir.write("b", "old");
    Log log;
    LoggingRecorder recorder(log);
    LoggingKeeper keeper(log);
    FailingClose calls;
    PosixFileServices files(calls);
    files.recordWith(&recorder, &keeper);
    files.beginRun(dir.path(), dir.path());
    log.clear();

    const EntryPath a(dir / "a");
    const EntryPath b(dir / "b");
    calls.failing = closeFails;
    bool failed = false;
    try {
        switch (operation) {
        case Operation::Copy:
            QCOMPARE(files.copy(a, b, replace), Placement::Done);
            break;
        case Operation::Move:
            QCOMPARE(files.move(a, b, replace), Placement::Done);
            break;
        case Operation::Remove:
            files.remove(a.path());
            break;
        }
    } catch (const FileError&) {
        failed = true;
    }
    calls.failing = false;
    files.endRun();

    QCOMPARE(failed, closeFails);
    std::string told;
    for (const std::string& line : log)
        told += (told.empty() ? "" : " | ") + line;
    QCOMPARE(QString::fromStdString(told), QString::fromStdString(expected + " | end"));
    QCOMPARE(QString::fromStdString(dir.exists("b") ? dir.read("b") : std::string()),
             QString::fromStdString(targetAfter));
}

QTEST_GUILESS_MAIN(TestStepRecorder)
#include "test_step_recorder.moc"

// The file the run journal writes through a shared map: what is appended is in the file,
// also beyond the room it was made with, before it is closed; what was written can be
// written over in place; it is held while open and cut to what was written when closed.
#include <chrono>
#include <string>

#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "support/test_dir.h"
#include "system/mapped_append_file.h"
#include "system/unique_fd.h"

using namespace varnholt;
using varnholt::test::readFile;
using varnholt::test::TestDir;

namespace {

// Whether another open file description can take the lock on `path`.
bool lockFree(const std::filesystem::path& path)
{
    const UniqueFd other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return other.valid() && ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
}

std::uintmax_t sizeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
}

} // namespace

class TestMappedAppendFile : public QObject {
    Q_OBJECT

private slots:
    // Appends far beyond the first room land whole and in order: readable by another reader
    // while the file is open, and the file is cut to them when it is closed.
    void appendsGrowTheFileAndAreReadableAtOnce()
    {
        TestDir dir;
        const auto path = dir / "records";
        MappedAppendFile file;
        QVERIFY(file.create(path, 4096));
        std::string expected;
        for (int i = 0; i < 2000; ++i) {
            const std::string record = "record " + std::to_string(i) + "\n";
            QVERIFY(file.append(record));
            expected += record;
        }
        QCOMPARE(file.size(), expected.size());
        QVERIFY(sizeOf(path) > expected.size()); // its blocks are reserved ahead
        QCOMPARE(readFile(path).substr(0, expected.size()), expected);
        file.close();
        QVERIFY(!file.isOpen());
        QCOMPARE(readFile(path), expected);
    }

    // What was written can be written over in place, as the journal rewrites its count.
    void writtenBytesCanBeWrittenOverInPlace()
    {
        TestDir dir;
        const auto path = dir / "records";
        MappedAppendFile file;
        QVERIFY(file.create(path, 4096));
        QVERIFY(file.append("C 0000\n"));
        QVERIFY(file.append("rest\n"));
        file.writtenAt(2)[3] = '7';
        file.flush();
        file.close();
        QCOMPARE(readFile(path), std::string("C 0007\nrest\n"));
    }

    // A name that is taken is never written over, and the file is held only while open,
    // also with its periodic flushes going on.
    void itIsMadeAnewAndHeldWhileOpen()
    {
        TestDir dir;
        const auto taken = dir.write("taken", "other");
        MappedAppendFile file;
        QVERIFY(!file.create(taken, 4096));
        QVERIFY(!file.isOpen());
        QVERIFY(!file.append("x"));
        QCOMPARE(readFile(taken), std::string("other"));

        const auto path = dir / "records";
        QVERIFY(file.create(path, 4096));
        file.flushEvery(std::chrono::milliseconds(1));
        QVERIFY(file.append("held\n"));
        QVERIFY(!lockFree(path));
        file.close();
        QVERIFY(lockFree(path));
        QCOMPARE(readFile(path), std::string("held\n"));
    }
};

QTEST_GUILESS_MAIN(TestMappedAppendFile)
#include "test_mapped_append_file.moc"

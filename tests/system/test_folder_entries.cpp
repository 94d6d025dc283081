// The one walk over a folder's entries: every entry once, with its inode and kind, never
// "." or "..", ended early where the caller has seen enough, and read through a handle of
// its own, so that the caller's handle is where it was.
#include <set>
#include <string>

#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_dir.h"
#include "system/folder_entries.h"
#include "system/unique_fd.h"

using namespace varnholt;
using varnholt::test::TestDir;

namespace {

UniqueFd openFolder(const std::filesystem::path& path)
{
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

class TestFolderEntries : public QObject {
    Q_OBJECT

private slots:
    // Every entry once, by handle and by path alike, with the inode and kind the folder has.
    void everyEntryComesOnceWithItsInodeAndKind()
    {
        TestDir dir;
        dir.write("a.txt", "a");
        dir.write(".hidden");
        dir.mkdir("sub");
        QCOMPARE(::symlink("a.txt", (dir / "link").c_str()), 0);
        const UniqueFd folder = openFolder(dir.path());
        QVERIFY(folder.valid());
        for (const bool byPath : {false, true}) {
            std::set<std::string> names;
            int seen = 0;
            const auto visit = [&](const FolderEntry& entry) {
                ++seen;
                names.insert(std::string(entry.name));
                struct stat status {};
                const std::string path = (dir / std::string(entry.name)).native();
                if (::lstat(path.c_str(), &status) != 0 || status.st_ino != entry.inode)
                    return false;
                const unsigned char kind = S_ISDIR(status.st_mode)   ? DT_DIR
                                           : S_ISLNK(status.st_mode) ? DT_LNK
                                                                     : DT_REG;
                return entry.type == DT_UNKNOWN || entry.type == kind;
            };
            QVERIFY(byPath ? walkFolderAt(dir.path().c_str(), visit)
                           : walkFolder(folder.get(), visit));
            QCOMPARE(seen, 4);
            QCOMPARE(names, (std::set<std::string>{"a.txt", ".hidden", "sub", "link"}));
        }
    }

    // The walk ends at the first entry the caller answers false to.
    void theWalkEndsWhereTheCallerSaysSo()
    {
        TestDir dir;
        for (const char* name : {"1", "2", "3", "4"})
            dir.write(name);
        const UniqueFd folder = openFolder(dir.path());
        int seen = 0;
        QVERIFY(walkFolder(folder.get(), [&](const FolderEntry&) { return ++seen < 2; }));
        QCOMPARE(seen, 2);
    }

    // The caller's handle is not read from: a listing through it afterwards still starts at
    // its first entry.
    void theCallersHandleStaysWhereItWas()
    {
        TestDir dir;
        dir.write("only");
        const UniqueFd folder = openFolder(dir.path());
        int seen = 0;
        QVERIFY(walkFolder(folder.get(), [&](const FolderEntry&) { return ++seen > 0; }));
        QCOMPARE(seen, 1);
        DIR* const stream = ::fdopendir(::dup(folder.get()));
        QVERIFY(stream);
        int own = 0;
        while (const dirent* entry = ::readdir(stream))
            own += std::string_view(entry->d_name) == "only" ? 1 : 0;
        ::closedir(stream);
        QCOMPARE(own, 1);
    }

    // A folder that cannot be read is told, and no entry is given.
    void aFolderThatCannotBeReadIsTold()
    {
        TestDir dir;
        const std::filesystem::path file = dir.write("file");
        int seen = 0;
        const auto visit = [&](const FolderEntry&) { return ++seen > 0; };
        QVERIFY(!walkFolderAt((dir / "missing").c_str(), visit));
        QVERIFY(!walkFolderAt(file.c_str(), visit));
        QVERIFY(!walkFolder(-1, visit));
        QCOMPARE(seen, 0);
    }
};

QTEST_GUILESS_MAIN(TestFolderEntries)
#include "test_folder_entries.moc"

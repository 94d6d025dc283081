// Reading a directory for the file lists, on real directories: which entries count as
// files and which as folders, and which directory a failure names.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QTest>

#include <sys/stat.h>

#include "convert/file_services.h"
#include "names/directory_reader.h"
#include "support/test_dir.h"

using namespace varnholt;
using varnholt::test::makeMixedDirectory;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

// Fills temporary directories with files, folders, links and other entries, and compares what each
// reader returns with a known list or with another reader's result. The plain readers are checked
// first for what they include; the entry reader and the combined listing are then measured against
// them. Where a reader's order is not part of the check, both sides are sorted before they are
// compared.
class TestDirectoryReader : public QObject {
    Q_OBJECT
private slots:
    void readerLeavesOutFoldersPipesAndDanglingLinks();
    void readerReportsTheDirectoryThatCannotBeRead();
    void readerLeavesOutTheRunsOwnTemporaryFiles();
    void entriesAreTheFilesWithTheirInodesAndKinds();
    void oneReadGivesFilesInOrderAndFolders();
};

void TestDirectoryReader::readerLeavesOutFoldersPipesAndDanglingLinks()
{
    TestDir dir;
    makeMixedDirectory(dir);
    dir.mkdir(".hidden-folder");
    // A link to a link: the reader has to follow the chain to its end to see that it is a folder.
    // The target is relative and so resolves inside the test directory.
    fs::create_symlink("link-to-folder", dir / "link-to-link-to-folder");

    auto files = readFileNames(dir.path());
    std::sort(files.begin(), files.end());
    // Sorted by bytes, "a10.txt" comes before "a9.txt", because '1' is less than '9'. The natural
    // order is checked elsewhere, in the folder listing.
    QCOMPARE(files,
             (std::vector<std::string>{".hidden", "a10.txt", "a9.txt", "b.txt", "link-to-file"}));
    auto folders = readFolderNames(dir.path());
    std::sort(folders.begin(), folders.end());
    QCOMPARE(folders, (std::vector<std::string>{".hidden-folder", "folder", "link-to-folder",
                                                "link-to-link-to-folder"}));
}

void TestDirectoryReader::entriesAreTheFilesWithTheirInodesAndKinds()
{
    TestDir dir;
    makeMixedDirectory(dir);
    auto expected = readFileNames(dir.path());
    std::sort(expected.begin(), expected.end());

    const FileEntries files = readFileEntries(dir.path());
    // The two vectors are parallel, entry i belonging to name i, so their sizes must agree before
    // the loop indexes both.
    QCOMPARE(files.entries.size(), files.names.size());
    // A copy is sorted later; sorting the names themselves would break their pairing with the
    // entries.
    std::vector<std::string> names = files.names;
    for (std::size_t i = 0; i < files.names.size(); ++i) {
        const FileEntry& entry = files.entries[i];
        struct stat itself {};
        // lstat looks at the link itself. With stat, a link would show the inode and the mode of
        // its target, and S_ISLNK could not be true.
        QCOMPARE(::lstat((dir / files.names[i]).c_str(), &itself), 0);
        QCOMPARE(entry.inode, static_cast<std::uint64_t>(itself.st_ino));
        QCOMPARE(entry.kind,
                 S_ISLNK(itself.st_mode) ? FileEntry::Kind::Link : FileEntry::Kind::Plain);
    }
    std::sort(names.begin(), names.end());
    QCOMPARE(names, expected);
}

void TestDirectoryReader::readerReportsTheDirectoryThatCannotBeRead()
{
    TestDir dir;
    const auto file = dir.write("plain.txt");
    // Two ways to fail: a path that does not exist, and one that exists but is a plain file.
    for (const auto& path : {dir / "missing", file}) {
        try {
            readFileNames(path);
            QFAIL("no FileError");
        } catch (const FileError& error) {
            // The error must carry the very path that was passed in, since that is what tells the
            // user which directory failed.
            QCOMPARE(error.path(), path);
            QVERIFY(!error.description().empty());
        }
        QVERIFY_THROWS_EXCEPTION(FileError, readFolderNames(path));
        QVERIFY_THROWS_EXCEPTION(FileError, readFileNameList(path));
        try {
            readFolderListing(path);
            QFAIL("no FileError");
        } catch (const FileError& error) {
            QCOMPARE(error.path(), path);
        }
    }
}

void TestDirectoryReader::readerLeavesOutTheRunsOwnTemporaryFiles()
{
    TestDir dir;
    // Only the prefix followed by exactly six letters or digits is left out, as in "AbC123" and
    // "000000". "AbC12" and "notes" have five characters, "AbC1234" has seven, and "AbC12." has
    // six but one of them is a dot, so all four are listed.
    for (const char* name : {".varnholt-AbC123", ".varnholt-000000", ".varnholt-notes",
                             ".varnholt-AbC12", ".varnholt-AbC1234", ".varnholt-AbC12.", "x.txt"})
        dir.write(name);

    auto files = readFileNames(dir.path());
    std::sort(files.begin(), files.end());
    QCOMPARE(files, (std::vector<std::string>{".varnholt-AbC12", ".varnholt-AbC12.",
                                              ".varnholt-AbC1234", ".varnholt-notes", "x.txt"}));
}

// The window reads its start folder once for the file and the directory lists: what it
// reads must be what the two readers read, the files already in natural order.
void TestDirectoryReader::oneReadGivesFilesInOrderAndFolders()
{
    TestDir dir;
    makeMixedDirectory(dir);
    // Differs from "a10.txt" in case alone, so the two need a file system that tells case apart.
    dir.write("A10.txt");
    dir.write(".varnholt-AbC123");

    const FolderListing listing = readFolderListing(dir.path());
    QCOMPARE(listing.directory, dir.path());
    // Not sorted here, because the order is under test: 9 comes before 10 by value, and "A10.txt"
    // before "a10.txt" because raw bytes settle the tie.
    QCOMPARE(listing.files->toStrings(),
             (std::vector<std::string>{".hidden", "a9.txt", "A10.txt", "a10.txt", "b.txt",
                                       "link-to-file"}));
    auto folders = listing.folders;
    std::sort(folders.begin(), folders.end());
    auto expectedFolders = readFolderNames(dir.path());
    std::sort(expectedFolders.begin(), expectedFolders.end());
    QCOMPARE(folders, expectedFolders);

    // The name list is held only to the same set of files as readFileNames, whatever order it has.
    auto unordered = readFileNameList(dir.path()).toStrings();
    std::sort(unordered.begin(), unordered.end());
    auto expectedFiles = readFileNames(dir.path());
    std::sort(expectedFiles.begin(), expectedFiles.end());
    QCOMPARE(unordered, expectedFiles);
}

QTEST_APPLESS_MAIN(TestDirectoryReader)
#include "test_directory_reader.moc"

// The file list follows what other programs do in its folder: files that come show where
// they belong, files that go leave, the selection of the others stays, and no click is
// raised; while watching is off, nothing moves.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "convert/name_list.h"
#include "names/directory_reader.h"
#include "support/test_dir.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries(const FileListBox& box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box.listCount(); ++i)
        names.push_back(box.list(i));
    return names;
}

std::vector<std::string> selectedEntries(const FileListBox& box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box.listCount(); ++i) {
        if (box.selected(i))
            names.push_back(box.list(i));
    }
    return names;
}

// a.txt, b.txt and c.txt, with b.txt selected.
struct WatchedList {
    WatchedList()
    {
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            dir.write(name, name);
        box.setPath(dir.path());
        box.setSelected(1, true);
    }
    TestDir dir;
    FileListBox box;
};

} // namespace

class TestFileListWatch : public QObject {
    Q_OBJECT

private slots:
    void filesOtherProgramsAddOrRemoveFollowWithTheSelectionKept()
    {
        WatchedList list;
        QSignalSpy clicks(&list.box, &FileListBox::selectionClicked);
        QSignalSpy changes(&list.box, &FileListBox::namesChanged);
        list.dir.write("a10.txt", "new");
        list.dir.write("a9.txt", "new");
        fs::remove(list.dir / "c.txt");
        fs::create_directory(list.dir / "folder.txt");
        fs::create_symlink("b.txt", list.dir / "link.txt");
        fs::create_symlink("nowhere", list.dir / "broken.txt");
        fs::rename(list.dir / "a.txt", list.dir / "z.txt");
        QTRY_COMPARE(entries(list.box),
                     (std::vector<std::string>{"a9.txt", "a10.txt", "b.txt", "link.txt", "z.txt"}));
        QCOMPARE(selectedEntries(list.box), std::vector<std::string>{"b.txt"});
        QVERIFY(changes.count() > 0);
        QCOMPARE(clicks.count(), 0);
    }

    void aSelectedFileThatGoesLeavesTheSelection()
    {
        WatchedList list;
        fs::remove(list.dir / "b.txt");
        QTRY_COMPARE(entries(list.box), (std::vector<std::string>{"a.txt", "c.txt"}));
        QCOMPARE(list.box.selectedCount(), 0);
    }

    void thePatternStillFilters()
    {
        WatchedList list;
        list.box.setPattern(QStringLiteral("*.txt"));
        list.box.setSelected(1, true);
        list.dir.write("photo.JPG", "not listed");
        list.dir.write("d.TXT", "listed: the pattern ignores case");
        QTRY_COMPARE(entries(list.box),
                     (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.TXT"}));
    }

    // Too many to move one by one: the folder is read again, the selection kept.
    void manyChangesAtOnceKeepTheSelection()
    {
        WatchedList list;
        for (int i = 0; i < 400; ++i)
            list.dir.write("n" + std::to_string(i) + ".dat", "x");
        QTRY_COMPARE(list.box.listCount(), 403);
        QCOMPARE(selectedEntries(list.box), std::vector<std::string>{"b.txt"});
    }

    void whileNotWatchingNothingMoves()
    {
        WatchedList list;
        list.box.setWatching(false);
        list.dir.write("d.txt", "made during a run");
        list.box.applyFolderChanges();
        QCoreApplication::processEvents();
        QCOMPARE(entries(list.box), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
        // Watching again starts afresh: what changed meanwhile shows at the next read, and
        // later changes show at once.
        list.box.setWatching(true);
        list.dir.write("e.txt", "made after the run");
        QTRY_COMPARE(list.box.listCount(), 4);
        QCOMPARE(list.box.list(3), std::string("e.txt"));
        list.box.refresh();
        QCOMPARE(entries(list.box),
                 (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    }

    // A run or a plan holds the list's names as they were when it was asked for, whatever the
    // list shows of the folder's changes after that.
    void namesHandedOutStayAsTheyWere()
    {
        WatchedList list;
        const std::shared_ptr<const NameList> held = list.box.names();
        list.dir.write("a5.txt", "new");
        fs::remove(list.dir / "a.txt");
        QTRY_COMPARE(entries(list.box), (std::vector<std::string>{"a5.txt", "b.txt", "c.txt"}));
        QCOMPARE(held->toStrings(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(list.box.names()->toStrings(),
                 (std::vector<std::string>{"a5.txt", "b.txt", "c.txt"}));
    }

    // Both panes start on one read of the folder; each follows it, with its own selection.
    void listsStartedOnOneReadBothFollowTheFolder()
    {
        TestDir dir;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            dir.write(name, name);
        const FolderListing listing = readFolderListing(dir.path());
        FileListBox source(listing);
        FileListBox target(listing);
        target.setSingleSelection(true);
        QSignalSpy clicks(&source, &FileListBox::selectionClicked);
        QCOMPARE(source.path(), dir.path());
        QCOMPARE(target.path(), dir.path());
        QCOMPARE(entries(source), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(entries(target), entries(source));
        QCOMPARE(source.selectedCount(), 0);
        QCOMPARE(clicks.count(), 0);
        source.setSelected(1, true);
        target.setSelected(2, true);

        dir.write("a10.txt", "new");
        dir.write("a9.txt", "new");
        fs::remove(dir / "c.txt");
        const std::vector<std::string> now{"a.txt", "a9.txt", "a10.txt", "b.txt"};
        QTRY_COMPARE(entries(source), now);
        QTRY_COMPARE(entries(target), now);
        QCOMPARE(selectedEntries(source), std::vector<std::string>{"b.txt"});
        QCOMPARE(target.selectedCount(), 0);
    }

    // After a run in place both lists are read again: the second takes the first one's
    // names where it shows the same folder through the same pattern, and still follows the
    // folder on its own; through another pattern it reads the folder itself.
    void aListReadAgainLikeAnotherTakesItsNames()
    {
        WatchedList source;
        FileListBox target;
        target.setPath(source.dir.path());
        source.box.setWatching(false);
        target.setWatching(false);
        source.dir.write("a5.txt", "made by a run");
        source.dir.write("photo.jpg", "made by a run");
        source.box.refresh();
        target.refreshLike(source.box);
        const std::vector<std::string> now{"a.txt", "a5.txt", "b.txt", "c.txt", "photo.jpg"};
        QCOMPARE(entries(target), now);
        QCOMPARE(target.names(), source.box.names());
        QCOMPARE(target.selectedCount(), 0);

        target.setWatching(true);
        fs::remove(source.dir / "a.txt");
        QTRY_COMPARE(entries(target),
                     (std::vector<std::string>{"a5.txt", "b.txt", "c.txt", "photo.jpg"}));
        QCOMPARE(entries(source.box), now);

        source.box.setPattern(QStringLiteral("*.txt"));
        target.refreshLike(source.box);
        QCOMPARE(entries(target),
                 (std::vector<std::string>{"a5.txt", "b.txt", "c.txt", "photo.jpg"}));
        QVERIFY(target.names() != source.box.names());
    }

    // What one list does to its names (a pattern, a re-read, a folder it alone watches)
    // leaves the other list's names as they were.
    void listsStartedOnOneReadChangeApart()
    {
        TestDir dir;
        for (const char* name : {"a.txt", "b.jpg", "c.txt"})
            dir.write(name, name);
        const FolderListing listing = readFolderListing(dir.path());
        FileListBox source(listing);
        FileListBox target(listing);
        source.setPattern(QStringLiteral("*.txt"));
        QCOMPARE(entries(source), (std::vector<std::string>{"a.txt", "c.txt"}));
        QCOMPARE(entries(target), (std::vector<std::string>{"a.txt", "b.jpg", "c.txt"}));

        FileListBox other(listing);
        other.setWatching(false);
        dir.write("d.txt", "new");
        QTRY_COMPARE(entries(target),
                     (std::vector<std::string>{"a.txt", "b.jpg", "c.txt", "d.txt"}));
        QCOMPARE(entries(other), (std::vector<std::string>{"a.txt", "b.jpg", "c.txt"}));
        QCOMPARE(listing.files->toStrings(), (std::vector<std::string>{"a.txt", "b.jpg", "c.txt"}));
    }
};

QTEST_MAIN(TestFileListWatch)
#include "test_file_list_watch.moc"

// The file list on real directories: what it lists, in which order, and when it raises
// selectionClicked and pathChanged, whoever changes the selection.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <QAccessible>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "convert/file_services.h"
#include "support/test_dir.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using varnholt::test::makeMixedDirectory;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

// "f0", "f1", ...: appended rather than written "f" + std::to_string(i), which GCC 12 at
// -O3 wrongly reports as an overlapping copy (-Wrestrict, GCC bug 105329).
std::string numberedName(int i)
{
    std::string name = "f";
    name += std::to_string(i);
    return name;
}

// Collects the names as list() returns them, as bytes and not as shown text, so names that are not
// valid UTF-8 can be compared too.
std::vector<std::string> entries(const FileListBox& box)
{
    std::vector<std::string> names;
    for (int i = 0; i < box.listCount(); ++i)
        names.push_back(box.list(i));
    return names;
}

// The text the list shows for the entry.
QString shownText(const FileListBox& box, int row)
{
    return box.model()->index(row, 0).data().toString();
}

// A list of empty files with the given names, shown on the screen.
struct ShownList {
    explicit ShownList(std::initializer_list<const char*> names)
    {
        // The files must exist before setPath, which reads the directory once.
        for (const char* name : names)
            dir.write(name);
        box.setPath(dir.path());
        // show() returns before the window is on the screen, so each test using this waits for
        // exposure before sending input.
        box.show();
    }
    // Declared before the box so that it is destroyed after it; the box never outlives its
    // directory.
    TestDir dir;
    FileListBox box;
};

// Asks every entry separately, as an independent check on selectedCount().
int countSelectedOneByOne(const FileListBox& box)
{
    int count = 0;
    for (int i = 0; i < box.listCount(); ++i)
        count += box.selected(i) ? 1 : 0;
    return count;
}

} // namespace

class TestFileListBox : public QObject {
    Q_OBJECT
private slots:
    void listsFilesHiddenFilesAndLinksToFilesInNaturalOrder();
    void rereadingClearsTheSelectionWithoutClick();
    void setSelectedRaisesClickedWhenItChanges();
    void keyboardSelectionRaisesClicked();
    void mouseSelectionRaisesClicked();
    void accessibleSelectionRaisesClicked();
    void selectAllSelectsEveryEntryWithOneClick();
    void assistiveTechnologyHearsTheFirstRowOfAChange();
    void selectAllOnAnEmptyListRaisesNothing();
    void selectedCountFollowsMixedSelections();
    void singleSelectionKeepsOneEntry();
    void patternFiltersTheList();
    void nameThatIsNotUtf8KeepsItsBytes();
    void missingDirectoryThrowsAndLeavesTheListAsItWas();
    void refreshOfVanishedDirectoryEmptiesTheListAndThrows();
    void patternOnVanishedDirectoryEmptiesTheListAndThrows();
};

void TestFileListBox::listsFilesHiddenFilesAndLinksToFilesInNaturalOrder()
{
    TestDir dir;
    makeMixedDirectory(dir);
    FileListBox box;
    // The spies are in place before the first setPath: filling the list counts as one change of
    // path and as no click.
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    QSignalSpy pathChanged(&box, &FileListBox::pathChanged);

    box.setPath(dir.path());

    QCOMPARE(entries(box),
             (std::vector<std::string>{".hidden", "a9.txt", "a10.txt", "b.txt", "link-to-file"}));
    QCOMPARE(box.path(), dir.path());
    QCOMPARE(shownText(box, 2), QStringLiteral("a10.txt"));
    QCOMPARE(pathChanged.count(), 1);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(box.selectedCount(), 0);
}

void TestFileListBox::rereadingClearsTheSelectionWithoutClick()
{
    TestDir dir;
    dir.write("1.txt");
    dir.write("2.txt");
    dir.write("3.txt");
    FileListBox box;
    box.setPath(dir.path());
    box.setSelected(0, true);
    box.setSelected(2, true);
    QCOMPARE(box.selectedCount(), 2);

    // Created after the two selections above, so their clicks are not counted.
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    QSignalSpy pathChanged(&box, &FileListBox::pathChanged);
    dir.write("4.txt");
    // The selection is dropped even though the selected files 1.txt and 3.txt are still there.
    box.refresh();
    QCOMPARE(box.listCount(), 4);
    QCOMPARE(box.selectedCount(), 0);
    QCOMPARE(countSelectedOneByOne(box), 0);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(pathChanged.count(), 0);

    box.setSelected(1, true);
    // Forgets the click that setSelected itself has just raised.
    clicked.clear();
    box.setPattern(QStringLiteral("*.txt"));
    QCOMPARE(box.selectedCount(), 0);
    QCOMPARE(pathChanged.count(), 0);

    box.setSelected(1, true);
    clicked.clear();
    // Setting the same path again still rereads the directory and raises pathChanged, unlike
    // refresh() and setPattern(), which left the count at 0.
    box.setPath(dir.path());
    QCOMPARE(box.selectedCount(), 0);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(pathChanged.count(), 1);
}

void TestFileListBox::setSelectedRaisesClickedWhenItChanges()
{
    TestDir dir;
    dir.write("a");
    dir.write("b");
    FileListBox box;
    box.setPath(dir.path());
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);

    box.setSelected(1, true);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(box.selected(1));
    QVERIFY(!box.selected(0));
    QCOMPARE(box.selectedCount(), 1);

    // Selecting an entry that is already selected changes nothing, so the count stays at 1.
    box.setSelected(1, true);
    QCOMPARE(clicked.count(), 1);

    box.setSelected(1, false);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(box.selectedCount(), 0);
}

void TestFileListBox::keyboardSelectionRaisesClicked()
{
    ShownList shown{"a", "b", "c", "d"};
    FileListBox& box = shown.box;
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // NoUpdate makes row 0 current without selecting it. The first Down then selects row 1, with
    // exactly one click.
    box.selectionModel()->setCurrentIndex(box.model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);

    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(box.selectedCount(), 1);

    // Each press extends the selection from row 1 by one row and raises one click: 1 + 2 = 3
    // clicks, with rows 1 to 3 selected.
    QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(box.selectedCount(), 3);
    QVERIFY(!box.selected(0) && box.selected(1) && box.selected(2) && box.selected(3));

    // Only row 0 is added, in a single change, which brings the count to 4.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(clicked.count(), 4);
    QCOMPARE(box.selectedCount(), 4);
}

void TestFileListBox::mouseSelectionRaisesClicked()
{
    ShownList shown{"a", "b", "c"};
    FileListBox& box = shown.box;
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    // visualRect gives viewport coordinates, so the clicks below are sent to the viewport and not
    // to the box.
    const auto centre = [&](int row) {
        return box.visualRect(box.model()->index(row, 0)).center();
    };

    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centre(0));
    QCOMPARE(clicked.count(), 1);
    // With Ctrl the click adds row 2 and keeps row 0 selected.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
    QCOMPARE(clicked.count(), 2);
    QVERIFY(box.selected(0) && !box.selected(1) && box.selected(2));
    QCOMPARE(box.selectedCount(), 2);
}

void TestFileListBox::accessibleSelectionRaisesClicked()
{
    ShownList shown{"a", "b", "c"};
    FileListBox& box = shown.box;
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    // The interface depends on how Qt was built and on the platform, so its absence skips the test
    // and does not fail it.
    if (!accessible || !accessible->tableInterface())
        QSKIP("no accessible table interface for list views here");
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);

    // Selects through the accessible interface, with no key or mouse event involved. The signal
    // therefore has to come from the change of selection and not from input handlers.
    QVERIFY(accessible->tableInterface()->selectRow(1));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(box.selected(1));
}

void TestFileListBox::selectAllSelectsEveryEntryWithOneClick()
{
    TestDir dir;
    for (int i = 0; i < 50; ++i)
        dir.write(numberedName(i));
    FileListBox box;
    box.setPath(dir.path());
    // One row is selected beforehand, so Select All adds the other 49; they must still arrive as
    // one click.
    box.setSelected(7, true);
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);

    box.selectAll();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(box.selectedCount(), 50);
    QCOMPARE(countSelectedOneByOne(box), 50);
}

namespace {

struct HeardEvent {
    QAccessible::Event type;
    int child;
    // Needed to compare the recorded vector with the expected one.
    bool operator==(const HeardEvent&) const = default;
};

// Global because the update handler is a plain function pointer and cannot carry a reference to a
// test's own variable. A test has to clear it before listening.
std::vector<HeardEvent> heardEvents;

void hearSelectionEvents(QAccessibleEvent* event)
{
    // Focus changes and other events pass through the same handler and would upset the comparison,
    // so they are dropped.
    if (event->type() == QAccessible::SelectionAdd || event->type() == QAccessible::SelectionRemove)
        heardEvents.push_back({event->type(), event->child()});
}

} // namespace

// A screen reader hears of the first row selected and the first deselected, as from any
// list view, also when a Select All selects every row in one range.
void TestFileListBox::assistiveTechnologyHearsTheFirstRowOfAChange()
{
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        QSKIP("no accessibility on the offscreen platform; run under xcb with the at-spi bus");
    ShownList shown{"a", "b", "c", "d"};
    FileListBox& box = shown.box;
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The bridge to the accessibility bus comes up through the event loop.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000))
        QSKIP("accessibility is not on (no at-spi bus, or QT_LINUX_ACCESSIBILITY_ALWAYS_ON unset)");
    heardEvents.clear();
    // Returns the handler that was installed before. It is put back ahead of the comparison, so a
    // failing check cannot leave this one behind.
    const auto previous = QAccessible::installUpdateHandler(hearSelectionEvents);

    // Three changes give three events: row 2 is added; Select All newly adds rows 0, 1 and 3 and
    // reports the first, row 0; then row 1 is removed.
    box.setSelected(2, true);
    box.selectAll();
    box.setSelected(1, false);
    QAccessible::installUpdateHandler(previous);
    QCOMPARE(heardEvents, (std::vector<HeardEvent>{{QAccessible::SelectionAdd, 2},
                                                   {QAccessible::SelectionAdd, 0},
                                                   {QAccessible::SelectionRemove, 1}}));
}

void TestFileListBox::selectAllOnAnEmptyListRaisesNothing()
{
    TestDir dir;
    FileListBox box;
    box.setPath(dir.path());
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    // With no rows the selection does not change, and no change means no click.
    box.selectAll();
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(box.selectedCount(), 0);
}

void TestFileListBox::selectedCountFollowsMixedSelections()
{
    TestDir dir;
    for (int i = 0; i < 20; ++i)
        dir.write(numberedName(i));
    FileListBox box;
    box.setPath(dir.path());
    auto* selection = box.selectionModel();
    const auto row = [&](int i) { return box.model()->index(i, 0); };

    // Natural order puts f0 to f19 in rows 0 to 19. Rows 2 to 12 are 11 entries; the next range, 5
    // to 15, overlaps them, so the union 2 to 15 is 14 entries where adding the range sizes would
    // give 22.
    selection->select(QItemSelection(row(2), row(12)), QItemSelectionModel::Select);
    selection->select(QItemSelection(row(5), row(15)), QItemSelectionModel::Select);
    selection->select(row(8), QItemSelectionModel::Deselect);
    // After row 8 is deselected 13 remain. Toggling 0 to 3 turns rows 0 and 1 on and rows 2 and 3
    // off, so it is still 13; adding 19 and removing 14 ends at 13.
    selection->select(QItemSelection(row(0), row(3)), QItemSelectionModel::Toggle);
    box.setSelected(19, true);
    box.setSelected(14, false);

    QCOMPARE(box.selectedCount(), countSelectedOneByOne(box));
    QCOMPARE(box.selectedCount(), 13);
}

void TestFileListBox::singleSelectionKeepsOneEntry()
{
    TestDir dir;
    for (const char* name : {"a", "b", "c"})
        dir.write(name);
    FileListBox box;
    box.setSingleSelection(true);
    box.setPath(dir.path());
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);

    box.setSelected(0, true);
    // Replaces row 0 as the selected entry and does not join it, raising the second click.
    box.setSelected(2, true);
    QCOMPARE(box.selectedCount(), 1);
    QVERIFY(box.selected(2));
    // In single selection Select All has no effect: the entry stays and the click count remains 2.
    box.selectAll();
    QCOMPARE(box.selectedCount(), 1);
    QCOMPARE(clicked.count(), 2);
}

void TestFileListBox::patternFiltersTheList()
{
    TestDir dir;
    for (const char* name : {"a.txt", "B.TXT", "c.jpg", "README", ".hidden.txt"})
        dir.write(name);
    FileListBox box;
    box.setPath(dir.path());
    // The default pattern lists every file, README included, although that name has no dot.
    QCOMPARE(box.pattern(), QStringLiteral("*.*"));
    QCOMPARE(box.listCount(), 5);
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    QSignalSpy pathChanged(&box, &FileListBox::pathChanged);

    box.setPattern(QStringLiteral("*.txt"));
    // Case is ignored both in matching and in sorting: B.TXT matches *.txt and comes after a.txt.
    QCOMPARE(entries(box), (std::vector<std::string>{".hidden.txt", "a.txt", "B.TXT"}));
    // Semicolons separate the patterns and the spaces around each are ignored; read* finds README.
    box.setPattern(QStringLiteral(" *.jpg ; read* "));
    QCOMPARE(entries(box), (std::vector<std::string>{"c.jpg", "README"}));
    // The question mark stands for exactly one character before the dot, which rules out README
    // and .hidden.txt.
    box.setPattern(QStringLiteral("?.*"));
    QCOMPARE(entries(box), (std::vector<std::string>{"a.txt", "B.TXT", "c.jpg"}));
    box.setPattern(QString());
    QCOMPARE(box.listCount(), 5);
    // The bracket is taken literally and is no error; no name here starts with one, so the list is
    // empty. The file "[x" below shows the same pattern matching.
    box.setPattern(QStringLiteral("[*"));
    QCOMPARE(box.listCount(), 0);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(pathChanged.count(), 0);

    // The pattern stays when the path changes.
    TestDir other;
    other.write("[x");
    other.write("y");
    box.setPath(other.path());
    QCOMPARE(entries(box), (std::vector<std::string>{"[x"}));
}

void TestFileListBox::nameThatIsNotUtf8KeepsItsBytes()
{
    TestDir dir;
    // The bytes ff and fe never occur in valid UTF-8, so this name cannot be converted to text and
    // back without loss.
    const std::string name = "bad\xff\xfe.txt";
    dir.write(name, "contents");
    dir.write("good.txt");
    FileListBox box;
    box.setPath(dir.path());

    QCOMPARE(box.listCount(), 2);
    QCOMPARE(box.list(0), name);
    // The shown text replaces the bad bytes, so it must not be used to build a path; list() keeps
    // the real name, and the file opens with it below.
    QVERIFY(shownText(box, 0).contains(QChar::ReplacementCharacter));
    QVERIFY(shownText(box, 0).startsWith(QStringLiteral("bad")));
    QCOMPARE(test::readFile(dir.path() / box.list(0)), std::string("contents"));
    // A name that cannot be decoded can still be matched by a pattern.
    box.setPattern(QStringLiteral("bad*"));
    QCOMPARE(entries(box), std::vector<std::string>{name});
}

void TestFileListBox::missingDirectoryThrowsAndLeavesTheListAsItWas()
{
    TestDir dir;
    dir.write("a");
    dir.write("b");
    FileListBox box;
    box.setPath(dir.path());
    // Selected before the failing call, to show that the selection survives along with the path
    // and the entries.
    box.setSelected(1, true);
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    QSignalSpy pathChanged(&box, &FileListBox::pathChanged);

    const auto missing = dir / "missing";
    try {
        box.setPath(missing);
        QFAIL("no FileError");
    } catch (const FileError& error) {
        QCOMPARE(error.path(), missing);
    }
    QCOMPARE(box.path(), dir.path());
    QCOMPARE(entries(box), (std::vector<std::string>{"a", "b"}));
    QVERIFY(box.selected(1));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(pathChanged.count(), 0);
}

void TestFileListBox::refreshOfVanishedDirectoryEmptiesTheListAndThrows()
{
    TestDir dir;
    const auto folder = dir.mkdir("folder");
    dir.write("folder/a");
    FileListBox box;
    box.setPath(folder);
    box.setSelected(0, true);
    QSignalSpy clicked(&box, &FileListBox::selectionClicked);
    fs::remove_all(folder);

    // Unlike a failed setPath, a failed refresh empties the list, because the entries shown belong
    // to a directory that is gone. Losing the selected entry this way raises no click.
    QVERIFY_THROWS_EXCEPTION(FileError, box.refresh());
    QCOMPARE(box.listCount(), 0);
    QCOMPARE(box.selectedCount(), 0);
    QCOMPARE(clicked.count(), 0);
}

void TestFileListBox::patternOnVanishedDirectoryEmptiesTheListAndThrows()
{
    TestDir dir;
    const auto folder = dir.mkdir("folder");
    dir.write("folder/a.txt");
    FileListBox box;
    box.setPath(folder);
    fs::remove_all(folder);

    QVERIFY_THROWS_EXCEPTION(FileError, box.setPattern(QStringLiteral("*.txt")));
    QCOMPARE(box.listCount(), 0);
    // The new pattern is kept although the read failed, so it is in force for the next successful
    // read.
    QCOMPARE(box.pattern(), QStringLiteral("*.txt"));
}

QTEST_MAIN(TestFileListBox)
#include "test_file_list_box.moc"

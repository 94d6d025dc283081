// The directory list: the chain of folders and the sub-folders it shows, opening entries
// by keyboard and mouse, and when it raises changed.
#include <filesystem>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "convert/file_services.h"
#include "names/directory_reader.h"
#include "support/test_dir.h"
#include "widgets/dir_list_box.h"

using namespace varnholt;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

// Reads the texts through the model, chain and sub-folders together. The position in the result is
// the row number, which rowOf depends on.
QStringList rows(const DirListBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.model()->rowCount(); ++i)
        texts << box.model()->index(i, 0).data().toString();
    return texts;
}

// Walking a path yields the root first and then each name, so /tmp/x gives "/", "tmp", "x". A
// trailing slash would add an empty last entry.
QStringList chainOf(const fs::path& directory)
{
    QStringList texts;
    for (const auto& part : directory)
        texts << QString::fromStdString(part.native());
    return texts;
}

// Takes the last match because the sub-folders come after the chain: a folder named like one of
// its ancestors is then still found as the sub-folder. Without a match the result is -1.
int rowOf(const DirListBox& box, const QString& text)
{
    return static_cast<int>(rows(box).lastIndexOf(text));
}

} // namespace

class TestDirListBox : public QObject {
    Q_OBJECT
private slots:
    void showsChainThenSubFoldersInNaturalOrder();
    void startsOnTheCurrentDirectory();
    void startsOnAListingAsOnItsOwnRead();
    void pathIsNormalAndChangedOnlyWhenItDiffers();
    void rootIsItsOwnChain();
    void enterOpensSubFolderAndParent();
    void doubleClickOpensSubFolder();
    void missingDirectoryThrowsAndChangesNothing();
    void folderThatVanishedBeforeOpeningLeavesTheListWhereItWas();
    void refreshShowsNewSubFoldersWithoutChange();
};

void TestDirListBox::showsChainThenSubFoldersInNaturalOrder()
{
    TestDir dir;
    for (const char* name : {"b", "a10", "a9", ".hidden"})
        dir.mkdir(name);
    dir.write("file.txt");
    // The target is relative, so it resolves inside the link's own folder. This link leads to a
    // folder and must be listed; the next one leads to a file and must not.
    fs::create_symlink("b", dir / "link");
    fs::create_symlink("file.txt", dir / "link-to-file");
    DirListBox box;
    box.setPath(dir.path());

    // Numbers in names compare by value, so a9 precedes a10, where a plain character comparison
    // would put a10 first. Neither file.txt nor link-to-file may show up.
    const QStringList expected = chainOf(dir.path())
                                 << QStringLiteral(".hidden") << QStringLiteral("a9")
                                 << QStringLiteral("a10") << QStringLiteral("b")
                                 << QStringLiteral("link");
    QCOMPARE(rows(box), expected);
    QCOMPARE(rows(box).first(), QStringLiteral("/"));
    // The current folder is the current entry, so the keyboard starts from there.
    QCOMPARE(box.currentIndex().row(), static_cast<int>(chainOf(dir.path()).size()) - 1);
}

void TestDirListBox::startsOnTheCurrentDirectory()
{
    DirListBox box;
    QCOMPARE(box.path(), fs::current_path());
}

// The window reads its start folder once for a pane's two lists.
void TestDirListBox::startsOnAListingAsOnItsOwnRead()
{
    TestDir dir;
    for (const char* name : {"b", "a10", "a9"})
        dir.mkdir(name);
    dir.write("file.txt");
    DirListBox read;
    read.setPath(dir.path());

    // The ".." makes this another spelling of the same folder, so the box has to end up with the
    // plain path even when it is handed a finished listing.
    const FolderListing listing = readFolderListing(dir / "a9" / "..");
    DirListBox started(listing);
    QCOMPARE(started.path(), dir.path());
    QCOMPARE(rows(started), rows(read));
    QCOMPARE(started.currentIndex().row(), read.currentIndex().row());
}

void TestDirListBox::pathIsNormalAndChangedOnlyWhenItDiffers()
{
    TestDir dir;
    dir.mkdir("a");
    dir.mkdir("b");
    DirListBox box;
    box.setPath(dir.path());
    // The spy starts after the first setPath, so the counts below cover only the later calls.
    QSignalSpy changed(&box, &DirListBox::changed);

    // A trailing slash and a detour through "a" both name the folder already shown, so neither may
    // raise changed.
    box.setPath(dir.path() / "");
    box.setPath(dir / "a" / "..");
    QCOMPARE(changed.count(), 0);
    QCOMPARE(box.path(), dir.path());

    box.setPath(dir.path() / "a" / ".." / "b" / "");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box.path(), dir / "b");
    // Looks at the stored characters themselves, where a slash left over from the input would be
    // the last one.
    QCOMPARE(box.path().native().back(), 'b');

    // A failing QCOMPARE leaves the function early, so the working directory is put back by a
    // destructor. It is declared after dir and therefore runs before dir is destroyed.
    struct CurrentDirectory {
        fs::path saved = fs::current_path();
        ~CurrentDirectory() { fs::current_path(saved); }
    } restore;
    fs::current_path(dir.path());
    // A relative path is resolved against the working directory, and path() then reports it in
    // absolute form.
    box.setPath("a");
    QCOMPARE(box.path(), dir / "a");
    QCOMPARE(changed.count(), 2);
}

void TestDirListBox::rootIsItsOwnChain()
{
    DirListBox box;
    box.setPath("/");
    QCOMPARE(box.path(), fs::path("/"));
    QCOMPARE(rows(box).first(), QStringLiteral("/"));
    // The chain of "/" is a single entry, so the current folder is row 0.
    QCOMPARE(box.currentIndex().row(), 0);
    QVERIFY(rows(box).contains(QStringLiteral("tmp")));
}

void TestDirListBox::enterOpensSubFolderAndParent()
{
    TestDir dir;
    dir.mkdir("a9/inner");
    dir.mkdir("a10");
    DirListBox box;
    box.setPath(dir.path());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &DirListBox::changed);

    // Moving the current entry opens nothing; changed stays at 0 until a key confirms the choice.
    box.setCurrentIndex(box.model()->index(rowOf(box, QStringLiteral("a9")), 0));
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.path(), dir / "a9");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rows(box).last(), QStringLiteral("inner"));

    // Up the chain: the entry above the current folder is its parent.
    QTest::keyClick(&box, Qt::Key_Up);
    // Qt reports the keypad's Enter as Key_Enter and the main key as Key_Return, so the two
    // openings in this test cover both.
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(box.path(), dir.path());
    QCOMPARE(changed.count(), 2);
}

void TestDirListBox::doubleClickOpensSubFolder()
{
    TestDir dir;
    dir.mkdir("sub");
    DirListBox box;
    box.setPath(dir.path());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &DirListBox::changed);

    const QModelIndex sub = box.model()->index(rowOf(box, QStringLiteral("sub")), 0);
    // Scroll before asking for the rectangle: visualRect uses viewport coordinates, and the centre
    // of a row out of view would lie outside the area that is clicked.
    box.scrollTo(sub);
    // A double-click as the system delivers it: a click, then the double-click event.
    const QPoint centre = box.visualRect(sub).center();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centre);
    // A single click must not open the folder, otherwise the double-click that follows would land
    // on a different list.
    QCOMPARE(changed.count(), 0);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(box.path(), dir / "sub");
    QCOMPARE(changed.count(), 1);
}

void TestDirListBox::missingDirectoryThrowsAndChangesNothing()
{
    TestDir dir;
    dir.mkdir("sub");
    const auto file = dir.write("file.txt");
    DirListBox box;
    box.setPath(dir.path());
    const QStringList before = rows(box);
    QSignalSpy changed(&box, &DirListBox::changed);

    // One path does not exist and the other is a file. Both must be refused with an error that
    // carries the path as given, before anything in the box is altered.
    for (const auto& path : {dir / "missing", file}) {
        try {
            box.setPath(path);
            QFAIL("no FileError");
        } catch (const FileError& error) {
            QCOMPARE(error.path(), path);
        }
    }
    QCOMPARE(box.path(), dir.path());
    QCOMPARE(rows(box), before);
    QCOMPARE(changed.count(), 0);
}

void TestDirListBox::folderThatVanishedBeforeOpeningLeavesTheListWhereItWas()
{
    TestDir dir;
    dir.mkdir("gone");
    DirListBox box;
    box.setPath(dir.path());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The list was read before the removal and still shows "gone", which is why rowOf can find it
    // below.
    fs::remove(dir / "gone");
    QSignalSpy changed(&box, &DirListBox::changed);

    box.setCurrentIndex(box.model()->index(rowOf(box, QStringLiteral("gone")), 0));
    // The open fails inside the key event and nothing here catches an exception, so the box has to
    // deal with the error itself and stay where it is.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.path(), dir.path());
    QCOMPARE(changed.count(), 0);
}

void TestDirListBox::refreshShowsNewSubFoldersWithoutChange()
{
    TestDir dir;
    DirListBox box;
    box.setPath(dir.path());
    QSignalSpy changed(&box, &DirListBox::changed);
    dir.mkdir("new");
    // A new folder is not picked up until refresh() rereads the directory.
    QCOMPARE(rowOf(box, QStringLiteral("new")), -1);

    box.refresh();
    // Row 0 is "/", so a sub-folder always has a row above 0.
    QVERIFY(rowOf(box, QStringLiteral("new")) > 0);
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestDirListBox)
#include "test_dir_list_box.moc"

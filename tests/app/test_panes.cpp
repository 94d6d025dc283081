// The source and target panes on a real temporary tree: labels, Select All, the search
// pattern, Match Directory, drives that are not ready and folders that vanish.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/window_fixture.h"
#include "widgets/dir_list_box.h"
#include "widgets/drive_list_box.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// The tests use the numbers of this tree literally: no files in the root, three in src, two of
// them matching *.txt, with c.log at index 2. Adding a file means changing those numbers. Each
// test declares its Tree first, so it outlives the window that looks at it.
struct Tree {
    Tree()
    {
        dir.write("src/a.txt", "a");
        dir.write("src/b.txt", "b");
        dir.write("src/c.log", "c");
        dir.mkdir("empty");
        dir.write("other/x.txt");
        // Serves driveNotReady() as the place of a drive that cannot be read.
        dir.mkdir("mnt");
    }
    TestDir dir;
};

// Gives the first entry whose text contains the part, or -1 if there is none. Part of the text is
// enough, so callers need not know how the rest of an entry is written.
int indexOfDrive(const DriveListBox* drives, const QString& part)
{
    for (int i = 0; i < drives->listCount(); ++i)
        if (drives->list(i).contains(part))
            return i;
    return -1;
}

} // namespace

// Only the keyboard test shows its window. The others work on a window that is never shown, as
// lists and labels are updated without it.
class PanesTest : public QObject {
    Q_OBJECT

private slots:
    void choosingDirectoryRewritesBothSourceLabels();
    void emptyDirectoryKeepsSelectedLabel();
    void selectAllOnThreeAndOnNone();
    void keyboardSelectionRecounts();
    void patternFiltersButLabelsWait();
    void matchDirectoryMovesTargetPane();
    void targetSelectionChangesNothing();
    void driveNotReady_data();
    void driveNotReady();
    void vanishedDirectoryIsReportedOnceAndLeft();
    void openingAVanishedFolderIsReported();
};

void PanesTest::choosingDirectoryRewritesBothSourceLabels()
{
    Tree tree;
    WindowFixture fixture(tree.dir.path());
    const WindowControls& ui = fixture.ui;
    // The root holds folders but no files, so the count starts at 0 and the later 3 can only come
    // from the change of directory.
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
    ui.DirSource->setPath(tree.dir / "src");
    QCOMPARE(ui.FileSource->listCount(), 3);
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
    // The target pane does not follow the source pane by itself.
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 0"));
}

void PanesTest::emptyDirectoryKeepsSelectedLabel()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    const WindowControls& ui = fixture.ui;
    ui.FileSource->setSelected(0, true);
    ui.FileSource->setSelected(2, true);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 2"));
    ui.DirSource->setPath(tree.dir / "empty");
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
    // A directory without files rewrites only the total. The selected label keeps its 2 although
    // nothing is selected any more, unlike the change to a directory with files, which writes 0.
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 2"));
}

void PanesTest::selectAllOnThreeAndOnNone()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    const WindowControls& ui = fixture.ui;
    QTest::mouseClick(ui.cmdSelectAll, Qt::LeftButton);
    QCOMPARE(ui.FileSource->selectedCount(), 3);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 3"));

    // On an empty list nothing happens: the label keeps what the last count wrote.
    ui.DirSource->setPath(tree.dir / "empty");
    // The list is empty, so the button must not write a count of 0 over the 3 from before.
    QTest::mouseClick(ui.cmdSelectAll, Qt::LeftButton);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 3"));
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
}

void PanesTest::keyboardSelectionRecounts()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.FileSource->setFocus();
    ui.FileSource->setSelected(0, true);
    // Row 0 is selected already, and each Shift+Down extends the selection by one row: 0, then 0
    // to 1, then 0 to 2.
    QTest::keyClick(ui.FileSource, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(ui.FileSource, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 3"));
}

void PanesTest::patternFiltersButLabelsWait()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    const WindowControls& ui = fixture.ui;
    // Index 2 is c.log, the very file the pattern below removes from the list. That makes it
    // visible that the labels are not counted again.
    ui.FileSource->setSelected(2, true);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 1"));
    // The capitals are deliberate: a.txt and b.txt must match whatever the case.
    ui.txtSearchPattern->setText(QStringLiteral("*.TXT"));
    QCOMPARE(ui.FileSource->listCount(), 2);
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 1"));
    // Every text is a usable pattern: no message while typing.
    ui.txtSearchPattern->setText(QStringLiteral("[*;"));
    ui.txtSearchPattern->clear();
    QCOMPARE(ui.FileSource->listCount(), 3);
    QVERIFY(fixture.prompter.shown().empty());
    // The next click counts again.
    ui.FileSource->setSelected(0, true);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 1"));
}

void PanesTest::matchDirectoryMovesTargetPane()
{
    Tree tree;
    WindowFixture fixture(tree.dir.path());
    const WindowControls& ui = fixture.ui;
    ui.DirSource->setPath(tree.dir / "src");
    QTest::mouseClick(ui.cmdDirectoryMatch, Qt::LeftButton);
    // Folder, file list, drive and total of the target pane all have to follow one click. Its
    // total goes from 0 in the root to 3 in src.
    QCOMPARE(ui.DirTarget->path(), ui.DirSource->path());
    QCOMPARE(ui.FileTarget->path(), ui.DirSource->path());
    QCOMPARE(ui.DriveTarget->drive(), ui.DriveSource->drive());
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    QVERIFY(fixture.prompter.shown().empty());
}

void PanesTest::targetSelectionChangesNothing()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    const WindowControls& ui = fixture.ui;
    ui.FileTarget->setSelected(1, true);
    // The target pane does not count selected files, so its label stays at N/A, and the source
    // label must not pick up the selection either.
    QCOMPARE(ui.lblTargetSelected->text(), QStringLiteral("Selected Files: N/A"));
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
}

void PanesTest::driveNotReady_data()
{
    QTest::addColumn<bool>("target");
    QTest::addColumn<QString>("message");
    // The two messages differ only in the exclamation mark, and the comparison is exact.
    QTest::newRow("source") << false << "Drive is not available";
    QTest::newRow("target") << true << "Drive is not available!";
}

void PanesTest::driveNotReady()
{
    QFETCH(bool, target);
    QFETCH(QString, message);
    Tree tree;
    // The window is built by hand here instead of by WindowFixture, because it needs its own list
    // of volumes: the root plus one that is listed but cannot be read.
    auto volumes = rootVolumeOnly();
    const auto stick = tree.dir / "mnt";
    volumes->list.push_back({stick, QStringLiteral("STICK")});
    volumes->unreadable.insert(stick);

    // The window starts in the current directory, so this has to be set before it is built. The
    // three files counted at the end are those of src.
    QDir::setCurrent(QString::fromStdString((tree.dir / "src").string()));
    // Declared before the window, which is given pointers to both, so they are destroyed after it.
    ScriptedPrompter prompter;
    RecordingEnder ender;
    FrmMain w(FrmMainServices{&prompter, nullptr, &ender, volumes});
    const WindowControls ui(w);
    DriveListBox* drives = target ? ui.DriveTarget : ui.DriveSource;
    DirListBox* directories = target ? ui.DirTarget : ui.DirSource;
    FileListBox* files = target ? ui.FileTarget : ui.FileSource;
    const auto before = directories->path();

    prompter.expect(message.toStdString(), MessageStyle::Stop);
    const int stickIndex = indexOfDrive(drives, QStringLiteral("[STICK]"));
    QVERIFY(stickIndex >= 0);
    drives->setCurrentIndex(stickIndex);
    QVERIFY(prompter.satisfied());
    QCOMPARE(drives->listIndex(), stickIndex); // the choice stays, nothing is undone
    QCOMPARE(directories->path(), before);
    QCOMPARE(files->listCount(), 3);
    // Moves the process out of the tree before it is taken down, since some platforms refuse to
    // remove a current directory.
    QDir::setCurrent(QDir::tempPath());
}

void PanesTest::vanishedDirectoryIsReportedOnceAndLeft()
{
    Tree tree;
    const auto doomed = tree.dir.mkdir("src/doomed");
    tree.dir.write("src/doomed/z.txt");
    WindowFixture fixture(doomed);
    const WindowControls& ui = fixture.ui;
    // The folder disappears behind the window's back, and nothing is reported until the pane next
    // reads it.
    std::filesystem::remove_all(doomed);

    // Typing a pattern meets the missing folder: one message, then the pane moves up.
    QCOMPARE(fixture.prompter.shown().size(), std::size_t(0));
    fixture.prompter.expectContaining(doomed.string(), MessageStyle::Exclamation);
    ui.txtSearchPattern->setText(QStringLiteral("*.txt"));
    QCOMPARE(fixture.prompter.shown().size(), std::size_t(1));
    // Both sides are made canonical so that a symbolic link in the temporary path cannot make
    // equal folders look different.
    QCOMPARE(std::filesystem::canonical(ui.DirSource->path()),
             std::filesystem::canonical(tree.dir / "src"));
    // The pattern stays in force in the parent folder: a.txt and b.txt match, c.log does not.
    QCOMPARE(ui.FileSource->listCount(), 2);
    ui.txtSearchPattern->setText(QStringLiteral("*"));
    // The pane now stands in an existing folder, so another pattern brings no second message.
    QCOMPARE(fixture.prompter.shown().size(), std::size_t(1));
}

void PanesTest::openingAVanishedFolderIsReported()
{
    Tree tree;
    WindowFixture fixture(tree.dir.path());
    const WindowControls& ui = fixture.ui;
    QAbstractItemModel* folders = ui.DirSource->model();
    int row = -1;
    // The row is looked up while the folder still exists; the pane goes on listing it after the
    // removal, which allows the test to open it.
    for (int i = 0; i < folders->rowCount(); ++i)
        if (folders->index(i, 0).data().toString() == QLatin1String("other"))
            row = i;
    QVERIFY(row >= 0);
    std::filesystem::remove_all(tree.dir / "other");

    fixture.prompter.expectContaining("other", MessageStyle::Exclamation);
    ui.DirSource->setCurrentIndex(folders->index(row, 0));
    // Setting the index only marks the row; Return is what opens the folder and meets the missing
    // directory.
    QTest::keyClick(ui.DirSource, Qt::Key_Return);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(ui.DirSource->path(), std::filesystem::path(tree.dir.path()));
    // The pane stays where it was but reads its folder again, so the vanished entry has to be gone
    // from the list.
    for (int i = 0; i < folders->rowCount(); ++i)
        QVERIFY(folders->index(i, 0).data().toString() != QLatin1String("other"));
}

QTEST_MAIN(PanesTest)
#include "test_panes.moc"

// The source and target panes on a real temporary tree: labels, Select All, the search
// pattern, Match Directory, drives that are not ready and folders that vanish.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/window_fixture.h"
#include "platform/dir_list_box.h"
#include "platform/drive_list_box.h"
#include "platform/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

struct Tree {
    Tree()
    {
        dir.write("src/a.txt", "a");
        dir.write("src/b.txt", "b");
        dir.write("src/c.log", "c");
        dir.mkdir("empty");
        dir.write("other/x.txt");
        dir.mkdir("mnt");
    }
    TestDir dir;
};

int indexOfDrive(const DriveListBox* drives, const QString& part)
{
    for (int i = 0; i < drives->listCount(); ++i)
        if (drives->list(i).contains(part))
            return i;
    return -1;
}

} // namespace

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
    FrmMain& w = *fixture.window;
    QCOMPARE(w.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
    w.DirSource->setPath(tree.dir / "src");
    QCOMPARE(w.FileSource->listCount(), 3);
    QCOMPARE(w.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
    QCOMPARE(w.lblTargetTotal->text(), QStringLiteral("Total Files: 0"));
}

void PanesTest::emptyDirectoryKeepsSelectedLabel()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    FrmMain& w = *fixture.window;
    w.FileSource->setSelected(0, true);
    w.FileSource->setSelected(2, true);
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 2"));
    w.DirSource->setPath(tree.dir / "empty");
    QCOMPARE(w.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 2"));
}

void PanesTest::selectAllOnThreeAndOnNone()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    FrmMain& w = *fixture.window;
    QTest::mouseClick(w.cmdSelectAll, Qt::LeftButton);
    QCOMPARE(w.FileSource->selectedCount(), 3);
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 3"));
    QCOMPARE(w.selectedCount, 3);

    // On an empty list nothing happens: the label keeps what the last count wrote.
    w.DirSource->setPath(tree.dir / "empty");
    QTest::mouseClick(w.cmdSelectAll, Qt::LeftButton);
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 3"));
    QCOMPARE(w.lblSourceTotal->text(), QStringLiteral("Total Files: 0"));
}

void PanesTest::keyboardSelectionRecounts()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    FrmMain& w = *fixture.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.FileSource->setFocus();
    w.FileSource->setSelected(0, true);
    QTest::keyClick(w.FileSource, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(w.FileSource, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 3"));
}

void PanesTest::patternFiltersButLabelsWait()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    FrmMain& w = *fixture.window;
    w.FileSource->setSelected(2, true);
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 1"));
    w.txtSearchPattern->setText(QStringLiteral("*.TXT"));
    QCOMPARE(w.FileSource->listCount(), 2);
    QCOMPARE(w.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 1"));
    // Every text is a usable pattern: no message while typing.
    w.txtSearchPattern->setText(QStringLiteral("[*;"));
    w.txtSearchPattern->clear();
    QCOMPARE(w.FileSource->listCount(), 3);
    QVERIFY(fixture.prompter.shown().empty());
    // The next click counts again.
    w.FileSource->setSelected(0, true);
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 1"));
}

void PanesTest::matchDirectoryMovesTargetPane()
{
    Tree tree;
    WindowFixture fixture(tree.dir.path());
    FrmMain& w = *fixture.window;
    w.DirSource->setPath(tree.dir / "src");
    QTest::mouseClick(w.cmdDirectoryMatch, Qt::LeftButton);
    QCOMPARE(w.DirTarget->path(), w.DirSource->path());
    QCOMPARE(w.FileTarget->path(), w.DirSource->path());
    QCOMPARE(w.DriveTarget->drive(), w.DriveSource->drive());
    QCOMPARE(w.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    QVERIFY(fixture.prompter.shown().empty());
}

void PanesTest::targetSelectionChangesNothing()
{
    Tree tree;
    WindowFixture fixture(tree.dir / "src");
    FrmMain& w = *fixture.window;
    w.FileTarget->setSelected(1, true);
    QCOMPARE(w.lblTargetSelected->text(), QStringLiteral("Selected Files: N/A"));
    QCOMPARE(w.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
}

void PanesTest::driveNotReady_data()
{
    QTest::addColumn<bool>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("source") << false << "Drive is not available";
    QTest::newRow("target") << true << "Drive is not available!";
}

void PanesTest::driveNotReady()
{
    QFETCH(bool, target);
    QFETCH(QString, message);
    Tree tree;
    auto volumes = rootVolumeOnly();
    const auto stick = tree.dir / "mnt";
    volumes->list.push_back({stick, QStringLiteral("STICK")});
    volumes->unreadable.insert(stick);

    QDir::setCurrent(QString::fromStdString((tree.dir / "src").string()));
    ScriptedPrompter prompter;
    RecordingEnder ender;
    FrmMain w(FrmMainServices{&prompter, nullptr, &ender, volumes});
    DriveListBox* drives = target ? w.DriveTarget : w.DriveSource;
    DirListBox* directories = target ? w.DirTarget : w.DirSource;
    FileListBox* files = target ? w.FileTarget : w.FileSource;
    const auto before = directories->path();

    prompter.expect(message.toStdString(), MessageStyle::Stop);
    const int stickIndex = indexOfDrive(drives, QStringLiteral("[STICK]"));
    QVERIFY(stickIndex >= 0);
    drives->setCurrentIndex(stickIndex);
    QVERIFY(prompter.satisfied());
    QCOMPARE(drives->listIndex(), stickIndex); // the choice stays, nothing is undone
    QCOMPARE(w.driveIndex, stickIndex);
    QCOMPARE(directories->path(), before);
    QCOMPARE(files->listCount(), 3);
    QDir::setCurrent(QDir::tempPath());
}

void PanesTest::vanishedDirectoryIsReportedOnceAndLeft()
{
    Tree tree;
    const auto doomed = tree.dir.mkdir("src/doomed");
    tree.dir.write("src/doomed/z.txt");
    WindowFixture fixture(doomed);
    FrmMain& w = *fixture.window;
    std::filesystem::remove_all(doomed);

    // Typing a pattern meets the missing folder: one message, then the pane moves up.
    QCOMPARE(fixture.prompter.shown().size(), std::size_t(0));
    fixture.prompter.expectContaining(doomed.string(), MessageStyle::Exclamation);
    w.txtSearchPattern->setText(QStringLiteral("*.txt"));
    QCOMPARE(fixture.prompter.shown().size(), std::size_t(1));
    QCOMPARE(std::filesystem::canonical(w.DirSource->path()),
             std::filesystem::canonical(tree.dir / "src"));
    QCOMPARE(w.FileSource->listCount(), 2);
    w.txtSearchPattern->setText(QStringLiteral("*"));
    QCOMPARE(fixture.prompter.shown().size(), std::size_t(1));
}

void PanesTest::openingAVanishedFolderIsReported()
{
    Tree tree;
    WindowFixture fixture(tree.dir.path());
    FrmMain& w = *fixture.window;
    QAbstractItemModel* folders = w.DirSource->model();
    int row = -1;
    for (int i = 0; i < folders->rowCount(); ++i)
        if (folders->index(i, 0).data().toString() == QLatin1String("other"))
            row = i;
    QVERIFY(row >= 0);
    std::filesystem::remove_all(tree.dir / "other");

    fixture.prompter.expectContaining("other", MessageStyle::Exclamation);
    w.DirSource->setCurrentIndex(folders->index(row, 0));
    QTest::keyClick(w.DirSource, Qt::Key_Return);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(w.DirSource->path(), std::filesystem::path(tree.dir.path()));
    for (int i = 0; i < folders->rowCount(); ++i)
        QVERIFY(folders->index(i, 0).data().toString() != QLatin1String("other"));
}

QTEST_MAIN(PanesTest)
#include "test_panes.moc"

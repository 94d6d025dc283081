// A run started from the real window: files, labels and the progress caption.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/window_fixture.h"
#include "widgets/dir_list_box.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

// Clicks and types into a real main window, then checks the files on disk, the labels and the
// cursor a run leaves behind. Three tests build a WindowFixture on a TestDir, so the window starts
// in that folder and its messages go to a scripted prompter. The fourth wires its own services,
// because its prompter has to act on the window. A run has ended by the time mouseClick returns,
// so results are checked straight after it.
class WindowRunTest : public QObject {
    Q_OBJECT

private slots:
    void startRenamesSelectedFilesInPlace();
    void startWithNothingSelectedStopsEarly();
    void startCopiesIntoTheTargetPane();
    void closeRequestDuringARunIsIgnored();
};

void WindowRunTest::startRenamesSelectedFilesInPlace()
{
    TestDir dir;
    dir.write("abc_1.txt", "one");
    dir.write("abc_2.txt", "two");
    dir.write("abc_3.txt", "three");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    ui.FileSource->setSelected(0, true);
    ui.FileSource->setSelected(2, true);
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 2"));
    // Size 4 covers "abc_", so abc_1.txt becomes x1.txt and abc_3.txt becomes x3.txt, while the
    // unselected abc_2.txt keeps its name.
    ui.txtPrefixSize->setText(QStringLiteral("4"));
    ui.txtReplacementPrefix->setText(QStringLiteral("x"));
    ui.chkDelete->setChecked(true);

    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);

    // No message was lined up, so this also fails if the run asked or told anything.
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(dir.names(), (std::vector<std::string>{"abc_2.txt", "x1.txt", "x3.txt"}));
    QCOMPARE(dir.read("x3.txt"), std::string("three"));
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
    QCOMPARE(ui.FileSource->selectedCount(), 0);
    QVERIFY(ui.lblWorking->isHidden());
    // One toggle per entry: three entries from "--" end on "|".
    QCOMPARE(ui.lblWorking->text(), QStringLiteral("Working........|"));
    QVERIFY(!QApplication::overrideCursor());
}

void WindowRunTest::startWithNothingSelectedStopsEarly()
{
    TestDir dir;
    dir.write("a.txt");
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    // focusWidget() gives null while no window is active, so the focus check below needs this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The message is lined up before the click, since it is shown while mouseClick is still
    // running.
    fixture.prompter.expect("No files selected.", MessageStyle::Exclamation);
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(QApplication::focusWidget(), ui.FileSource);
    QVERIFY(ui.lblWorking->isHidden());
    QVERIFY(!QApplication::overrideCursor());
}

void WindowRunTest::startCopiesIntoTheTargetPane()
{
    TestDir dir;
    dir.write("src/7.txt", "seven");
    dir.write("src/12.txt", "twelve");
    dir.mkdir("dst");
    WindowFixture fixture(dir / "src");
    FrmMain& w = *fixture.window;
    const WindowControls& ui = fixture.ui;
    w.show();
    ui.DirTarget->setPath(dir / "dst");
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 0"));
    QTest::mouseClick(ui.optCharAdd, Qt::LeftButton);
    // The length field keeps the value the window starts with, which pads 7 to 07 and leaves 12 as
    // it is.
    ui.txtFillChar->setText(QStringLiteral("0"));
    QTest::mouseClick(ui.cmdSelectAll, Qt::LeftButton);
    QTest::mouseClick(ui.cmdCharAdd, Qt::LeftButton);
    QVERIFY(fixture.prompter.satisfied());
    QCOMPARE(dir.names("dst"), (std::vector<std::string>{"07.txt", "12.txt"}));
    QCOMPARE(dir.names("src"), (std::vector<std::string>{"12.txt", "7.txt"}));
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 2"));
    QCOMPARE(ui.lblSourceSelected->text(), QStringLiteral("Selected Files: 0"));
}

// Tries to close the window from inside a prompt, that is while the run is going.
class ClosingPrompter : public Prompter {
public:
    Answer show(const std::string&, MessageStyle, const std::string&) override
    {
        closedDuringRun = window->close();
        return Answer::Ok;
    }
    FrmMain* window = nullptr;
    // Starts true, so the test also fails when no prompt came and show() was not called.
    bool closedDuringRun = true;
};

void WindowRunTest::closeRequestDuringARunIsIgnored()
{
    TestDir dir;
    dir.write("a.txt");
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
    ClosingPrompter prompter;
    RecordingEnder ender;
    FrmMain w(FrmMainServices{&prompter, nullptr, &ender, rootVolumeOnly()});
    const WindowControls ui(w);
    // Set after construction, since the window needs the prompter first; it must be set before the
    // click, as show() uses it.
    prompter.window = &w;
    w.show();
    QTest::mouseClick(ui.cmdLenPrefix, Qt::LeftButton); // nothing selected: one message
    QVERIFY(!prompter.closedDuringRun);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isRunning());
    QVERIFY(w.close());
    // Moves the process out of the test folder before dir is destroyed, as WindowFixture's
    // destructor does in the other tests.
    QDir::setCurrent(QDir::tempPath());
}

QTEST_MAIN(WindowRunTest)
#include "test_window_run.moc"

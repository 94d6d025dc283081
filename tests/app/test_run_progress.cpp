// A large run started from the real window: the progress dialog counts the selected files,
// and Cancel ends the run after the file at hand with both lists refreshed and every
// content present.
#include <string>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "app/run_progress.h"
#include "app/window_fixture.h"
#include "support/private_user_folders.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

constexpr int kFiles = 300;

std::string fileName(int i)
{
    return "f" + std::to_string(1000 + i) + ".txt";
}

template <typename Widget> Widget* control(FrmMain& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

QProgressDialog* progressDialog(FrmMain& window)
{
    return window.findChild<QProgressDialog*>(QString::fromLatin1(RunProgress::kObjectName));
}

// Presses Escape, or clicks Cancel, in the progress dialog the moment it shows.
class CancelOnShow : public QObject {
public:
    explicit CancelOnShow(bool byKey) : m_byKey(byKey) {}
    bool pressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (pressed || !dialog || event->type() != QEvent::Show)
            return false;
        pressed = true;
        if (m_byKey)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        return false;
    }

private:
    bool m_byKey;
};

// A show delay no run of these tests comes near: the delay runs out only where a test says
// so (delayRunsOut), not when the machine happens to be slow or quick.
constexpr int kLongDelay = 3'600'000;

// The moment the show delay of the run at hand has passed: then whatever would show the
// dialog has its turn.
void delayRunsOut()
{
    RunProgress::setShowDelay(0);
    QCoreApplication::processEvents();
}

// Reads each prompt, as a user does, and notes whether the progress dialog was up while it
// was read, and whether it came up over it. With `delayRunsOutWhileRead`, the show delay
// passes while the prompt is read, as for a user who reads it a while; the next run (an
// undo's after its question) has the long delay again.
class ReadingPrompter : public ScriptedPrompter {
public:
    explicit ReadingPrompter(bool delayRunsOutWhileRead) : m_delayRunsOut(delayRunsOutWhileRead) {}

    Answer show(const std::string& text, MessageStyle style, const std::string& title) override
    {
        const bool upBefore = dialogUp();
        if (m_delayRunsOut)
            delayRunsOut();
        else
            QCoreApplication::processEvents();
        const bool upAfter = dialogUp();
        if (m_delayRunsOut)
            RunProgress::setShowDelay(kLongDelay);
        cameUpOverPrompt = cameUpOverPrompt || (!upBefore && upAfter);
        upDuringPrompt = upDuringPrompt || upBefore || upAfter;
        return ScriptedPrompter::show(text, style, title);
    }

    FrmMain* window = nullptr;
    bool cameUpOverPrompt = false;
    bool upDuringPrompt = false;

private:
    bool dialogUp() const
    {
        const QProgressDialog* dialog = progressDialog(*window);
        return dialog && dialog->isVisible();
    }

    bool m_delayRunsOut;
};

// A window on a folder with a run's fields set: remove four characters, put "x" in front,
// in place.
struct PromptedWindow {
    PromptedWindow(const TestDir& dir, bool delayRunsOutWhileRead) : prompter(delayRunsOutWhileRead)
    {
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        window = std::make_unique<FrmMain>(
            FrmMainServices{&prompter, nullptr, &ender, rootVolumeOnly()});
        prompter.window = window.get();
        window->show();
        control<QLineEdit>(*window, "txtPrefixSize")->setText(QStringLiteral("4"));
        control<QLineEdit>(*window, "txtReplacementPrefix")->setText(QStringLiteral("x"));
        control<QCheckBox>(*window, "chkDelete")->setChecked(true);
    }
    ~PromptedWindow() { QDir::setCurrent(QDir::tempPath()); }

    void start(int selectedIndex)
    {
        control<FileListBox>(*window, "FileSource")->setSelected(selectedIndex, true);
        QTest::mouseClick(control<QPushButton>(*window, "cmdLenPrefix"), Qt::LeftButton);
    }
    void undo() { control<QAction>(*window, "mnuEditUndo")->trigger(); }

    ReadingPrompter prompter;
    RecordingEnder ender;
    std::unique_ptr<FrmMain> window;
};

} // namespace

class TestRunProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RunProgress::setShowDelay(0); }
    void init() { m_user = std::make_unique<PrivateUserFolders>(); }
    void cleanup()
    {
        RunProgress::setShowDelay(0);
        m_user.reset();
    }
    void dialogCountsEverySelectedFile();
    void noDialogComesUpOverAPromptOrAfterAShortRun_data();
    void noDialogComesUpOverAPromptOrAfterAShortRun();
    void undoReportIsReadWithoutTheDialog();
    void cancelStopsAfterTheFileAtHandAndRefreshes_data();
    void cancelStopsAfterTheFileAtHandAndRefreshes();

private:
    // Each test's journals and trash apart, for the undo.
    std::unique_ptr<PrivateUserFolders> m_user;
};

void TestRunProgress::cancelStopsAfterTheFileAtHandAndRefreshes_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("move");
    QTest::newRow("Cancel button") << false << true;
    QTest::newRow("Escape") << true << true;
    // Without "Delete source file after copy" the run copies: the message says so.
    QTest::newRow("Cancel button, a copy run") << false << false;
}

void TestRunProgress::dialogCountsEverySelectedFile()
{
    TestDir dir;
    for (int i = 0; i < kFiles; ++i)
        dir.write(fileName(i), "content " + std::to_string(i));
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    auto* files = control<FileListBox>(w, "FileSource");
    files->selectAll();
    control<QLineEdit>(w, "txtPrefixSize")->setText(QStringLiteral("1"));
    control<QLineEdit>(w, "txtReplacementPrefix")->setText(QStringLiteral("g"));
    control<QCheckBox>(w, "chkDelete")->setChecked(true);

    QTest::mouseClick(control<QPushButton>(w, "cmdLenPrefix"), Qt::LeftButton);

    QVERIFY(fixture.prompter.satisfied());
    QProgressDialog* dialog = progressDialog(w);
    QVERIFY(dialog);
    QCOMPARE(dialog->maximum(), kFiles);
    QCOMPARE(dialog->value(), kFiles);
    QVERIFY(dialog->isHidden());
    QVERIFY(!dialog->accessibleName().isEmpty());
    QCOMPARE(dir.names().size(), std::size_t(kFiles));
    QCOMPARE(dir.read("g" + fileName(7).substr(1)), std::string("content 7"));
}

void TestRunProgress::cancelStopsAfterTheFileAtHandAndRefreshes()
{
    QFETCH(bool, byKey);
    QFETCH(bool, move);
    TestDir dir;
    for (int i = 0; i < kFiles; ++i)
        dir.write(fileName(i), "content " + std::to_string(i));
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    control<FileListBox>(w, "FileSource")->selectAll();
    control<QLineEdit>(w, "txtPrefixSize")->setText(QStringLiteral("1"));
    control<QLineEdit>(w, "txtReplacementPrefix")->setText(QStringLiteral("g"));
    control<QCheckBox>(w, "chkDelete")->setChecked(move);

    CancelOnShow user(byKey);
    fixture.prompter.expectContaining("The run was cancelled after ", MessageStyle::Exclamation);
    qApp->installEventFilter(&user);
    QTest::mouseClick(control<QPushButton>(w, "cmdLenPrefix"), Qt::LeftButton);
    qApp->removeEventFilter(&user);
    const bool pressed = user.pressed;

    QVERIFY(pressed);
    QVERIFY(fixture.prompter.satisfied());
    QProgressDialog* dialog = progressDialog(w);
    QVERIFY(dialog->wasCanceled());
    QVERIFY(dialog->value() < kFiles);
    // A move leaves every content once, under its old or its new name; a copy leaves every
    // old name, and a copy under its new name of each file it reached.
    int renamed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string old = fileName(i);
        const std::string renamedName = "g" + old.substr(1);
        const bool hasNew = dir.exists(renamedName);
        renamed += hasNew ? 1 : 0;
        QCOMPARE(dir.read(hasNew ? renamedName : old), "content " + std::to_string(i));
        if (!move)
            QCOMPARE(dir.read(old), "content " + std::to_string(i));
    }
    QCOMPARE(dir.names().size(), std::size_t(move ? kFiles : kFiles + renamed));
    QCOMPARE(renamed, dialog->value());
    // The message says how far the run got, and what it did with the files it reached.
    const std::string told = fixture.prompter.shown().back().text;
    const std::string done = move ? " renamed, 0 unchanged." : " copied, 0 unchanged.";
    QVERIFY2(told.find("after " + std::to_string(renamed) + " of " + std::to_string(kFiles) +
                       " files: " + std::to_string(renamed) + done) != std::string::npos,
             told.c_str());
    const std::string rest =
        move ? "The other files keep their names." : "The other files were not copied.";
    QVERIFY2(told.find(rest) != std::string::npos, told.c_str());
    // The end-of-run refresh: the list shows the folder as it is now.
    QCOMPARE(control<FileListBox>(w, "FileSource")->listCount(), move ? kFiles : kFiles + renamed);
    QCOMPARE(control<QLabel>(w, "lblSourceSelected")->text(), QStringLiteral("Selected Files: 0"));
    QVERIFY(control<QLabel>(w, "lblWorking")->isHidden());
    QVERIFY(!QApplication::overrideCursor());
}

void TestRunProgress::noDialogComesUpOverAPromptOrAfterAShortRun_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("an overwrite question") << QStringLiteral("question");
    QTest::newRow("the undo's report") << QStringLiteral("undo");
    QTest::newRow("after a short run") << QStringLiteral("after");
}

// A run of one file ends well within the delay, but its dialog must not come up later: not
// over a question or the undo's report, taking their keys, nor over the window afterwards.
void TestRunProgress::noDialogComesUpOverAPromptOrAfterAShortRun()
{
    QFETCH(QString, when);
    TestDir dir;
    dir.write("abc_1.txt", "one");
    if (when == QLatin1String("question"))
        dir.write("x1.txt", "in the way");
    PromptedWindow f(dir, true);
    RunProgress::setShowDelay(kLongDelay);

    if (when == QLatin1String("question")) {
        f.prompter.expectContaining("x1.txt already exists.", MessageStyle::ExclamationYesNo,
                                    "Warning!", Answer::Yes);
        f.start(0);
    } else if (when == QLatin1String("undo")) {
        f.start(0);
        QCOMPARE(dir.names(), std::vector<std::string>{"x1.txt"});
        f.prompter.expectContaining("Take back the run of ", MessageStyle::Question, {},
                                    Answer::Yes);
        f.prompter.expect("1 file was taken back.", MessageStyle::OkOnly);
        f.undo();
        QCOMPARE(dir.names(), std::vector<std::string>{"abc_1.txt"});
    } else {
        f.start(0);
        QCOMPARE(dir.names(), std::vector<std::string>{"x1.txt"});
    }
    QVERIFY(f.prompter.satisfied());
    QVERIFY(!f.prompter.cameUpOverPrompt);
    // The delay passes after the run has ended.
    delayRunsOut();
    const QProgressDialog* dialog = progressDialog(*f.window);
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
}

// The undo is over when it reports: its dialog, up from the start here, is gone by then.
void TestRunProgress::undoReportIsReadWithoutTheDialog()
{
    TestDir dir;
    dir.write("abc_1.txt", "one");
    dir.write("abc_2.txt", "two");
    PromptedWindow f(dir, false);
    f.start(0);
    QCOMPARE(dir.names(), (std::vector<std::string>{"abc_2.txt", "x1.txt"}));
    f.prompter.expectContaining("Take back the run of ", MessageStyle::Question, {}, Answer::Yes);
    f.prompter.expect("1 file was taken back.", MessageStyle::OkOnly);
    f.undo();
    QVERIFY(f.prompter.satisfied());
    QCOMPARE(dir.names(), (std::vector<std::string>{"abc_1.txt", "abc_2.txt"}));
    const QProgressDialog* dialog = progressDialog(*f.window);
    QVERIFY(dialog);
    QCOMPARE(dialog->value(), dialog->maximum());
    QVERIFY(!f.prompter.upDuringPrompt);
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestRunProgress)
#include "test_run_progress.moc"

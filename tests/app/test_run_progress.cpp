// A large run started from the real window: the progress dialog counts the selected files,
// and Cancel ends the run after the file at hand with both lists refreshed and every
// content present.
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "app/run_progress.h"
#include "app/window_fixture.h"
#include "platform/file_list_box.h"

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

} // namespace

class TestRunProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RunProgress::setShowDelay(0); }
    void dialogCountsEverySelectedFile();
    void cancelStopsAfterTheFileAtHandAndRefreshes_data();
    void cancelStopsAfterTheFileAtHandAndRefreshes();
};

void TestRunProgress::cancelStopsAfterTheFileAtHandAndRefreshes_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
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
    TestDir dir;
    for (int i = 0; i < kFiles; ++i)
        dir.write(fileName(i), "content " + std::to_string(i));
    WindowFixture fixture(dir.path());
    FrmMain& w = *fixture.window;
    w.show();
    control<FileListBox>(w, "FileSource")->selectAll();
    control<QLineEdit>(w, "txtPrefixSize")->setText(QStringLiteral("1"));
    control<QLineEdit>(w, "txtReplacementPrefix")->setText(QStringLiteral("g"));
    control<QCheckBox>(w, "chkDelete")->setChecked(true);

    CancelOnShow user(byKey);
    qApp->installEventFilter(&user);
    QTest::mouseClick(control<QPushButton>(w, "cmdLenPrefix"), Qt::LeftButton);
    qApp->removeEventFilter(&user);
    const bool pressed = user.pressed;

    QVERIFY(pressed);
    QVERIFY(fixture.prompter.satisfied());
    QProgressDialog* dialog = progressDialog(w);
    QVERIFY(dialog->wasCanceled());
    QVERIFY(dialog->value() < kFiles);
    // Every content is there once, under its old or its new name.
    const auto names = dir.names();
    QCOMPARE(names.size(), std::size_t(kFiles));
    int renamed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string old = fileName(i);
        const std::string renamedName = "g" + old.substr(1);
        const bool hasNew = dir.exists(renamedName);
        renamed += hasNew ? 1 : 0;
        QCOMPARE(dir.read(hasNew ? renamedName : old), "content " + std::to_string(i));
    }
    QCOMPARE(renamed, dialog->value());
    // The end-of-run refresh: the list shows the folder as it is now.
    QCOMPARE(control<FileListBox>(w, "FileSource")->listCount(), kFiles);
    QCOMPARE(control<QLabel>(w, "lblSourceSelected")->text(), QStringLiteral("Selected Files: 0"));
    QVERIFY(control<QLabel>(w, "lblWorking")->isHidden());
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestRunProgress)
#include "test_run_progress.moc"

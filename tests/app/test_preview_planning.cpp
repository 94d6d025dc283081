// The preview makes its plans on a worker thread: a plan asked for while another is being
// made replaces it, and only the newest is shown; the window meanwhile says it is planning.
// START does not wait for a plan: it runs the fields as they are at the click.
#include <condition_variable>
#include <mutex>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/frm_preview.h"
#include "app/preview_model.h"
#include "app/window_fixture.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Holds the plans it is asked for until released, so a test decides when each one ends.
class HeldPlans {
public:
    FrmPreview::Planner planner(std::string name)
    {
        return [this, name] {
            return FrmPreview::PlanJob([this, name](std::stop_token stop) {
                std::unique_lock lock(m_mutex);
                ++m_started;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_released; });
                RunPlan plan;
                plan.rows.push_back(
                    {name + std::to_string(m_started), "new", PlanStatus::Rename, {}});
                // The job gives no sign of having been replaced: the window must tell.
                (void)stop;
                return plan;
            });
        };
    }
    void waitUntilStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_released = false;
};

QString summaryOf(const FrmPreview& preview)
{
    return control<QLabel>(preview, "lblSummary")->text();
}

} // namespace

class PreviewPlanningTest : public QObject {
    Q_OBJECT

private slots:
    void aReplacedPlanIsNeverShown()
    {
        HeldPlans plans;
        FrmPreview preview(plans.planner("old"));
        preview.show();
        plans.waitUntilStarted(1);
        QVERIFY(preview.updatePending());
        // A change while the first plan is still being made: the first one is replaced.
        preview.updateNow();
        QSignalSpy resets(&preview.model(), &QAbstractItemModel::modelReset);
        plans.release();
        plans.waitUntilStarted(2);
        QTRY_VERIFY(!preview.updatePending());
        QCOMPARE(preview.model().rowCount(), 1);
        QCOMPARE(preview.model().data(preview.model().index(0, PreviewModel::OldName)).toString(),
                 QStringLiteral("old2"));
        // The replaced plan never reached the table, not even for a moment.
        QTest::qWait(50);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(summaryOf(preview), QStringLiteral("1 to rename, 0 unchanged"));
    }

    void aSlowPlanSaysSoMeanwhile()
    {
        HeldPlans plans;
        FrmPreview preview(plans.planner("slow"));
        preview.show();
        plans.waitUntilStarted(1);
        QTRY_COMPARE(summaryOf(preview), QStringLiteral("Planning..."));
        QCOMPARE(control<QLabel>(preview, "lblSummary")->accessibleName(),
                 QStringLiteral("Summary: Planning..."));
        plans.release();
        QTRY_COMPARE(summaryOf(preview), QStringLiteral("1 to rename, 0 unchanged"));
    }

    void startDuringPlanningRunsTheFieldsAsTheyAre()
    {
        TestDir dir;
        dir.write("1.txt", "one");
        dir.write("2.txt", "two");
        WindowFixture fixture(dir.path());
        FrmMain& w = *fixture.window;
        w.show();
        control<QAction>(w, "mnuViewPreview")->trigger();
        auto* list = control<FileListBox>(w, "FileSource");
        list->setSelected(0, true);
        list->setSelected(1, true);
        QTest::mouseClick(control<QRadioButton>(w, "optSequential"), Qt::LeftButton);
        control<QCheckBox>(w, "chkDelete")->setChecked(true);
        auto* start = control<QLineEdit>(w, "txtSequentialStart");
        start->setText(QStringLiteral("5"));
        QTRY_VERIFY(!w.preview()->updatePending());
        // The plan for the new start is not made yet when START is pressed.
        QTest::keyClick(start, Qt::Key_0);
        QVERIFY(w.preview()->updatePending());
        QTest::mouseClick(control<QPushButton>(w, "cmdSequentialStart"), Qt::LeftButton);
        QCOMPARE(dir.names(), (std::vector<std::string>{"50.txt", "51.txt"}));
        QTRY_VERIFY(!w.preview()->updatePending());
    }
};

QTEST_MAIN(PreviewPlanningTest)
#include "test_preview_planning.moc"

// The preview makes its plans on a worker thread: a plan asked for while another is being
// made replaces it, and only the newest is shown; the window meanwhile says it is planning.
// START does not wait for a plan: it runs the fields as they are at the click.
#include <condition_variable>
#include <mutex>
#include <string>

#include <QCoreApplication>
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
            auto request = std::make_shared<RunRequest>();
            request->selectAll({name + std::to_string(m_asked + 1)});
            ++m_asked;
            return FrmPreview::PlanJob{request, [this](const RunRequest&, std::stop_token stop,
                                                       const PlanBatchSink& take) {
                                           std::unique_lock lock(m_mutex);
                                           ++m_started;
                                           m_changed.notify_all();
                                           m_changed.wait(lock, [&] { return m_released; });
                                           PlanBatch batch;
                                           batch.rowCount = 1;
                                           batch.rows.add(PlanStatus::Rename, "new", {});
                                           batch.last = true;
                                           // The job gives no sign of having been replaced: the
                                           // window must tell.
                                           (void)stop;
                                           take(std::move(batch));
                                       }};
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
    int m_asked = 0; // on the window's thread
    bool m_released = false;
};

// Plans of three rows, each naming every row `<prefix><its number>.txt`: the first plan's
// first batch goes out at once and its rest waits until released.
class HalfHeldPlan {
public:
    FrmPreview::Planner planner(std::string prefix)
    {
        return [this, prefix] {
            auto request = std::make_shared<RunRequest>();
            request->selectAll({"1.txt", "2.txt", "3.txt"});
            const bool held = ++m_asked == 1;
            const std::string newName = prefix + std::to_string(m_asked) + ".txt";
            return FrmPreview::PlanJob{request,
                                       [this, newName, held](const RunRequest&, std::stop_token,
                                                             const PlanBatchSink& take) {
                                           take(batch(0, 1, newName, false));
                                           if (held) {
                                               std::unique_lock lock(m_mutex);
                                               m_firstOut = true;
                                               m_changed.notify_all();
                                               m_changed.wait(lock, [&] { return m_released; });
                                           }
                                           take(batch(1, 2, newName, true));
                                       }};
        };
    }
    void waitUntilFirstOut()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_firstOut; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    static PlanBatch batch(std::size_t first, std::size_t rows, const std::string& newName,
                           bool last)
    {
        PlanBatch made;
        made.rowCount = 3;
        made.first = first;
        for (std::size_t i = 0; i < rows; ++i)
            made.rows.add(PlanStatus::Rename, newName, {});
        made.last = last;
        return made;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_firstOut = false;
    bool m_released = false;
    int m_asked = 0; // on the window's thread
};

QStringList newNamesOf(const PreviewModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, PreviewModel::NewName)).toString();
    return names;
}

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
        // The replaced plan never reached the table, not even for a moment. The one worker
        // thread ended it before it began the newer one, so whatever it handed over was
        // queued before the newer plan's rows: anything still queued runs now.
        QCoreApplication::processEvents();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(summaryOf(preview), QStringLiteral("1 to copy, 0 unchanged"));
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
        QTRY_COMPARE(summaryOf(preview), QStringLiteral("1 to copy, 0 unchanged"));
    }

    void firstRowsShowWhileThePlanGoesOn()
    {
        HalfHeldPlan plan;
        FrmPreview preview(plan.planner("a"));
        preview.show();
        plan.waitUntilFirstOut();
        QTRY_COMPARE(newNamesOf(preview.model()),
                     (QStringList{QStringLiteral("a1.txt"), QString(), QString()}));
        // The counts wait for the whole plan.
        QTRY_COMPARE(summaryOf(preview), QStringLiteral("Planning..."));
        QVERIFY(preview.updatePending());
        plan.release();
        QTRY_VERIFY(!preview.updatePending());
        QCOMPARE(newNamesOf(preview.model()), QStringList(3, QStringLiteral("a1.txt")));
        QCOMPARE(summaryOf(preview), QStringLiteral("3 to copy, 0 unchanged"));
    }

    void aNewerPlansRowsNeverMixWithAnOlders()
    {
        HalfHeldPlan plan;
        FrmPreview preview(plan.planner("p"));
        preview.show();
        plan.waitUntilFirstOut();
        QTRY_COMPARE(newNamesOf(preview.model()).value(0), QStringLiteral("p1.txt"));
        // A change while the older plan is half shown: the rest of it must never show.
        QSignalSpy changes(&preview.model(), &QAbstractItemModel::dataChanged);
        preview.updateNow();
        plan.release();
        QTRY_VERIFY(!preview.updatePending());
        QCOMPARE(newNamesOf(preview.model()), QStringList(3, QStringLiteral("p2.txt")));
        QCOMPARE(summaryOf(preview), QStringLiteral("3 to copy, 0 unchanged"));
        // Every change the table heard was of the newer plan: its first rows in place of
        // the older ones, then the rest.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0][0].toModelIndex().row(), 0);
        QCOMPARE(changes[1][0].toModelIndex().row(), 1);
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

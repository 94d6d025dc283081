// The preview window frmPreview: what START would do now with every selected file (old
// name, new name, status) and a one-line summary. It follows the main window's selection,
// mode and fields: each change restarts a short timer, and once typing pauses the plan is
// made on a worker thread, so that a list of a million files never holds the window up. A
// plan asked for while another is being made replaces it: only the newest is shown.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include <QRect>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include "convert/run_plan.h"

class QLabel;
class QTableView;

namespace varnholt {

class PreviewModel;
class StepNames;

// Where a window of the wanted frame size goes next to the frame `occupied`, within
// `available`, without covering it: at the side with the more room, else below or above
// (there as wide as `occupied`). An empty rectangle when nowhere has room for a usable
// window.
QRect frameBeside(const QRect& available, const QRect& occupied, QSize wanted);

// The widths of the old and the new name's columns, which want `wanted` each, within
// `room`: each gets what it wants where both fit; else a name that fits in half the room
// gets what it wants and the other the rest; else each gets half.
std::pair<int, int> nameColumnWidths(int room, std::pair<int, int> wanted);

class FrmPreview : public QWidget {
    Q_OBJECT

public:
    // What the main window asked for: its request, whose selection the rows name, and how
    // to plan it on the worker thread, handing the rows on in batches as they are made; it
    // may give up when `stop` is asked.
    struct PlanJob {
        std::shared_ptr<const RunRequest> request;
        std::function<void(const RunRequest& request, std::stop_token stop,
                           const PlanBatchSink& take)>
            plan;
        // For a run of steps: the names after each step, for the row looked at.
        std::shared_ptr<StepNames> stepNames = nullptr;
    };
    // On the window's thread: what is to be planned, read from the main window as it is now
    // and bound into a job, or nothing while the window cannot be read (a run is going).
    using Planner = std::function<std::optional<PlanJob>()>;

    // How long the window waits after a change for the next one before making the plan.
    static constexpr int kSettleMilliseconds = 150;

    explicit FrmPreview(Planner planner, QWidget* parent = nullptr);
    // Stops the plan being made and waits for the worker.
    ~FrmPreview() override;

    // Something the plan depends on changed: the plan is made again once changes pause.
    void scheduleUpdate();
    // Starts making the plan at once; it shows when it is made.
    void updateNow();
    // Opens the window, or brings the open one to the front, beside the window given.
    void showBeside(const QWidget* window);

    // A change waits for the plan it calls for: the window settles, or the plan is made.
    bool updatePending() const { return m_settle.isActive() || m_planning; }
    PreviewModel& model() const { return *m_model; }

    // "No files selected." for a plan without rows, the fields' problem when they stop the
    // run, else the counts of the rows, as files to copy or to rename.
    static QString summaryText(const std::string& fieldProblem, const PlanRows& rows,
                               Transfer transfer);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void batchMade(unsigned long long number, const PlanJob& job, PlanBatch batch);
    void showPlanning();
    void showSummary(const std::string& fieldProblem);
    // The names take the width they need, the status the rest; names are cut short only
    // where the status would otherwise have less than its least width. The widths are
    // measured once for each plan, not at every resize.
    void fitColumns();
    int leastStatusWidth() const;
    int widestText(int column) const;
    // The old names are the request's: plans of one request measure them once.
    int widestOldName(const std::shared_ptr<const RunRequest>& request);
    void placeBeside(const QWidget* window);

    Planner m_planner;
    QTimer m_settle;
    QThreadPool m_worker; // one thread: a plan asked for waits for the one before to give up
    std::stop_source m_stopPlan;
    unsigned long long m_plansAsked = 0; // the newest plan's number
    bool m_planning = false;
    bool m_missedChange = false; // something changed while the window was closed
    QTimer m_planningNotice;     // a plan that takes a while says so
    PreviewModel* m_model;
    QLabel* m_summaryIcon;
    QLabel* lblSummary;
    QTableView* grdPlan;
    bool m_placed = false;
    std::array<int, 2> m_nameWidths{}; // of the widest old and new names shown
    std::weak_ptr<const RunRequest> m_oldNamesMeasured;
};

} // namespace varnholt

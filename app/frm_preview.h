// The preview window frmPreview: what START would do now with every selected file (old
// name, new name, status) and a one-line summary. It follows the main window's selection,
// mode and fields: each change restarts a short timer, and the plan is made once typing
// pauses, so a list of 100,000 files never slows the typing down.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QRect>
#include <QTimer>
#include <QWidget>

#include "convert/run_plan.h"

class QLabel;
class QTableView;

namespace varnholt {

class PreviewModel;

// Where a window of the wanted frame size goes next to the frame `occupied`, within
// `available`, without covering it: at the side with the more room, else below or above
// (there as wide as `occupied`). An empty rectangle when nowhere has room for a usable
// window.
QRect frameBeside(const QRect& available, const QRect& occupied, QSize wanted);

class FrmPreview : public QWidget {
    Q_OBJECT

public:
    // Makes the plan of the main window as it is now, or nothing while the window cannot
    // be read (a run is going).
    using Planner = std::function<std::optional<RunPlan>()>;

    // How long the window waits after a change for the next one before making the plan.
    static constexpr int kSettleMilliseconds = 150;

    explicit FrmPreview(Planner planner, QWidget* parent = nullptr);

    // Something the plan depends on changed: the plan is made again once changes pause.
    void scheduleUpdate();
    // Makes the plan at once and shows it.
    void updateNow();
    // Opens the window, or brings the open one to the front, beside the window given.
    void showBeside(const QWidget* window);

    bool updatePending() const { return m_settle.isActive(); }
    PreviewModel& model() const { return *m_model; }

    // "No files selected." for a plan without rows, the fields' problem when they stop the
    // run, else the counts of the rows.
    static QString summaryText(const RunPlan& plan);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPlan(RunPlan plan);
    // The names take the width they need, up to two fifths of the table each; the status
    // has the rest. The widths are measured once for each plan, not at every resize.
    void fitColumns();
    int widestText(int column) const;
    void placeBeside(const QWidget* window);

    Planner m_planner;
    QTimer m_settle;
    PreviewModel* m_model;
    QLabel* m_summaryIcon;
    QLabel* lblSummary;
    QTableView* grdPlan;
    bool m_placed = false;
    std::array<int, 2> m_nameWidths{}; // of the widest old and new names shown
};

} // namespace varnholt

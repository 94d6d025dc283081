// The rows of a run's plan as a table a view can show: old name, new name, status. Only the
// rows in sight are turned into text, so a plan of a million entries costs no more to show
// than a few dozen. The rows are kept as the plan makes them (the new names in one buffer,
// a byte of status each) and the old names are the request's own, not copies.
#pragma once

#include <cstddef>
#include <memory>

#include <QAbstractTableModel>
#include <QIcon>

#include "convert/run_plan.h"

namespace varnholt {

class StepNames;

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { OldName, NewName, Status, ColumnCount };

    explicit PreviewModel(QObject* parent = nullptr);

    // Shows a batch of the plan of `request`. A plan's first batch replaces the rows shown:
    // a plan with as many rows as the last one changes the cells in place, so the view keeps
    // its scroll position and current row while the user types. The rows a plan has not
    // reached yet show their old names alone; later batches fill them in. A plan of steps
    // comes with `stepNames`: the tip of a new name then lists the names after each step, and
    // the status of a name problem or failure says which step told it.
    void showBatch(std::shared_ptr<const RunRequest> request, PlanBatch batch,
                   std::shared_ptr<StepNames> stepNames = nullptr);
    // No rows at all.
    void clear();

    // The rows planned so far, and whether the plan has handed on its last batch.
    const PlanRows& plannedRows() const { return m_rows; }
    // Whether the run shown copies its files or moves them; a copy where no plan is shown.
    Transfer transfer() const { return m_request ? m_request->transfer() : Transfer::Copy; }
    bool complete() const { return m_complete; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The status as the table writes it: problems say so in words as well as by colour.
    static QString statusCaption(PlanStatus status, Transfer transfer);

private:
    void reserveWholePlan();
    void startPlan(std::shared_ptr<const RunRequest> request, PlanBatch batch,
                   std::shared_ptr<StepNames> stepNames);
    QVariant newNameTip(std::size_t row) const;
    QVariant statusIcon(PlanStatus status) const;
    QString statusShown(std::size_t row) const;

    std::shared_ptr<const RunRequest> m_request;
    std::shared_ptr<StepNames> m_stepNames;
    std::size_t m_rowCount = 0;
    PlanRows m_rows;
    bool m_complete = true;
    QIcon m_problemIcon;
    QIcon m_noteIcon;
};

// A message of the run as one line or as lines of plain text: its CR and CR LF breaks
// become blanks or line breaks.
QString oneLine(std::string_view message);
QString asLines(std::string_view message);

} // namespace varnholt

// The rows of a run's plan as a table a view can show: old name, new name, status. Only the
// rows in sight are turned into text, so a plan of 100,000 entries costs no more to show
// than a few dozen.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include "convert/run_plan.h"

namespace varnholt {

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { OldName, NewName, Status, ColumnCount };

    explicit PreviewModel(QObject* parent = nullptr);

    // Shows the plan's rows. A plan with as many rows as the last one changes the cells in
    // place, so the view keeps its scroll position and current row while the user types.
    void setPlan(RunPlan plan);
    const RunPlan& plan() const { return m_plan; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The status as the table writes it: problems say so in words as well as by colour.
    static QString statusCaption(PlanStatus status);

private:
    QVariant statusIcon(PlanStatus status) const;

    RunPlan m_plan;
    QIcon m_problemIcon;
    QIcon m_noteIcon;
};

// A message of the run as one line or as lines of plain text: its CR and CR LF breaks
// become blanks or line breaks.
QString oneLine(const std::string& message);
QString asLines(const std::string& message);

} // namespace varnholt

#include "app/preview_model.h"

#include "app/step_names.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>

namespace varnholt {

namespace {

// Rows the user should look at twice without their being problems: a file of the run moves
// out of the way first, or a file is replaced (and kept in the trash).
bool isNote(PlanStatus status)
{
    return status == PlanStatus::Chain || status == PlanStatus::TargetExistsReplace ||
           status == PlanStatus::SameNewNameReplace;
}

// A red that reads on the view's background, light or dark.
QColor problemColour()
{
    const bool darkBase = QApplication::palette().color(QPalette::Base).lightness() < 128;
    return darkBase ? QColor(255, 128, 128) : QColor(176, 0, 0);
}

// What the naming rule itself said of an entry: in a run of steps, the step that said it.
bool toldByRule(PlanStatus status)
{
    return status == PlanStatus::NameProblemAsk || status == PlanStatus::NameProblemPass ||
           status == PlanStatus::NameProblemTold || status == PlanStatus::Failure;
}

QString fromBytes(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

QString oneLine(std::string_view message)
{
    QString text = fromBytes(message);
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString asLines(std::string_view message)
{
    QString text = fromBytes(message);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

PreviewModel::PreviewModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_problemIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      m_noteIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation))
{
}

void PreviewModel::showBatch(std::shared_ptr<const RunRequest> request, PlanBatch batch,
                             std::shared_ptr<StepNames> stepNames)
{
    if (batch.first == 0) {
        startPlan(std::move(request), std::move(batch), std::move(stepNames));
        return;
    }
    if (request != m_request || batch.first != m_rows.size())
        return;
    m_rows.append(batch.rows);
    m_complete = batch.last;
    if (!batch.rows.empty())
        emit dataChanged(index(static_cast<int>(batch.first), 0),
                         index(static_cast<int>(m_rows.size()) - 1, ColumnCount - 1));
}

void PreviewModel::startPlan(std::shared_ptr<const RunRequest> request, PlanBatch batch,
                             std::shared_ptr<StepNames> stepNames)
{
    const bool sameRows = batch.rowCount == m_rowCount;
    if (!sameRows)
        beginResetModel();
    m_request = std::move(request);
    m_stepNames = std::move(stepNames);
    m_rowCount = batch.rowCount;
    m_rows = std::move(batch.rows);
    reserveWholePlan();
    m_complete = batch.last;
    if (!sameRows)
        endResetModel();
    else if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// The later batches are appended to the first one's rows: room for the whole plan is made
// now, so that a million rows are never copied into a larger buffer on the window's thread
// while the user types. The new names' bytes are judged by the first batch's, with a
// quarter to spare.
void PreviewModel::reserveWholePlan()
{
    const std::size_t made = m_rows.size();
    if (made == 0 || m_rowCount <= made)
        return;
    const std::size_t bytesPerRow = m_rows.nameBytes() / made + 1;
    m_rows.reserve(m_rowCount, m_rowCount * bytesPerRow + m_rowCount * bytesPerRow / 4);
}

void PreviewModel::clear()
{
    PlanBatch none;
    none.last = true;
    startPlan(nullptr, std::move(none), nullptr);
}

int PreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowCount);
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PreviewModel::statusCaption(PlanStatus status, Transfer transfer)
{
    const QString text = QString::fromUtf8(statusText(status, transfer));
    return isProblem(status) ? QStringLiteral("Problem: ") + text : text;
}

QVariant PreviewModel::statusIcon(PlanStatus status) const
{
    if (isProblem(status))
        return m_problemIcon;
    if (isNote(status))
        return m_noteIcon;
    return {};
}

// An entry left as it is says why where the reason is not plain from the names; a renamed
// one what its name was made from where the rule says (a date). In a run of steps, what a
// step said of an entry leads with the step.
QString PreviewModel::statusShown(std::size_t row) const
{
    const PlanStatus status = m_rows.status(row);
    const std::string_view detail = m_rows.detail(row);
    const bool saysWhy = status == PlanStatus::Unchanged || status == PlanStatus::Rename ||
                         status == PlanStatus::Chain || (m_stepNames && toldByRule(status));
    if (saysWhy && !detail.empty())
        return statusCaption(status, transfer()) + QStringLiteral(": ") + oneLine(detail);
    return statusCaption(status, transfer());
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const bool planned = row < m_rows.size();
    if (!planned) {
        // Not planned yet: the old name is known, the rest is still to come.
        if (index.column() == OldName && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
            return fromBytes(m_request->selectedName(row));
        return {};
    }
    const PlanStatus status = m_rows.status(row);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case OldName:
            return fromBytes(m_request->selectedName(row));
        case NewName:
            return fromBytes(m_rows.newName(row));
        case Status:
            return statusShown(row);
        }
        return {};
    case Qt::DecorationRole:
        return index.column() == Status ? statusIcon(status) : QVariant();
    case Qt::ForegroundRole:
        return isProblem(status) ? QVariant(problemColour()) : QVariant();
    case Qt::ToolTipRole:
        // A long name is cut short in its column; the tip shows it whole.
        if (index.column() == NewName)
            return newNameTip(row);
        if (index.column() != Status)
            return data(index, Qt::DisplayRole);
        [[fallthrough]];
    case Qt::AccessibleDescriptionRole: {
        const std::string_view detail = m_rows.detail(row);
        return index.column() == Status && !detail.empty() ? QVariant(asLines(detail)) : QVariant();
    }
    }
    return {};
}

// The new name, and in a run of steps the names after each step, made for this row alone.
QVariant PreviewModel::newNameTip(std::size_t row) const
{
    const QString name = fromBytes(m_rows.newName(row));
    const QString steps = m_stepNames ? m_stepNames->of(row) : QString();
    if (steps.isEmpty())
        return name;
    return name.isEmpty() ? steps : name + QStringLiteral("\n\n") + steps;
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case OldName:
        return QStringLiteral("Old name");
    case NewName:
        return QStringLiteral("New name");
    case Status:
        return QStringLiteral("Status");
    }
    return {};
}

} // namespace varnholt

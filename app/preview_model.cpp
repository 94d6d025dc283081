#include "app/preview_model.h"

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

QString fromBytes(const std::string& name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

QString oneLine(const std::string& message)
{
    QString text = fromBytes(message);
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString asLines(const std::string& message)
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

void PreviewModel::setPlan(RunPlan plan)
{
    if (plan.rows.size() == m_plan.rows.size()) {
        m_plan = std::move(plan);
        if (!m_plan.rows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_plan = std::move(plan);
    endResetModel();
}

int PreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_plan.rows.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PreviewModel::statusCaption(PlanStatus status)
{
    const QString text = QString::fromUtf8(statusText(status));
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

QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PlanRow& row = m_plan.rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case OldName:
            return fromBytes(row.oldName);
        case NewName:
            return fromBytes(row.newName);
        case Status:
            // An entry left as it is says why where the reason is not plain from the names;
            // a renamed one what its name was made from where the rule says (a date).
            if ((row.status == PlanStatus::Unchanged || row.status == PlanStatus::Rename ||
                 row.status == PlanStatus::Chain) &&
                !row.detail.empty())
                return statusCaption(row.status) + QStringLiteral(": ") + oneLine(row.detail);
            return statusCaption(row.status);
        }
        return {};
    case Qt::DecorationRole:
        return index.column() == Status ? statusIcon(row.status) : QVariant();
    case Qt::ForegroundRole:
        return isProblem(row.status) ? QVariant(problemColour()) : QVariant();
    case Qt::ToolTipRole:
        // A long name is cut short in its column; the tip shows it whole.
        if (index.column() != Status)
            return data(index, Qt::DisplayRole);
        [[fallthrough]];
    case Qt::AccessibleDescriptionRole:
        return index.column() == Status && !row.detail.empty() ? QVariant(asLines(row.detail))
                                                               : QVariant();
    }
    return {};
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

/*
 * Keeps a vector of steps and the rows of a list widget in the same order and passes the selected
 * step to and from the mode controls. The buttons and setSteps() change the vector first, then the
 * items, then the selection, and emit stepsChanged() last, so a listener finds all of them in
 * agreement. Two guards stop echoes: the list's signals are blocked while code writes to it, and
 * m_loading is set while a step is loaded into the mode controls.
 */
#include "app/step_list_editor.h"

#include <algorithm>
#include <utility>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/band_layout.h"
#include "app/controls.h"
#include "app/mode_controls.h"
#include "app/step_summary.h"
#include "convert/mode_catalog.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

QRect placeOfControl(const char* name)
{
    const QRect twips = bandRect(name);
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

} // namespace

StepListEditor::StepListEditor(QWidget* parent, ModeControls& modes)
    : QObject(parent), m_modes(modes)
{
    lblSteps = makeLabel(parent, "lblSteps", "S&teps:", placeOfControl("lblSteps"));
    lstSteps = place(new QListWidget(parent), "lstSteps", placeOfControl("lstSteps"));
    lstSteps->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSteps->setAccessibleDescription(QStringLiteral(
        "The changes START makes, in order, each to what the one before gave; a step whose "
        "box is not ticked is left out. The mode controls edit the selected step."));
    nameAfterLabel(lstSteps, lblSteps);
    const auto button = [parent](const char* name, const char* caption) {
        return makeButton(parent, name, caption, placeOfControl(name));
    };
    cmdAddStep = button("cmdAddStep", "&Add Step");
    cmdRemoveStep = button("cmdRemoveStep", "&Remove Step");
    cmdMoveStepUp = button("cmdMoveStepUp", "Move &Up");
    cmdMoveStepDown = button("cmdMoveStepDown", "Move &Down");
    cmdAddStep->setToolTip(
        QStringLiteral("Adds the mode shown, with its fields, as the last step"));

    connect(cmdAddStep, &QPushButton::clicked, this, &StepListEditor::addStep);
    connect(cmdRemoveStep, &QPushButton::clicked, this, &StepListEditor::removeStep);
    connect(cmdMoveStepUp, &QPushButton::clicked, this, [this] { moveStep(-1); });
    connect(cmdMoveStepDown, &QPushButton::clicked, this, [this] { moveStep(1); });
    connect(lstSteps, &QListWidget::itemChanged, this, &StepListEditor::stepTicked);
    // Serves selections made by the user; select() blocks this signal and makes the same two calls
    // itself.
    connect(lstSteps, &QListWidget::itemSelectionChanged, this, [this] {
        loadSelectedStep();
        enableButtons();
    });
    connect(&m_modes, &ModeControls::changed, this, &StepListEditor::editSelectedStep);
    enableButtons();
}

int StepListEditor::enabledCount() const
{
    return static_cast<int>(std::count_if(m_steps.begin(), m_steps.end(),
                                          [](const Step& step) { return step.enabled; }));
}

void StepListEditor::selectStep(int number)
{
    // Numbers count from 1, rows from 0: with three steps, 3 selects row 2, while 0 and 4 leave
    // the selection as it is.
    if (number >= 1 && number <= static_cast<int>(m_steps.size()))
        select(number - 1);
}

void StepListEditor::focusList()
{
    lstSteps->setFocus();
}

QList<QWidget*> StepListEditor::controlsInTabOrder() const
{
    return QList<QWidget*>{lstSteps} + buttons();
}

QList<QWidget*> StepListEditor::buttons() const
{
    return {cmdAddStep, cmdRemoveStep, cmdMoveStepUp, cmdMoveStepDown};
}

// The step is always switched on, so a caller that replaces an existing step has to put its tick
// back.
Step StepListEditor::shownStep() const
{
    const int mode = m_modes.shownMode();
    return {m_modes.row(mode).terminalName, m_modes.values(mode), true};
}

void StepListEditor::addStep()
{
    m_steps.push_back(shownStep());
    // The step must be in m_steps by now, since writing the new item reads it from there.
    appendItem();
    select(static_cast<int>(m_steps.size()) - 1);
    emit stepsChanged();
}

void StepListEditor::setSteps(std::vector<Step> steps)
{
    m_steps = std::move(steps);
    {
        // m_steps already holds the new steps while the old items go, so the list keeps quiet
        // until select() below.
        const QSignalBlocker quiet(lstSteps);
        lstSteps->clear();
    }
    for (std::size_t i = 0; i < m_steps.size(); ++i)
        appendItem();
    // With no steps, -1 selects nothing and the mode controls keep what they show.
    select(m_steps.empty() ? -1 : 0);
    emit stepsChanged();
}

std::vector<Step> StepListEditor::stepsOrShownMode() const
{
    return m_steps.empty() ? std::vector<Step>{shownStep()} : m_steps;
}

// An item for the step of the next row.
void StepListEditor::appendItem()
{
    auto* item = new QListWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    {
        const QSignalBlocker quiet(lstSteps);
        lstSteps->addItem(item);
    }
    writeItem(lstSteps->count() - 1);
}

void StepListEditor::removeStep()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_steps.erase(m_steps.begin() + row);
    {
        const QSignalBlocker quiet(lstSteps);
        // takeItem() hands the item over to the caller, so it is deleted here. Its signals are
        // blocked because a selection moving to a neighbour would be handled before the rows are
        // renumbered.
        delete lstSteps->takeItem(row);
    }
    // Each line starts with its number: when row 1 of three goes, the third step moves up to row 1
    // and has to read "2." instead of "3.".
    writeItemsFrom(row);
    // The step that took its place is selected, else the one before; none once the list
    // is empty.
    select(std::min(row, static_cast<int>(m_steps.size()) - 1));
    emit stepsChanged();
}

void StepListEditor::moveStep(int by)
{
    const int row = selectedRow();
    const int to = row + by;
    // The row needs its own test: with nothing selected it is -1, and a move down gives 0, which
    // the range test alone would let pass.
    if (row < 0 || to < 0 || to >= static_cast<int>(m_steps.size()))
        return;
    std::swap(m_steps[static_cast<std::size_t>(row)], m_steps[static_cast<std::size_t>(to)]);
    writeItem(row);
    writeItem(to);
    // The selection follows the moved step, so pressing the button again moves the same step on.
    select(to);
    emit stepsChanged();
}

void StepListEditor::stepTicked(QListWidgetItem* item)
{
    const int row = lstSteps->row(item);
    if (row < 0)
        return;
    Step& step = m_steps[static_cast<std::size_t>(row)];
    const bool enabled = item->checkState() == Qt::Checked;
    // itemChanged() tells of any change to an item, so only a tick that differs from the step's
    // counts. The ticked row need not be the selected one.
    if (step.enabled == enabled)
        return;
    step.enabled = enabled;
    emit stepsChanged();
}

void StepListEditor::loadSelectedStep()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const Step& step = m_steps[static_cast<std::size_t>(row)];
    const int mode = m_modes.modeNamed(step.mode);
    if (mode < 0)
        return;
    // A changed() signal during load() would reach editSelectedStep(), which would overwrite the
    // very step whose values are being read.
    m_loading = true;
    m_modes.load(mode, step.values);
    m_loading = false;
}

void StepListEditor::editSelectedStep()
{
    const int row = selectedRow();
    // With no step selected, the mode controls are only a draft for addStep() to take.
    if (m_loading || row < 0)
        return;
    Step& step = m_steps[static_cast<std::size_t>(row)];
    const bool enabled = step.enabled;
    step = shownStep();
    step.enabled = enabled;
    // Only the item is written; going through select() would load the fields again while the user
    // edits them.
    writeItem(row);
    emit stepsChanged();
}

void StepListEditor::writeItem(int row)
{
    const Step& step = m_steps[static_cast<std::size_t>(row)];
    const int mode = m_modes.modeNamed(step.mode);
    const QString line =
        mode < 0 ? QString::fromStdString(step.mode)
                 : QString::fromStdString(stepLine(row + 1, m_modes.row(mode), step.values));
    QListWidgetItem* item = lstSteps->item(row);
    // Each setter below can emit itemChanged(). After setText() the item still has its old tick,
    // and stepTicked() would copy that into the step: a new item, not ticked yet, would switch its
    // step off.
    const QSignalBlocker quiet(lstSteps);
    item->setText(line);
    item->setToolTip(line);
    item->setCheckState(step.enabled ? Qt::Checked : Qt::Unchecked);
}

void StepListEditor::writeItemsFrom(int row)
{
    for (int i = row; i < static_cast<int>(m_steps.size()); ++i)
        writeItem(i);
}

// Asks for the selection and not the current row, which can stay set after clearSelection().
int StepListEditor::selectedRow() const
{
    const QList<QListWidgetItem*> selected = lstSteps->selectedItems();
    return selected.isEmpty() ? -1 : lstSteps->row(selected.front());
}

// Selecting by code tells nothing on the way: the step is loaded once it is selected.
void StepListEditor::select(int row)
{
    {
        const QSignalBlocker quiet(lstSteps);
        if (row < 0)
            lstSteps->clearSelection();
        else
            lstSteps->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // The blocked signal would have led to these two calls. They come after the block so that they
    // see the new selection.
    loadSelectedStep();
    enableButtons();
}

void StepListEditor::enableButtons()
{
    const int row = selectedRow();
    const int last = static_cast<int>(m_steps.size()) - 1;
    // With three steps, row 0 can only move down and row 2 only up; with no selection, row is -1
    // and all three buttons are off.
    cmdRemoveStep->setEnabled(row >= 0);
    cmdMoveStepUp->setEnabled(row > 0);
    cmdMoveStepDown->setEnabled(row >= 0 && row < last);
}

} // namespace varnholt

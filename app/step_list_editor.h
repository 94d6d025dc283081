// The steps list of the main window and its four buttons: the run as a list of steps, each
// a naming mode with its fields and a tick box that switches it off. The mode controls
// edit the selected step: choosing a step loads its mode and fields into them, and a change
// there changes the step at once. "Add Step" appends what the mode controls hold.
#pragma once

#include <vector>

#include <QList>
#include <QObject>

#include "convert/step_list.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

namespace varnholt {

class ModeControls;

class StepListEditor : public QObject {
    Q_OBJECT

public:
    // The controls are made on `parent` at their places in the band (band_layout.h).
    StepListEditor(QWidget* parent, ModeControls& modes);

    const std::vector<Step>& steps() const { return m_steps; }
    bool empty() const { return m_steps.empty(); }
    // The steps switched on: those a run takes.
    int enabledCount() const;

    // Replaces the list with `steps`, the first selected and loaded into the mode controls.
    void setSteps(std::vector<Step> steps);
    // The steps, or with none the mode shown as the one step: what a preset keeps.
    std::vector<Step> stepsOrShownMode() const;

    // Selects step `number` (from 1) and loads it into the mode controls.
    void selectStep(int number);
    void focusList();

    // The list, then its buttons: the order Tab visits them.
    QList<QWidget*> controlsInTabOrder() const;
    QList<QWidget*> buttons() const;

signals:
    // A step was added, removed, moved, switched on or off, or edited.
    void stepsChanged();

private:
    void addStep();
    void appendItem();
    void removeStep();
    void moveStep(int by);
    void stepTicked(QListWidgetItem* item);
    void loadSelectedStep();
    void editSelectedStep();
    void writeItem(int row);
    void writeItemsFrom(int row);
    void enableButtons();
    // The row of the selected step; -1 with none selected.
    int selectedRow() const;
    void select(int row);
    // The step the mode controls hold now.
    Step shownStep() const;

    ModeControls& m_modes;
    std::vector<Step> m_steps;
    bool m_loading = false; // the mode controls are being given a step, not edited
    QLabel* lblSteps;
    QListWidget* lstSteps;
    QPushButton* cmdAddStep;
    QPushButton* cmdRemoveStep;
    QPushButton* cmdMoveStepUp;
    QPushButton* cmdMoveStepDown;
};

} // namespace varnholt

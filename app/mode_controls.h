// The naming modes' controls of the main window, made from the mode catalog: for each mode
// an option button, its text boxes (with labels) and tick boxes, and its START button.
// Only the chosen mode's fields and START button are shown; a hidden field keeps its text
// and its tick, so going back to a mode finds them as left. A field two modes share (the
// fill character) is one control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace varnholt {

class FieldValues;
class NamingMode;
struct ModeField;
struct ModeRow;

class ModeControls : public QObject {
    Q_OBJECT

public:
    // The controls of the catalog's modes are made on `parent`; `searchPattern` is the
    // window's field a mode's field may be placed over. The catalog must outlive them.
    ModeControls(QWidget* parent, QLineEdit* searchPattern, const std::vector<ModeRow>& catalog);

    // The mode whose controls are shown, by its place in the catalog.
    int shownMode() const { return m_shown; }
    const ModeRow& row(int mode) const;
    // The mode, made from its fields as they are now.
    std::unique_ptr<NamingMode> makeMode(int mode) const;
    // The mode's field values as its controls hold them now, by key.
    FieldValues values(int mode) const;
    // Chooses the mode (its option button) and puts `values` into its fields: a field not
    // given there is empty or unticked, a choice list not given one of its choices takes
    // its initial one. `changed` comes once, at the end.
    void load(int mode, const FieldValues& values);
    // The mode by its name on the command line; -1 for a name the catalog lacks.
    int modeNamed(const std::string& terminalName) const;

    // Sends the focus to a field of the shown mode, by its key in the catalog.
    void focusField(const std::string& key);

    // For the window's tab order, caption fitting and preview.
    QList<QWidget*> options() const;
    // Text boxes and choice lists.
    QList<QWidget*> fields() const;
    QList<QWidget*> ticks() const;
    QList<QWidget*> labels() const;
    QList<QWidget*> startButtonsInTabOrder() const;
    QList<QWidget*> startButtons() const;
    // The right edge of the rightmost option button or field, in pixels: the window is made
    // wide enough for it.
    int rightEdge() const;

signals:
    // The START button of a mode was pressed.
    void startClicked(int mode);
    // A field, tick box or option changed: what START would run is another run now.
    void changed();

private:
    struct Field {
        std::string controlName;
        QLabel* label = nullptr;
        QLineEdit* text = nullptr;
        QComboBox* choice = nullptr;
        QCheckBox* tick = nullptr;
        QWidget* widget() const;
    };
    struct Mode {
        const ModeRow* row;
        QRadioButton* option;
        QPushButton* start;
        std::vector<const Field*> fields;
    };

    const Field& fieldFor(const ModeField& field, QWidget* parent);
    void makeTextField(Field& made, const ModeField& field, QWidget* parent);
    void makeChoiceList(Field& made, const ModeField& field, QWidget* parent);
    QLabel* makeFieldLabel(QWidget* control, const ModeField& field, QWidget* parent);
    void makeTick(Field& made, const ModeField& field, QWidget* parent);
    void show(int mode);
    const Field* fieldOf(const Mode& mode, const std::string& key) const;
    static void loadField(const Field& control, const ModeField& field, const std::string& text);
    QList<QWidget*> inLayoutOrder(bool ticks) const;

    QLineEdit* m_searchPattern;
    std::vector<std::unique_ptr<Field>> m_fields; // in the order they were first made
    std::vector<Mode> m_modes;
    int m_shown = 0;
};

} // namespace varnholt

/*
 * Builds the controls of the naming modes from a catalog, shows those of the chosen mode, and
 * turns what the controls hold into the values a mode is made from. The constructor makes the
 * controls once; choosing a mode afterwards only changes what is visible. Modes that name the same
 * control share it, so text typed under one mode is still there under another. A mode's index is
 * its place in the catalog, and its list of fields runs parallel to its row's, which reading,
 * loading and looking up by key rely on. Edits and mode switches come out as changed, a press of a
 * start button as startClicked with the mode's index.
 */
#include "app/mode_controls.h"

#include <algorithm>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/controls.h"
#include "app/digit_filter.h"
#include "app/mode_layout.h"
#include "app/one_character_validator.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

QRect inPixels(QRect twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// A control the layout has no place for stays hidden, out of the way.
const ControlPlace& placeFor(const std::string& control)
{
    // Static, because callers keep the returned reference. Its empty rectangle and point size 0
    // still let the control be made; show() then keeps it hidden.
    static const ControlPlace nowhere{"", {}, 0, {}};
    const ControlPlace* place = placeOf(control);
    return place ? *place : nowhere;
}

} // namespace

// One of the three pointers is set by fieldFor, according to the field's kind. The tick is
// returned untested, so this gives null for a Field whose control has not been made yet.
QWidget* ModeControls::Field::widget() const
{
    if (text)
        return text;
    if (choice)
        return choice;
    return tick;
}

// Rows are kept by address, so the catalog must outlive this object and must not be resized. It
// must also have at least one row, since the first mode is chosen here.
ModeControls::ModeControls(QWidget* parent, QLineEdit* searchPattern,
                           const std::vector<ModeRow>& catalog)
    : QObject(parent), m_searchPattern(searchPattern)
{
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const ModeRow& row = catalog[i];
        const QRect place = optionRect(static_cast<int>(i));
        m_modes.push_back(
            {&row,
             makeOption(parent, row.optionName.c_str(), row.caption.c_str(), inPixels(place)),
             nullptr,
             {}});
    }
    // A mode gets pointers to its fields, in the order of its row. For a control that an earlier
    // mode named, fieldFor hands back the one already made.
    for (Mode& mode : m_modes) {
        for (const ModeField& field : mode.row->fields)
            mode.fields.push_back(&fieldFor(field, parent));
    }
    // The start buttons share one rectangle, so they lie on top of each other until show() leaves
    // only the chosen mode's visible.
    for (Mode& mode : m_modes)
        mode.start = makeButton(parent, mode.row->startName.c_str(), "&START",
                                inPixels(startRect()), kButtonPointSize);

    // The toggled signals are not connected yet, so checking the option switches nothing by itself
    // and show(0) has to be called directly.
    m_modes.front().option->setChecked(true);
    show(0);
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        const int index = static_cast<int>(i);
        // Toggled, not clicked: a mode chosen by the keyboard, by code or through an
        // accessibility action switches the fields just as a click does.
        connect(m_modes[i].option, &QRadioButton::toggled, this, [this, index](bool checked) {
            // Only the option that becomes checked switches the fields; changed goes out for the
            // one that is let go as well.
            if (checked)
                show(index);
            emit changed();
        });
        connect(m_modes[i].start, &QPushButton::clicked, this,
                [this, index] { emit startClicked(index); });
    }
}

// The first mode to name a control settles its kind, caption, initial text and length limit; a
// later mode's differing settings for it are ignored.
const ModeControls::Field& ModeControls::fieldFor(const ModeField& field, QWidget* parent)
{
    const auto made = std::find_if(m_fields.begin(), m_fields.end(), [&](const auto& existing) {
        return existing->controlName == field.controlName;
    });
    if (made != m_fields.end())
        return **made;
    auto control = std::make_unique<Field>();
    control->controlName = field.controlName;
    if (field.isTick())
        makeTick(*control, field, parent);
    else if (field.isChoice())
        makeChoiceList(*control, field, parent);
    else
        makeTextField(*control, field, parent);
    // The Field is held through a pointer, so the addresses the modes keep stay valid while
    // m_fields grows.
    m_fields.push_back(std::move(control));
    return *m_fields.back();
}

void ModeControls::makeTextField(Field& made, const ModeField& field, QWidget* parent)
{
    const ControlPlace& place = placeFor(field.controlName);
    made.text = makeField(parent, field.controlName.c_str(), field.initialText.c_str(),
                          inPixels(place.rect), place.pointSize);
    // A length of 0 leaves the text box its built-in limit.
    if (field.maxLength > 0)
        made.text->setMaxLength(field.maxLength);
    if (field.kind == ModeField::Kind::Digits) {
        auto* filter = new DigitFilter(made.text);
        filter->watch(made.text);
    } else if (field.kind == ModeField::Kind::Character) {
        made.text->setValidator(new OneCharacterValidator(made.text));
    }
    made.label = makeFieldLabel(made.text, field, parent);
    // Connected after the initial text is in, so making the box reports no change. From here on,
    // text set by code reports one just as typing does.
    connect(made.text, &QLineEdit::textChanged, this, &ModeControls::changed);
}

void ModeControls::makeChoiceList(Field& made, const ModeField& field, QWidget* parent)
{
    const ControlPlace& place = placeFor(field.controlName);
    made.choice =
        makeChoices(parent, field.controlName.c_str(), inPixels(place.rect), place.pointSize);
    // A choice without a caption shows its own value: with three choices and one caption, the
    // first item shows the caption and the other two their values. The value is kept as item data,
    // which values() and loadField() use instead of the caption.
    for (std::size_t i = 0; i < field.choices.size(); ++i) {
        const std::string& caption =
            i < field.choiceCaptions.size() ? field.choiceCaptions[i] : field.choices[i];
        made.choice->addItem(QString::fromStdString(caption),
                             QString::fromStdString(field.choices[i]));
    }
    // An initial text that is not among the choices gives -1, which leaves the list with nothing
    // selected.
    made.choice->setCurrentIndex(made.choice->findData(QString::fromStdString(field.initialText)));
    made.label = makeFieldLabel(made.choice, field, parent);
    connect(made.choice, &QComboBox::currentIndexChanged, this, &ModeControls::changed);
}

// The label before a text box or choice list, which the field is spoken as.
QLabel* ModeControls::makeFieldLabel(QWidget* control, const ModeField& field, QWidget* parent)
{
    const ControlPlace& place = placeFor(field.controlName);
    QLabel* label = makeLabel(parent, field.labelName.c_str(), field.caption.c_str(),
                              inPixels(place.labelRect), kFieldPointSize);
    nameAfterLabel(control, label);
    // A field placed over the search pattern is drawn above it, its label with a background
    // of its own, so what the user types goes into the field that is shown.
    if (control->geometry().intersects(m_searchPattern->geometry())) {
        // This also serves as a mark: show() reads it to tell that a field lies over the search
        // pattern.
        label->setAutoFillBackground(true);
        label->raise();
        control->raise();
    }
    return label;
}

void ModeControls::makeTick(Field& made, const ModeField& field, QWidget* parent)
{
    made.tick = makeCheckBox(parent, field.controlName.c_str(), field.caption.c_str(),
                             inPixels(placeFor(field.controlName).rect));
    connect(made.tick, &QCheckBox::toggled, this, &ModeControls::changed);
}

// The index must be that of an existing mode; it is not checked. A field is visible when the mode
// has it and the layout has a place for it, so a field shared with the mode before simply stays.
void ModeControls::show(int index)
{
    m_shown = index;
    const Mode& shown = m_modes[static_cast<std::size_t>(index)];
    std::set<const Field*> own(shown.fields.begin(), shown.fields.end());
    bool overSearchPattern = false;
    for (const auto& field : m_fields) {
        const bool visible = own.count(field.get()) > 0 && placeOf(field->controlName);
        field->widget()->setVisible(visible);
        if (field->label)
            field->label->setVisible(visible);
        if (visible && field->label && field->label->autoFillBackground())
            overSearchPattern = true;
    }
    for (const Mode& mode : m_modes)
        mode.start->setVisible(&mode == &shown);
    // Neither Tab nor a click may put the typing into the search pattern while a field of
    // the mode lies over it.
    m_searchPattern->setFocusPolicy(overSearchPattern ? Qt::NoFocus : Qt::StrongFocus);
}

const ModeRow& ModeControls::row(int mode) const
{
    return *m_modes[static_cast<std::size_t>(mode)].row;
}

// The key is the mode's own name for a field, not the control's name. Null when the mode has no
// such field.
const ModeControls::Field* ModeControls::fieldOf(const Mode& mode, const std::string& key) const
{
    for (std::size_t i = 0; i < mode.row->fields.size(); ++i) {
        if (mode.row->fields[i].key == key)
            return mode.fields[i];
    }
    return nullptr;
}

// Works for a mode that is not shown too; a shared control then gives what it holds now, under
// that mode's key. A choice list with nothing selected gives an empty text.
FieldValues ModeControls::values(int index) const
{
    const Mode& mode = m_modes[static_cast<std::size_t>(index)];
    FieldValues values;
    for (std::size_t i = 0; i < mode.fields.size(); ++i) {
        const std::string& key = mode.row->fields[i].key;
        const Field& field = *mode.fields[i];
        if (field.tick)
            values.tick(key, field.tick->isChecked());
        else if (field.choice)
            values.set(key, field.choice->currentData().toString().toStdString());
        else
            values.set(key, field.text->text().toStdString());
    }
    return values;
}

std::unique_ptr<NamingMode> ModeControls::makeMode(int index) const
{
    return row(index).make(values(index));
}

void ModeControls::load(int index, const FieldValues& values)
{
    {
        // One change for the whole load, not one for each field on the way.
        const QSignalBlocker quiet(this);
        const Mode& mode = m_modes[static_cast<std::size_t>(index)];
        // Only this object's own signals are blocked, so the option's toggled signal still arrives
        // and show() runs. If the option was already checked, its fields are already shown.
        mode.option->setChecked(true);
        for (std::size_t i = 0; i < mode.fields.size(); ++i) {
            const ModeField& field = mode.row->fields[i];
            loadField(*mode.fields[i], field, values.text(field.key));
        }
    }
    // Must stay outside the block above, or the blocker would swallow this signal too.
    emit changed();
}

void ModeControls::loadField(const Field& control, const ModeField& field, const std::string& text)
{
    if (control.tick) {
        // Anything but an empty text ticks the box, even "0".
        control.tick->setChecked(!text.empty());
    } else if (control.choice) {
        int choice = control.choice->findData(QString::fromStdString(text));
        // A value the list does not have falls back to the initial one: with choices a and b and
        // initial text a, loading c finds -1 and then selects index 0.
        if (choice < 0)
            choice = control.choice->findData(QString::fromStdString(field.initialText));
        control.choice->setCurrentIndex(choice);
    } else {
        control.text->setText(QString::fromStdString(text));
    }
}

// The name must match exactly. Check for -1 before passing the result on, as the methods that take
// an index do not test it.
int ModeControls::modeNamed(const std::string& terminalName) const
{
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        if (m_modes[i].row->terminalName == terminalName)
            return static_cast<int>(i);
    }
    return -1;
}

// Looks only among the fields of the mode shown, so switch modes first; a key that mode lacks
// leaves the focus where it is.
void ModeControls::focusField(const std::string& key)
{
    if (const Field* field = fieldOf(m_modes[static_cast<std::size_t>(m_shown)], key))
        field->widget()->setFocus();
}

QList<QWidget*> ModeControls::options() const
{
    QList<QWidget*> list;
    for (const Mode& mode : m_modes)
        list << mode.option;
    return list;
}

// In the layout's order, which is the order Tab visits them.
QList<QWidget*> ModeControls::inLayoutOrder(bool ticks) const
{
    // The walk starts from the layout's places, so a field without a place is left out.
    QList<QWidget*> list;
    for (const ControlPlace& place : modeControlPlaces()) {
        for (const auto& field : m_fields) {
            if ((field->tick != nullptr) == ticks && field->controlName == place.control)
                list << field->widget();
        }
    }
    return list;
}

QList<QWidget*> ModeControls::fields() const
{
    return inLayoutOrder(false);
}

QList<QWidget*> ModeControls::ticks() const
{
    return inLayoutOrder(true);
}

QList<QWidget*> ModeControls::labels() const
{
    QList<QWidget*> list;
    for (const auto& field : m_fields) {
        if (field->label)
            list << field->label;
    }
    return list;
}

QList<QWidget*> ModeControls::startButtons() const
{
    QList<QWidget*> list;
    for (const Mode& mode : m_modes)
        list << mode.start;
    return list;
}

// Hidden controls count as well, so the edge holds for the modes not shown too; start buttons do
// not. The result is one past the last pixel: x 100 and width 50 give 150, where QRect::right()
// would give 149.
int ModeControls::rightEdge() const
{
    int right = 0;
    for (QWidget* control : options() + fields() + ticks() + labels())
        right = std::max(right, control->geometry().x() + control->geometry().width());
    return right;
}

QList<QWidget*> ModeControls::startButtonsInTabOrder() const
{
    QList<QWidget*> list;
    // The qualifier is needed: without it the name would mean this method, which would call
    // itself.
    for (const std::string& name : varnholt::startButtonsInTabOrder()) {
        for (const Mode& mode : m_modes) {
            if (mode.row->startName == name)
                list << mode.start;
        }
    }
    // Buttons the layout's order does not name follow in catalog order, so none is lost: for modes
    // A, B, C and the order C, A the list is C, A, B.
    for (const Mode& mode : m_modes) {
        if (!list.contains(mode.start))
            list << mode.start;
    }
    return list;
}

} // namespace varnholt

/*
 * Builds each kind of control in the same way: create it with its parent, which then owns it, pass
 * it through place for its name and geometry, and set the font. Captions are read as UTF-8. Only
 * nameAfterLabel works on controls that already exist, tying a label to its field.
 */
#include "app/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/dialog_font.h"

namespace varnholt {

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption, QRect geometry,
                  double pointSize)
{
    auto* label = place(new QLabel(QString::fromUtf8(caption), parent), name, geometry);
    label->setFont(dialogFont(pointSize));
    return label;
}

QLineEdit* makeField(QWidget* parent, const char* name, const char* text, QRect geometry,
                     double pointSize)
{
    auto* field = place(new QLineEdit(QString::fromUtf8(text), parent), name, geometry);
    field->setFont(dialogFont(pointSize));
    return field;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QRect geometry,
                        double pointSize)
{
    auto* button = place(new QPushButton(QString::fromUtf8(caption), parent), name, geometry);
    button->setFont(dialogFont(pointSize));
    // Inside a dialog Qt turns auto-default on for push buttons, which would let Enter press one
    // of them.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* box = place(new QCheckBox(QString::fromUtf8(caption), parent), name, geometry);
    box->setFont(dialogFont(kDefaultPointSize));
    return box;
}

QComboBox* makeChoices(QWidget* parent, const char* name, QRect geometry, double pointSize)
{
    auto* list = place(new QComboBox(parent), name, geometry);
    // A size of zero or less falls back to the default size.
    list->setFont(dialogFont(pointSize > 0 ? pointSize : kDefaultPointSize));
    list->setEditable(false);
    return list;
}

void nameAfterLabel(QWidget* field, QLabel* label)
{
    // With a buddy set, the mnemonic in the label's caption moves the focus to the field.
    label->setBuddy(field);
    // Works on a copy, so the label keeps its text on screen: "&Order: " becomes "Order:" here and
    // "Order" once the colon is cut.
    QString caption = label->text().remove(QLatin1Char('&')).trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    field->setAccessibleName(caption);
}

QRadioButton* makeOption(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* option = place(new QRadioButton(QString::fromUtf8(caption), parent), name, geometry);
    option->setFont(dialogFont(kDefaultPointSize));
    return option;
}

} // namespace varnholt

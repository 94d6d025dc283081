// Making the main window's controls: each one gets its objectName (the name assistive
// technology, the tests and the handlers know it by), its place in twips and the dialog
// font.
#pragma once

#include <QRect>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace varnholt {

// Captions, check boxes and small buttons.
inline constexpr double kDefaultPointSize = 8.0;
// The labels and text boxes of the fields, and the big buttons (START, Exit).
inline constexpr double kFieldPointSize = 9.75;
inline constexpr double kButtonPointSize = 12.0;

template <typename Widget> Widget* place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption, QRect geometry,
                  double pointSize = kDefaultPointSize);
QLineEdit* makeField(QWidget* parent, const char* name, const char* text, QRect geometry,
                     double pointSize);
// A push button that never becomes the default: Enter in a field starts nothing.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QRect geometry,
                        double pointSize = kDefaultPointSize);
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const char* caption, QRect geometry);
QRadioButton* makeOption(QWidget* parent, const char* name, const char* caption, QRect geometry);

// The label becomes the field's buddy, and the field is spoken as the label reads, without
// its mnemonic and colon.
void nameAfterLabel(QWidget* field, QLabel* label);
// A list to choose one of its items from, without typing.
QComboBox* makeChoices(QWidget* parent, const char* name, QRect geometry, double pointSize);

} // namespace varnholt

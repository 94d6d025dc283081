// Keeps a text field to digits: judged on the key, not on its text. Digits and
// Backspace pass; the keys that move or edit (Tab, Backtab, Delete, Escape, arrows, Home,
// End) keep their usual work; every other key that would type something (letters, signs,
// blanks, Enter, the clipboard shortcuts) is dropped without notice. Text pasted through
// the field's context menu does not pass through here. Input methods are turned off for
// the field, so composed text cannot go around the filter.
#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

namespace varnholt {

bool digitFilterPasses(const QKeyEvent& event);

class DigitFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Filters the field's keys from now on.
    void watch(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace varnholt

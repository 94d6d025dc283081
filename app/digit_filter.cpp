/*
 * Decides for each key press whether a watched field may see it. The filter object swallows a
 * refused press by reporting it as handled; digitFilterPasses makes the decision from the event
 * alone, so one filter can serve several fields.
 */
#include "app/digit_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace varnholt {

namespace {

bool isDigitKey(const QKeyEvent& event)
{
    // Shift and the keypad flag are left out, so keypad digits still count as digits.
    const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9 && !(event.modifiers() & chord);
}

bool keepsUsualWork(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

bool isClipboardShortcut(const QKeyEvent& event)
{
    // Matched by the platform's key bindings, since a paste such as Shift+Insert carries no text
    // that would give it away.
    return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::Paste) ||
           event.matches(QKeySequence::Cut);
}

bool wouldType(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return true;
    if (isClipboardShortcut(event))
        return true;
    // Control with a letter types a control code. (An Alt chord that is an access key
    // never arrives here: the shortcut takes it first.)
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z)
        return true;
    return !event.text().isEmpty();
}

} // namespace

bool digitFilterPasses(const QKeyEvent& event)
{
    if (isDigitKey(event) || event.key() == Qt::Key_Backspace)
        return true;
    // Asked before wouldType, because Escape, Tab and Delete carry control characters as text and
    // would be dropped there.
    if (keepsUsualWork(event.key()))
        return true;
    return !wouldType(event);
}

void DigitFilter::watch(QLineEdit* field)
{
    // Composed text arrives in input method events, not as key presses, so the filter below would
    // not see it.
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->installEventFilter(this);
}

bool DigitFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses are judged; true ends the event's delivery to the field.
    if (event->type() == QEvent::KeyPress &&
        !digitFilterPasses(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace varnholt

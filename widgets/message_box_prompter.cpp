// Message boxes for the run's prompts. A style adds a button set (0 OK, 4 Yes and No) to an
// icon (16 stop, 32 question, 48 exclamation, 64 information).
#include "widgets/message_box_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace varnholt {

namespace {

// A style is split by these masks: 36 gives 36 & 0xF0 = 32 for the icon and 36 & 0x0F = 4 for the
// buttons.
constexpr int kButtonMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kYesNoButtons = 4;

// Keeps the arrow over the box while a run has the wait cursor set.
class ArrowCursorOverride {
public:
    ArrowCursorOverride() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~ArrowCursorOverride() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack; a copy would pop it a second time and take away the
    // run's wait cursor.
    ArrowCursorOverride(const ArrowCursorOverride&) = delete;
    ArrowCursorOverride& operator=(const ArrowCursorOverride&) = delete;
};

} // namespace

MessageBoxLook messageBoxLook(MessageStyle style)
{
    const int number = static_cast<int>(style);
    MessageBoxLook look;
    switch (number & kIconMask) {
    case 16:
        look.icon = QMessageBox::Critical;
        break;
    case 32:
        look.icon = QMessageBox::Question;
        break;
    case 48:
        look.icon = QMessageBox::Warning;
        break;
    case 64:
        look.icon = QMessageBox::Information;
        break;
    // Any other icon number, 0 included, shows a box without an icon.
    default:
        look.icon = QMessageBox::NoIcon;
        break;
    }
    // Other button numbers leave the buttons as a new MessageBoxLook has them.
    if ((number & kButtonMask) == kYesNoButtons) {
        // Escape or closing the box is a No: it never overwrites and never goes on.
        look.buttons = QMessageBox::Yes | QMessageBox::No;
        look.defaultButton = QMessageBox::Yes;
        look.escapeButton = QMessageBox::No;
    }
    return look;
}

QString messageBoxText(const std::string& text)
{
    QString result = QString::fromStdString(text);
    // Pairs go first: replacing single returns before them would turn "\r\n" into two line breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, MessageStyle style,
                                            const std::string& title, QWidget* parent)
{
    const MessageBoxLook look = messageBoxLook(style);
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromStdString(title.empty() ? kProgramTitle : title));
    // Plain text keeps Qt from reading a "<" in a message or file name as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(messageBoxText(text));
    box->setIcon(look.icon);
    // The buttons must exist before the next two calls, which look them up in the box by their
    // standard value.
    box->setStandardButtons(look.buttons);
    box->setDefaultButton(look.defaultButton);
    box->setEscapeButton(look.escapeButton);
    return box;
}

Answer answerCode(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Every button but Yes and No counts as Ok.
    default:
        return Answer::Ok;
    }
}

MessageBoxPrompter::MessageBoxPrompter(QWidget* parent) : m_parent(parent) {}

Answer MessageBoxPrompter::show(const std::string& text, MessageStyle style,
                                const std::string& title)
{
    const auto box = makeMessageBox(text, style, title, m_parent);
    {
        // The inner scope ends with the dialog, so the earlier cursor is back before the answer is
        // worked out and returned.
        ArrowCursorOverride arrow;
        box->exec();
    }
    QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    // With no clicked button there is no standard button either, so the style's escape button
    // stands in: a Yes/No box then answers No.
    if (clicked == QMessageBox::NoButton)
        clicked = messageBoxLook(style).escapeButton;
    return answerCode(clicked);
}

} // namespace varnholt

// The real message boxes behind Prompter: the style chooses icon and buttons, the
// text is always plain, and the arrow shows over the box even while a run waits.
#pragma once

#include <memory>
#include <string>

#include <QMessageBox>

#include "convert/prompter.h"

class QWidget;

namespace varnholt {

// The icon and buttons a style stands for (a button set plus an icon).
struct MessageBoxLook {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    // What Escape and the window's close button answer.
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
};

MessageBoxLook messageBoxLook(MessageStyle style);

// Every CR, CR LF and LF as one line break.
QString messageBoxText(const std::string& text);

// The box a prompt shows, configured but not yet shown.
std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, MessageStyle style,
                                            const std::string& title, QWidget* parent = nullptr);

// The answer of a clicked button: Yes, No, or else OK.
Answer answerCode(QMessageBox::StandardButton button);

class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);
    Answer show(const std::string& text, MessageStyle style,
                const std::string& title = {}) override;

private:
    QWidget* m_parent;
};

} // namespace varnholt

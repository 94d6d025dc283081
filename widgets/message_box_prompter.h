// The real message boxes behind Prompter: the style number chooses icon and buttons, the
// text is always plain, and the arrow shows over the box even while a run waits.
#pragma once

#include <memory>
#include <string>

#include <QMessageBox>

#include "convert/prompter.h"

class QWidget;

namespace varnholt {

// The icon and buttons a style number stands for (a button set plus an icon).
struct MessageBoxLook {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    // What Escape and the window's close button answer.
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
};

MessageBoxLook messageBoxLook(int style);

// Every CR, CR LF and LF as one line break.
QString messageBoxText(const std::string& text);

// The box a prompt shows, configured but not yet shown.
std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, int style,
                                            const std::string& title, QWidget* parent = nullptr);

// The answer code of a clicked button: Yes 6, No 7, OK 1.
int answerCode(QMessageBox::StandardButton button);

class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);
    int show(const std::string& text, int style, const std::string& title = {}) override;

private:
    QWidget* m_parent;
};

} // namespace varnholt

// The real message boxes behind Prompter.
#pragma once

#include "convert/prompter.h"

class QWidget;

namespace varnholt {

class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);
    int show(const std::string& text, int style, const std::string& title = {}) override;

private:
    QWidget* m_parent;
};

} // namespace varnholt

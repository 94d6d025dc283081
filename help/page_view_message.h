// The label a page view shows in its page area instead of a page, saying in plain words why
// no page can be shown. The web engine's page view and the message page view both use it;
// it lives in this header alone, so the help view module needs nothing from the program.
#pragma once

#include <QLabel>
#include <QString>

namespace varnholt {

inline QLabel* makePageViewMessage(QWidget* parent)
{
    auto* message = new QLabel(parent);
    message->setObjectName(QStringLiteral("pageViewMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setMargin(12);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message->setAutoFillBackground(true);
    return message;
}

// The window caption while no page can be shown.
inline QString noPagesCaption()
{
    return QStringLiteral("Help pages not available");
}

// The message followed by the page that was asked for.
inline QString pageViewMessageFor(const QString& problem, const QString& address)
{
    return problem + QStringLiteral("\n\nThe page asked for: ") + address;
}

} // namespace varnholt

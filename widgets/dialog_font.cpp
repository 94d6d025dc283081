/*
 * Builds the dialog font and shrinks the font of a group of widgets until their captions fit. Each
 * round sets one font on the whole group, then measures every widget with the font it now has, so
 * setting must come before measuring. Needed sizes are compared with the widgets' current width
 * and height, so they must have their final geometry beforehand.
 */
#include "widgets/dialog_font.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace varnholt {

namespace {

constexpr double kSmallestPointSize = 5.0;
constexpr double kStep = 0.25;

QString withoutAccelerator(QString text)
{
    // Doubled ampersands are set aside first, or removing the single ones would lose them: "&Cut
    // && Paste" becomes "Cut & Paste".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

QSize neededSize(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        const QFontMetrics metrics(button->font());
        const QString text = withoutAccelerator(button->text());
        return {metrics.horizontalAdvance(text) + 8, metrics.height() + 4};
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QFontMetrics metrics(label->font());
        const int frame = 2 * (label->frameWidth() + label->margin());
        return {metrics.horizontalAdvance(label->text()) + frame, metrics.height() + frame};
    }
    return widget->sizeHint();
}

bool fits(const QWidget* widget)
{
    const QSize needed = neededSize(widget);
    return needed.width() <= widget->width() && needed.height() <= widget->height();
}

} // namespace

QFont dialogFont(double pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    return font;
}

void fitCaptionsTogether(const QList<QWidget*>& group)
{
    if (group.isEmpty())
        return;
    QFont font = group.front()->font();
    const auto setGroupFont = [&group, &font] {
        for (QWidget* widget : group)
            widget->setFont(font);
    };
    const auto allFit = [&group] { return std::all_of(group.begin(), group.end(), fits); };
    setGroupFont();
    // The size never goes below the floor: at 5.0 the next step would be 4.75, so the loop ends
    // there whether or not everything fits.
    while (!allFit() && font.pointSizeF() - kStep >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - kStep);
        setGroupFont();
    }
}

} // namespace varnholt

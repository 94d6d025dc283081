// The windows place their controls at fixed spots measured in twips: 15 twips make one
// logical pixel at 96 dpi, and Qt scales logical pixels on high-dpi screens, so the
// places stay in proportion with the dialog font on any screen.
#pragma once

#include <QRect>

namespace varnholt {

constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace varnholt

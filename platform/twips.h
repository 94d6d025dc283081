// The window designs are given in twips: 15 twips make one logical pixel at 96 dpi, and
// Qt scales logical pixels on high-dpi screens.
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

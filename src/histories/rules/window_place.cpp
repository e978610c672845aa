/*
 * Converts a window's rectangle between pixels and twips, 1440 to the inch, using each axis's own
 * dots per inch.
 */
#include "histories/rules/window_place.h"

#include <cmath>

namespace arq {

namespace {
// At 96 dots per inch 1500 twips are 1500 * 96 / 1440 = 100 pixels, and toTwips turns 100 back
// into 1500.
int toPixels(int twips, double dpi) { return int(std::lround(double(twips) * dpi / 1440.0)); }
int toTwips(int pixels, double dpi) { return int(std::lround(double(pixels) * 1440.0 / dpi)); }
} // namespace

std::optional<QRect> placeToRestore(const WindowPlace& saved, double dpiX, double dpiY)
{
    if (saved.left <= 0 || dpiX <= 0 || dpiY <= 0)
        return std::nullopt;
    return QRect(toPixels(saved.left, dpiX), toPixels(saved.top, dpiY), toPixels(saved.width, dpiX),
                 toPixels(saved.height, dpiY));
}

WindowPlace placeToStore(const QRect& geometry, double dpiX, double dpiY)
{
    // Keeps toTwips from dividing by zero; the all-zero place returned reads as none saved in
    // placeToRestore.
    if (dpiX <= 0 || dpiY <= 0)
        return {};
    return WindowPlace{toTwips(geometry.x(), dpiX), toTwips(geometry.y(), dpiY), toTwips(geometry.width(), dpiX),
                       toTwips(geometry.height(), dpiY)};
}

} // namespace arq

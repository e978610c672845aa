/*
 * Turns picture and canvas sizes into display sizes, scroll ranges and decode sizes, keeping no
 * state between calls. fitSize and zoomSize both round through roundExtent, which caps a side at
 * Qt's largest widget extent. loadPicture takes its decoding target from fitSize when given
 * bounds, otherwise from decodeSize.
 */
#include "main_window/pictures_tab_geometry.h"

#include <QWidget>
#include <cmath>

namespace arq {

namespace {
// Rounds to the nearest whole number, halves to even, within int's range.
int roundExtent(double v)
{
    const double r = std::nearbyint(v);
    // A positive side never rounds away: 0.3 gives 1, so a very thin picture keeps a non-empty
    // size.
    if (r < 1.0)
        return v > 0.0 ? 1 : 0;
    return r > double(QWIDGETSIZE_MAX) ? QWIDGETSIZE_MAX : int(r);
}
} // namespace

QSize fitSize(const QSize& picture, const QSize& bounds)
{
    if (picture.width() <= 0 || picture.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    const double pw = picture.width(), ph = picture.height();
    const double bw = bounds.width(), bh = bounds.height();
    // Compare bw/bh with pw/ph without division: bw*ph against pw*bh.
    if (qint64(bounds.width()) * picture.height() > qint64(picture.width()) * bounds.height())
        return {roundExtent(pw * (bh / ph)), bounds.height()};
    // 400x300 in 200x200: 60000 is not above 80000, so the width fills and the height is 300 * 0.5
    // = 150.
    return {bounds.width(), roundExtent(ph * (bw / pw))};
}

QSize zoomSize(const QSize& picture, int percent)
{
    if (picture.isEmpty() || percent <= 0)
        return {};
    return {roundExtent(double(picture.width()) * percent / 100.0),
            roundExtent(double(picture.height()) * percent / 100.0)};
}

bool zoomExceedsCanvas(const QSize& zoomed, const QSize& canvas)
{
    return zoomed.width() > canvas.width() || zoomed.height() > canvas.height();
}

int scrollMaximum(int pictureExtent, int canvasExtent)
{
    // Widened before subtracting, so extreme extents cannot overflow int.
    const qint64 diff = qint64(pictureExtent) - canvasExtent;
    return diff >= 1 ? int(diff) : 0;
}

std::optional<int> parseMultiplier(const QString& text, int minimum, int maximum)
{
    bool ok = false;
    // Parsed as 64-bit so the range check sees the real value before it is narrowed to int.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < minimum || v > maximum)
        return std::nullopt;
    return int(v);
}

QSize decodeSize(const QSize& picture, qint64 maxPixels)
{
    if (picture.isEmpty())
        return picture;
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (pixels <= maxPixels)
        return picture;
    // The root is taken because the scale applies to both sides: 10000x8000 with a limit of 40
    // million gives 0.7071, hence 7071x5656.
    const double scale = std::sqrt(double(maxPixels) / double(pixels));
    return {qMax(1, int(picture.width() * scale)), qMax(1, int(picture.height() * scale))};
}

} // namespace arq

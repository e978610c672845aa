#pragma once
// The geometry of the Pictures tab's views and of the thumbnails, as pure
// functions over sizes in pixels. Sizes are held in 64-bit arithmetic so a
// picture of any pixel size passes through them.
#include <QSize>
#include <QString>
#include <optional>

namespace arq {

// The size of a picture scaled to fit the bounds with its proportions:
// when the bounds are relatively wider than the picture, the height fills
// them, otherwise the width does (so equal proportions fill the width).
// A picture smaller than the bounds is enlarged. Empty input gives an empty size.
QSize fitSize(const QSize& picture, const QSize& bounds);

// The picture's size times percent / 100, each side rounded to a whole pixel.
QSize zoomSize(const QSize& picture, int percent);

// Whether a zoomed picture needs the scrolling view (it is wider or taller
// than the canvas) rather than the one that fits within it.
bool zoomExceedsCanvas(const QSize& zoomed, const QSize& canvas);

// A scroll bar's maximum for a picture extent in a canvas extent: the
// difference when it is at least 1, else 0 (and the bar is hidden).
int scrollMaximum(int pictureExtent, int canvasExtent);

// The zoom multiplier typed into its box: a whole number within the range,
// or nothing (empty text, not a number, out of range).
std::optional<int> parseMultiplier(const QString& text, int minimum, int maximum);

// The largest decoded size for a picture of the given size: the size itself
// when it holds at most maxPixels pixels, else the picture scaled down with
// its proportions to about that many pixels.
QSize decodeSize(const QSize& picture, qint64 maxPixels);

} // namespace arq

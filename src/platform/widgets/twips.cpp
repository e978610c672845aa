/*
 * Converts by the logical dots per inch of the widget's screen, each axis on its own, rounding to
 * the nearest whole number.
 */
#include "platform/widgets/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace arq {

static QScreen* screenOf(const QWidget* w)
{
    if (w && w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

double pixelsPerTwipX(const QWidget* w)
{
    QScreen* s = screenOf(w);
    // With no screen at all, 96 / 1440 makes 15 twips a pixel.
    return (s ? s->logicalDotsPerInchX() : 96.0) / 1440.0;
}

double pixelsPerTwipY(const QWidget* w)
{
    QScreen* s = screenOf(w);
    return (s ? s->logicalDotsPerInchY() : 96.0) / 1440.0;
}

int twipsToPxX(int twips, const QWidget* w) { return int(std::lround(twips * pixelsPerTwipX(w))); }
int twipsToPxY(int twips, const QWidget* w) { return int(std::lround(twips * pixelsPerTwipY(w))); }
// Rounding loses: at 96 dpi, 20 twips give 1 pixel, and that gives 15 twips.
int pxToTwipsX(int px, const QWidget* w) { return int(std::lround(px / pixelsPerTwipX(w))); }
int pxToTwipsY(int px, const QWidget* w) { return int(std::lround(px / pixelsPerTwipY(w))); }

} // namespace arq

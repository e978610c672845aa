#pragma once
// Twips (1/1440 inch) and pixels on the screen of a widget (the primary
// screen when it has none yet).
class QWidget;

namespace arq {
double pixelsPerTwipX(const QWidget* w = nullptr);
double pixelsPerTwipY(const QWidget* w = nullptr);
int twipsToPxX(int twips, const QWidget* w = nullptr);
int twipsToPxY(int twips, const QWidget* w = nullptr);
int pxToTwipsX(int px, const QWidget* w = nullptr);
int pxToTwipsY(int px, const QWidget* w = nullptr);
} // namespace arq

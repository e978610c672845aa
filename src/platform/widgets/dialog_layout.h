#pragma once
// Places a dialog's control at a position and size given in twips; sizes a
// window laid out by its layout from its contents.
#include "platform/widgets/twips.h"
#include <QWidget>

namespace arq {
inline void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPxX(left, w), twipsToPxY(top, w), twipsToPxX(width, w), twipsToPxY(height, w));
}

// Fixes the size of a window whose controls its layout places: its design
// size in twips, or what its contents need where that is more (fonts larger
// than the design's, a screen of more dots per inch). Call it once the
// layout holds every control.
void fixSizeToContents(QWidget* window, int widthTwips, int heightTwips);

// Keeps a window the user may size at least as high as its contents need at
// its width, whenever they ask for more room (a larger font chosen while it
// is shown).
void growWithContents(QWidget* window);
}

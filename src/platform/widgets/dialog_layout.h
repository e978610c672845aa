#pragma once
// Places a dialog's control at a position and size given in twips.
#include "platform/widgets/twips.h"
#include <QWidget>

namespace arq {
inline void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPxX(left, w), twipsToPxY(top, w), twipsToPxX(width, w), twipsToPxY(height, w));
}
}

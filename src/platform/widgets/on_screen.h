#pragma once
// Windows whole on the screen. Every window the program shows fits the
// available area of its screen (less its frame) as it is shown: a window
// whose layout lets it shrink takes that size; one whose contents cannot
// shrink (a fixed window designed in twips, larger fonts) shows them in a
// scroll area of the size that fits. Then the window is moved, no more than
// needed, so that its frame lies inside that area. The program's message
// box keeps itself on the screen in its own way (message_box.cpp) and is
// left alone.
#include <QRect>
#include <QSize>

class QWidget;

namespace arq {

// The available area of the screen the window is on (the primary screen's
// when it has none yet).
QRect screenRoom(const QWidget* window);

// What the window's frame and title bar add to its size: as the window
// system tells once the window is shown, else a title bar's height and a
// border's width of the window's font, so that a window sized before it is
// shown keeps inside the room when its frame comes.
QSize frameAllowance(const QWidget* window);

// The largest size the window itself (without its frame) may take on its
// screen.
QSize roomForWindow(const QWidget* window);

// Moves the window, no more than needed, so that its frame lies inside its
// screen's available area (its top left corner where it is larger).
void placeOnScreen(QWidget* window);

// Fits the window to its screen as it is shown (what every window shown
// gets by itself: the application watches them from its start).
void fitOnScreen(QWidget* window);

} // namespace arq

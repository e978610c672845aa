#pragma once
// Windows whole on the screen. Every window the program shows fits the
// available area of its screen (less its frame) as it is shown: a window
// whose layout lets it shrink takes that size; one whose contents cannot
// shrink (a fixed window designed in twips, larger fonts) shows them in a
// scroll area of the size that fits. Then the window is moved, no more than
// needed, so that its frame (title bar and borders, as the window manager
// draws them) lies inside that area. A window is placed by its frame before
// the window manager has framed it, with the frame it gave the last window
// (its title bar on the screen from the first moment), and once more when
// it is framed. The program's message box sizes itself in its own way
// (message_box.cpp) and is placed when framed.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace arq {

// The available area of the screen the window is on (the primary screen's
// when it has none yet).
QRect screenRoom(const QWidget* window);

// The window's frame (title bar and borders) on each side: as the window
// system tells once it has framed the window, else the frame it gave the
// last window it framed, else a title bar's height and a border's width of
// the window's font (offscreen, where windows have no frame).
QMargins frameMargins(const QWidget* window);

// What the window's frame adds to its size (frameMargins).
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

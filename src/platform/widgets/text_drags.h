#pragma once
// A drag of text out of a text box (QPlainTextEdit, QTextEdit) ends with its
// drop, as the owner lets the button go.
//
// Qt's drag loop takes the button's release for the drop and hands the
// window a copy of it that reaches no widget, so the text box never learns
// that its press has ended. When the pointer had already left the box as
// the drag began, the box's scrolling while selecting (a timer that runs
// while the button is held outside it) goes on after the drop and, taking
// the button for still held, starts a new drag a tenth of a second later,
// again and again: no key or click reaches a field, a button or a menu,
// Escape only ending one of those drags. The watcher gives the box the
// release it missed at the first tick of that scrolling with the button up,
// before the tick could start anything.
namespace arq {

// Watches every text box of the application from now on (the program's
// start runs it once).
void watchTextDrags();

} // namespace arq

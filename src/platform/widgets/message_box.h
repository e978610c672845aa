#pragma once
// The message box of the prompt seam, as the program shows it: built in one
// place, so that what is measured of a message (its lines on screen) is what
// the user sees.
#include "platform/prompt.h"

class QMessageBox;
class QWidget;

namespace arq {

// A box with the text, the buttons, the icon and the caption
// (promptCaption(title)), a child of parent; not yet shown.
QMessageBox* makeMessageBox(const QString& text, Buttons buttons, Icon icon, const QString& title, QWidget* parent);

} // namespace arq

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
// A question whose buttons are the choices, each button's index among them
// in its property kChoiceProperty; Enter presses defaultChoice, Escape
// escapeChoice.
inline constexpr char kChoiceProperty[] = "arqChoice";
QMessageBox* makeChoiceBox(const QString& text, const QStringList& choices, int defaultChoice, int escapeChoice,
                           Icon icon, const QString& title, QWidget* parent);

} // namespace arq

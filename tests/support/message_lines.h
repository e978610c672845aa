#pragma once
// How many lines a message takes on screen in the program's message box.
#include "platform/prompt.h"

#include <QString>
#include <QStringList>

class QScrollArea;

namespace arqtest {

// The lines the text of a message takes in the box the prompt seam shows
// (arq::makeMessageBox, with an OK button and the icon), laid out on the
// screen the test runs on, in the application's font. The default offscreen
// screen of the tests is 800 pixels wide at 96 dpi with an application font
// of 9 points (DejaVu Sans): the box gives a long text a line of about a
// hundred characters, at most nine tenths of the screen's width less the
// icon, so its text is no wider there than on a wider screen, and a text of
// N lines there takes at most N on a wider one. fontScale sizes the box's
// font as the user's larger fonts do (1.2 for 120 %).
int messageLinesOnScreen(const QString& text, arq::Icon icon = arq::Icon::None, qreal fontScale = 1.0);

// The lines of the text in a message box's scroll area that its view shows
// cut at its top or bottom edge, each described; none when every line on
// view shows whole.
QStringList linesCutInScrollArea(const QScrollArea& scroll);

} // namespace arqtest

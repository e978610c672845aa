#pragma once
// Whether the texts of a window fit the space its labels and buttons get.
#include <QString>
#include <QStringList>

class QWidget;

namespace arqtest {

// One line per text of the window (shown) that does not show whole: a
// label's or button's text wider, or a label's text taller, than the space it
// gets; a framed text box lower than its line; a grid column narrower than
// its caption (but for the columns whose width is set by name, see
// arq::columnWidthTwips); a label or button whose text another control covers,
// or that lies partly beyond the window's edge or a frame around it where no
// scroll bar brings it into view:
// "<window> <object name or class> \"<text>\": needs N px, has M px".
QStringList textFitProblems(QWidget* window);

// One line per control of the window (shown, whatever its size, even none)
// that its layout squeezed below its own size: a combo box lower than its
// size hint, a text box or a label with text lower than its minimum size
// hint: "<window> <object name or class> \"<text>\": N px high, needs M px".
QStringList squeezedControls(QWidget* window);

} // namespace arqtest

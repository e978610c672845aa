#pragma once
// Whether the texts of a window fit the space its labels and buttons get.
#include <QString>
#include <QStringList>

class QWidget;

namespace arqtest {

// One line per label or button of the window (shown, with a text) whose
// text is wider, or for a word-wrapped label taller, than the space it gets:
// "<window> <object name or class> \"<text>\": needs N px, has M px".
QStringList textFitProblems(QWidget* window);

} // namespace arqtest

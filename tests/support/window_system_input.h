#pragma once
// Input as the window system hands it to the program: queued, like a real
// mouse or keyboard's, and delivered only when the program's event loop
// runs its user input (QTest's clicks and keys are delivered at once,
// whatever the program's loop is doing).
#include <QtGlobal>

class QPoint;
class QString;
class QWidget;

namespace arqtest {

// A click of the left button in the middle of widget, queued.
void queueClick(QWidget* widget);
// A click of the left button at the point of widget (its coordinates), queued.
void queueClick(QWidget* widget, const QPoint& at);
// A press and release of key on the window of widget, queued.
void queueKey(QWidget* widget, int key);
// The characters of text typed on the window of widget, queued.
void queueText(QWidget* widget, const QString& text);
// The close box of widget's window clicked, queued.
void queueCloseBox(QWidget* widget);

} // namespace arqtest

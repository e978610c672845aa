/*
 * Applies two entry options when a field asks: opening a combo's list, and turning Enter into a
 * Tab keystroke sent to the focused widget.
 */
#include "core/options.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace arq {

bool autoDropDown(const MainWindowOptions& options, QComboBox* combo)
{
    if (options.autoDropDown && combo)
        combo->showPopup();
    return false;
}

bool tabOnReturn(const MainWindowOptions& options, int& keyCode)
{
    if (!options.tabOnReturn || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return false;
    keyCode = 0;
    if (QWidget* focused = QApplication::focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        // The Tab press may have moved the focus, so the release goes to whichever widget holds it
        // now.
        if (QWidget* now = QApplication::focusWidget())
            QApplication::sendEvent(now, &release);
    }
    return true;
}

} // namespace arq

#include "core/options.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace arq {

MainWindowOptions& mainOptions()
{
    static MainWindowOptions o;
    return o;
}

void resetMainOptions() { mainOptions() = MainWindowOptions{}; }

bool autoDropDown(QComboBox* combo)
{
    if (mainOptions().gblnAutoDropDown && combo)
        combo->showPopup();
    return false;
}

bool tabOnReturn(int& keyCode)
{
    if (!mainOptions().gblnTabOnReturn || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return false;
    keyCode = 0;
    if (QWidget* focused = QApplication::focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        if (QWidget* now = QApplication::focusWidget())
            QApplication::sendEvent(now, &release);
    }
    return true;
}

} // namespace arq

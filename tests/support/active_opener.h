#pragma once
// The window another window is opened from, shown and active as the user
// left it: the window opened must come on top of it by itself.
#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace arqtest {

class ActiveOpener : public QWidget {
public:
    ActiveOpener()
    {
        setObjectName(QStringLiteral("opener"));
        show();
        QApplication::setActiveWindow(this);
    }
    // Waits until it is the active window (false after 5 s).
    bool active()
    {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == this; }, 5000);
    }
};

} // namespace arqtest

#pragma once
// The wait cursor: over the whole program for the life of a guard, over one
// window for the life of a guard, or held across a sequence (the start-up)
// from holdWaitCursor to releaseWaitCursor.
#include "platform/prompt.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace arq {

class WaitCursor {
public:
    // Over the whole program.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Over one window (and its children) only.
    explicit WaitCursor(QWidget* window) : m_window(window), m_overWindow(true) { window->setCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Restores the cursor early (before a message box, say); idempotent.
    void restore()
    {
        if (!m_active)
            return;
        m_active = false;
        if (!m_overWindow)
            restoreBusyCursor();
        else if (m_window)
            m_window->unsetCursor();
    }

private:
    QPointer<QWidget> m_window;
    bool m_overWindow = false;
    bool m_active = true;
};

// The wait cursor held over the whole program until releaseWaitCursor; a
// second hold while held does nothing.
void holdWaitCursor();
void releaseWaitCursor();

} // namespace arq

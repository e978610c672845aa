#pragma once
// Shows the wait cursor for the life of the guard and restores the cursor
// before it when the guard goes.
#include <QGuiApplication>

namespace arq {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Restores the cursor early (before a message box, say); idempotent.
    void restore()
    {
        if (m_active) {
            m_active = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_active = true;
};

} // namespace arq

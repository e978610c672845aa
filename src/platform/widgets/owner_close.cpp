/*
 * Stores a window's values before letting it close. request() and goesOn() both lead to run(),
 * directly or through the runner, with m_asked set while it waits its turn. run() stores, sets
 * m_stored and calls close() again, and this time goesOn() lets the event pass. CloseBoxHeld works
 * apart from this, filtering the native window's close events while it lives.
 */
#include "platform/widgets/owner_close.h"

#include "platform/request_runner.h"

#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

namespace arq {

OwnerClose::OwnerClose(QWidget* window, RequestRunner& requests, std::function<bool()> store)
    : QObject(window), m_window(window), m_requests(&requests), m_store(std::move(store))
{
}

void OwnerClose::request()
{
    if (m_storing || m_stored || m_asked)
        return;   // the same close
    if (!m_requests) {
        run();
        return;
    }
    // Set before the call: if the runner runs the request at once, run() has to clear the flag,
    // not have it set after it.
    m_asked = true;
    m_requests->runOrQueue(RequestKind::Close, this, [this] { run(); });
}

bool OwnerClose::goesOn(QCloseEvent* event)
{
    if (m_stored)
        return true;
    if (underWay()) {
        // The same close: it goes on once the values are stored.
        event->ignore();
        return false;
    }
    if (event->spontaneous()) {
        // The close box: refused now, so that nothing hides the window
        // while its values wait; the close runs from the event loop.
        event->ignore();
        if (m_requests) {
            m_asked = true;
            m_requests->queue(RequestKind::Close, this, [this] { run(); });
        } else {
            run();
        }
        return false;
    }
    return true;
}

void OwnerClose::run()
{
    m_asked = false;
    if (m_storing || m_stored || !m_window)
        return;
    m_storing = true;
    // The window owns this object and may be destroyed while the store waits, so no member is
    // touched before self is checked.
    const QPointer<OwnerClose> self(this);
    const bool stored = m_store();
    if (!self)
        return;
    m_storing = false;
    if (!stored || !m_window)
        return;
    m_stored = true;
    // Where the window refuses to close, the next close stores its values again.
    if (!m_window->close())
        m_stored = false;
}

CloseBoxHeld::CloseBoxHeld(QWidget* window, std::function<void()> asked)
    : m_handle(window->windowHandle()), m_asked(std::move(asked))
{
    if (m_handle)
        m_handle->installEventFilter(this);
}

CloseBoxHeld::~CloseBoxHeld()
{
    if (m_handle)
        m_handle->removeEventFilter(this);
}

bool CloseBoxHeld::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle || event->type() != QEvent::Close)
        return false;
    event->ignore();
    if (m_asked)
        m_asked();
    return true;
}

} // namespace arq

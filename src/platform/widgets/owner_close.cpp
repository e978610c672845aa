#include "platform/widgets/owner_close.h"

#include "platform/end_signals.h"
#include "platform/store_under_way.h"

#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

namespace arq {

namespace {

// How often a close waiting for another store asks again (nothing is read).
constexpr int kWaitingMs = 20;

int& closesStoring()
{
    static int count = 0;
    return count;
}

} // namespace

bool OwnerClose::storing()
{
    return closesStoring() > 0;
}

OwnerClose::OwnerClose(QWidget* window, std::function<bool()> store)
    : QObject(window), m_window(window), m_store(std::move(store))
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &OwnerClose::run);
}

void OwnerClose::request()
{
    run();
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
        // while its values wait; asked from the event loop.
        event->ignore();
        m_next.start(0);
        return false;
    }
    return true;
}

void OwnerClose::run()
{
    if (m_storing || m_stored || !m_window)
        return;
    if (StoreUnderWay::running()) {
        // Another store waits (a field's own, the main window's move or
        // end): this close runs after it, unless the program ends.
        if (!endSignalPending())
            m_next.start(kWaitingMs);
        return;
    }
    m_next.stop();
    m_storing = true;
    ++closesStoring();
    const QPointer<OwnerClose> self(this);
    const bool stored = m_store();
    --closesStoring();
    if (!self)
        return;
    m_storing = false;
    if (!stored || !m_window)
        return;
    m_stored = true;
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

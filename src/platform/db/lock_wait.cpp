#include "platform/db/lock_wait.h"

#include "platform/end_signals.h"
#include "platform/prompt.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The window system's queue of events, as Qt's platform plugins fill it
// (its header is not installed with the public ones).
class QWindowSystemInterface {
public:
    static bool sendWindowSystemEvents(QEventLoop::ProcessEventsFlags flags);
};

namespace arq::db {

namespace {
// A wait ran the program's events holding the owner's input back since it
// was last handed on.
thread_local bool t_inputHeld = false;
// How long the input held is handed on for at most.
constexpr int kHandOnBoundMs = 100;
} // namespace

void runEventsHoldingInput(int maxMs)
{
    t_inputHeld = true;
    if (maxMs > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, maxMs);
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool deliverHeldInput()
{
    if (!t_inputHeld || waitingForAnotherProgram() || !QCoreApplication::instance())
        return false;
    t_inputHeld = false;
    // The input held stays queued unannounced: the event loop is woken so
    // that its next turn takes it. Turn after turn while any event is
    // handled (one turn may run only the posted events, the input after
    // them), within a bound should the program's own events never stop.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        loop->wakeUp();
    QCoreApplication::processEvents(QEventLoop::AllEvents, kHandOnBoundMs);
    // The window system's own queue (the close box among the input) is
    // handed on too: a turn of the loop run from inside an event's handler
    // may pass it by, and a box that follows would block the close.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
    return true;
}

OneRequestWait::OneRequestWait(Connection& conn, qint64 boundMs)
    : m_conn(conn), m_was(conn.lockWait()), m_bound(boundMs)
{
    if (!m_was) {
        conn.setLockWait(this);
        m_installed = true;
    }
}

OneRequestWait::~OneRequestWait()
{
    endCursor();
    // Closing the connection takes the watcher off.
    if (m_installed && m_conn.lockWait() == this)
        m_conn.setLockWait(m_was);
}

bool OneRequestWait::stillWaiting(qint64 waitedMs)
{
    if (m_gaveUp)
        return false;
    if (!m_cursor && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
    // A wait that ended without the lock (its statement refused for
    // another cause) counts as one that ended.
    if (waitedMs < m_waitedNow)
        m_waitedBefore += m_waitedNow;
    m_waitedNow = waitedMs;
    runEventsHoldingInput();
    if (endSignalPending() || m_waitedBefore + m_waitedNow >= m_bound) {
        m_gaveUp = true;
        endCursor();
        return false;
    }
    return true;
}

void OneRequestWait::lockHad()
{
    m_waitedBefore += m_waitedNow;
    m_waitedNow = 0;
    endCursor();
}

void OneRequestWait::endCursor()
{
    if (!m_cursor)
        return;
    m_cursor = false;
    restoreBusyCursor();
}

} // namespace arq::db

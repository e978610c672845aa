#pragma once
// Work on a database that waits for another program's lock (a read it must
// see end, a save) can have its wait watched, and given up, by its caller:
// the work asks between its tries. Without a watcher each kind of work
// waits up to its own bound.

#include "platform/db/connection.h"

#include <QtGlobal>

#include <functional>

namespace arq::db {

class LockWait {
public:
    virtual ~LockWait() = default;
    // Another program's lock refuses the work. Asked at the first refusal
    // and then between the tries, a few hundredths of a second apart, with
    // how long this lock has been waited for; the program's events may run
    // here. True: try again. False: the work gives up, refused as in use
    // (ErrInUse), and SQLite rolls back what it had begun.
    virtual bool stillWaiting(qint64 waitedMs) = 0;
    // The lock waited for is had: the work goes on.
    virtual void lockHad() = 0;
    // Whether the waits were given up by choice (the owner cancelled, the
    // program is ending) rather than at their bound: the refusal that
    // follows is then no failure of the work's to log as one.
    virtual bool cancelled() const { return false; }
};

// Whether a statement of this thread waits now for another program's lock
// (any connection), letting the program's events run between its tries.
bool waitingForAnotherProgram();

// Whether a request of the owner's runs on this thread now. The session's
// runner of requests (platform/request_runner.h) counts each as it begins
// and ends. While a window of the program is shown, a save waits for
// another program's lock, letting the program's events run, only inside
// one: outside, it is refused at once as in use (ErrInUse), with a line in
// the update log, for an event of such a wait (the close box, another
// button) would run beside the save instead of after it. A wait that a
// watcher takes in hand (the start's, a utility's waiting window) is its
// watcher's.
bool requestUnderWay();
void requestBegun();
void requestEnded();
// Asked with the statement at each save that would be refused so, were
// another program to hold the file, whether or not one does: a save of a
// button or key that runs outside the owner's requests. The tests set it,
// to fail on any such save; none is set in the program.
void setOnSaveOutsideRequests(std::function<void(const QString& statement)> onSave);

// What every wait for another program runs between its tries: the
// program's events other than the owner's input, for at most maxMs (0:
// those pending). The owner's keys and clicks stay queued, in the order
// they came, for the windows they were aimed at.
void runEventsHoldingInput(int maxMs = 0);
// Hands the owner's input held by a wait that is over to where it was
// aimed: the field typed in, the field clicked and the keys after it.
// Asked before every prompt (prompts()) and before a field's refusal is
// told, so that no box takes input aimed elsewhere; nothing while a wait
// runs, or when no wait ran since the input was last handed on. True when
// a wait had held the input (the values shown may have changed since).
bool deliverHeldInput();

// While alive, the connection's work gives up at the first refusal of
// another program's lock (ErrInUse) instead of waiting for it: for a read
// tried again from the event loop, which must not hold the program up.
class NoLockWait : public LockWait {
public:
    explicit NoLockWait(Connection& conn) : m_conn(conn), m_was(conn.lockWait()) { conn.setLockWait(this); }
    ~NoLockWait() override { m_conn.setLockWait(m_was); }
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;
    bool stillWaiting(qint64) override { return false; }
    void lockHad() override {}
    bool cancelled() const override { return true; }

private:
    Connection& m_conn;
    LockWait* m_was;
};

// While alive, the connection's work that makes one request (an OK's reads
// and its save) shares one bound for other programs' holds (the save's
// own, kBusyTimeoutMs), not one bound each: each wait counts against what
// the earlier ones waited, and once the bound is spent every later wait
// gives up at once. It waits as the connection does without a watcher:
// the wait cursor shows and the program's events other than the user's
// run. A watcher the connection has already (a utility's waiting window,
// the close's wait) keeps the waits.
class OneRequestWait : public LockWait {
public:
    explicit OneRequestWait(Connection& conn, qint64 boundMs = kBusyTimeoutMs);
    ~OneRequestWait() override;
    OneRequestWait(const OneRequestWait&) = delete;
    OneRequestWait& operator=(const OneRequestWait&) = delete;
    bool stillWaiting(qint64 waitedMs) override;
    void lockHad() override;

private:
    void endCursor();

    Connection& m_conn;
    LockWait* m_was;
    bool m_installed = false;
    const qint64 m_bound;
    qint64 m_waitedBefore = 0;   // by the waits that ended
    qint64 m_waitedNow = 0;      // by the wait under way
    bool m_gaveUp = false;
    bool m_cursor = false;
};

} // namespace arq::db

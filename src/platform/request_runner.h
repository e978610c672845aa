#pragma once
// The owner's requests that store values run here, one at a time: a
// field's store as it is left, a move off the item shown (another item,
// another picture, another list), a window's close or re-point, a save a
// button asks for, the end and the utilities. A request asked while none runs runs at once; one asked
// while another runs (an event of that one's wait for another program, or
// of its message for the owner) is queued, and runs in its turn from the
// event loop once the one before has returned. Nothing is polled for, and
// no store starts inside another: the place a store waits is a request
// this runner runs.
//
// The session holds the run's one runner (the main window is taken down and
// made again by the utilities, the session is not); the main window runs
// its moves and its end through it, the windows beside it their closes,
// the fields their stores.
#include "platform/refused_value.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace arq {

// Store: a field's own store (or a cell's); Move: the main window leaving
// the item shown; Repoint: a window or page pointed at another record (a
// history window at another item, the next picture, another list); Close:
// a window's close; Save: a save a button (or a key standing for one) asks
// for: Delete Picture, Add Picture's row, a history row's add or delete, a
// data sheet, List Edits' row removal, the Statistics repair; End: the
// program's; Utility: a utility and its reopening of the collection.
//
// A save waits for another program's hold on the collection only inside
// a request (db::requestUnderWay): the waits let the program's events
// run, and an event then (the close box, another button) is a request that
// waits its turn, decided once the save and its message are done.
enum class RequestKind { Store, Move, Repoint, Close, End, Utility, Save };

class RequestRunner : public QObject {
    Q_OBJECT
public:
    explicit RequestRunner(QObject* parent = nullptr);
    ~RequestRunner() override;

    // Whether a request runs now: the caller is then an event of its wait
    // or of its message.
    bool running() const { return !m_running.isEmpty(); }
    // Whether a request of that kind runs now (up the stack).
    bool running(RequestKind kind) const { return m_running.contains(kind); }
    // Whether a request runs or waits its turn.
    bool busy() const { return running() || !m_queue.isEmpty(); }

    // While alive, a request of that kind runs: a request asked meanwhile
    // waits its turn. A request runs inside another only as a part of it
    // (a utility's own store of the values).
    class Running {
    public:
        Running(RequestRunner& runner, RequestKind kind);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        QPointer<RequestRunner> m_runner;
    };

    // Runs the request at once when none runs, else queues it to run once
    // those before it have run. by: whose request it is; one whose asker
    // has gone is not run. True when it ran at once.
    bool runOrQueue(RequestKind kind, const QObject* by, std::function<void()> run);
    // Queues it to run from the event loop, after those before it.
    void queue(RequestKind kind, const QObject* by, std::function<void()> run);
    // Queues it to run next, before every request waiting: the rest of the
    // request running now (a utility's reopening of the collection).
    void continueWith(RequestKind kind, const QObject* by, std::function<void()> run);
    // Whether a request of that kind waits its turn.
    bool queued(RequestKind kind) const;
    // Drops the requests of that kind that wait their turn: one asked later
    // takes their place (the end those of the moves, a move an older move).
    void dropQueued(RequestKind kind);

    // The values told to the owner as not saved, in order (a field's own
    // message, a move's or a window's close's box): a request asks which
    // were told since it was asked (toldMark, then toldSince), so that its
    // own box names none of them again. The last few hundred are kept.
    void noteTold(const QList<RefusedValue>& told);
    qint64 toldMark() const { return m_toldBefore + m_told.size(); }
    QList<RefusedValue> toldSince(qint64 mark) const;

private:
    struct Request {
        RequestKind kind;
        QPointer<const QObject> by;
        bool hasAsker;
        std::function<void()> run;
    };
    void begin(RequestKind kind);
    void end();
    void postNext();
    void runNext();
    void runNow(Request request);

    QList<RequestKind> m_running;   // the requests running, innermost last
    QList<Request> m_queue;
    bool m_nextPosted = false;
    QList<RefusedValue> m_told;
    qint64 m_toldBefore = 0;   // told before the first kept
};

} // namespace arq

/*
 * Runs requests one at a time: one asked while another runs or waits goes into m_queue, which is
 * worked off from the event loop. A Running object brackets each run, its constructor calling
 * begin and its destructor end. The end of the outermost one posts runNext, which takes the next
 * request, and m_nextPosted keeps a second call from being posted meanwhile.
 */
#include "platform/request_runner.h"

#include "platform/db/lock_wait.h"

#include <QMetaObject>

#include <utility>

namespace arq {

RequestRunner::RequestRunner(QObject* parent) : QObject(parent) {}

RequestRunner::~RequestRunner()
{
    // Balances each requestBegun still open; a Running that outlives the runner finds its pointer
    // null and does nothing.
    for (qsizetype i = 0; i < m_running.size(); ++i)
        db::requestEnded();
}

RequestRunner::Running::Running(RequestRunner& runner, RequestKind kind) : m_runner(&runner)
{
    runner.begin(kind);
}

RequestRunner::Running::~Running()
{
    if (m_runner)
        m_runner->end();
}

void RequestRunner::begin(RequestKind kind)
{
    m_running << kind;
    db::requestBegun();
}

void RequestRunner::end()
{
    if (!m_running.isEmpty()) {
        m_running.removeLast();
        db::requestEnded();
    }
    // When a Store inside a Utility ends, m_running goes from two entries to one and nothing is
    // posted; the Utility's end does that.
    if (m_running.isEmpty() && !m_queue.isEmpty())
        postNext();
}

bool RequestRunner::runOrQueue(RequestKind kind, const QObject* by, std::function<void()> run)
{
    // A waiting queue counts even with nothing running, or the new request would overtake those
    // already waiting.
    if (running() || !m_queue.isEmpty()) {
        queue(kind, by, std::move(run));
        return false;
    }
    runNow(Request{kind, by, by != nullptr, std::move(run)});
    return true;
}

void RequestRunner::queue(RequestKind kind, const QObject* by, std::function<void()> run)
{
    m_queue << Request{kind, by, by != nullptr, std::move(run)};
    if (!running())
        postNext();
}

void RequestRunner::continueWith(RequestKind kind, const QObject* by, std::function<void()> run)
{
    m_queue.prepend(Request{kind, by, by != nullptr, std::move(run)});
    if (!running())
        postNext();
}

bool RequestRunner::queued(RequestKind kind) const
{
    for (const Request& r : m_queue)
        if (r.kind == kind && (!r.hasAsker || r.by))
            return true;
    return false;
}

void RequestRunner::dropQueued(RequestKind kind)
{
    m_queue.removeIf([kind](const Request& r) { return r.kind == kind; });
}

void RequestRunner::noteTold(const QList<RefusedValue>& told)
{
    constexpr qsizetype kKept = 256;
    m_told << told;
    if (m_told.size() > kKept) {
        // With 250 kept, none dropped before, and 10 added, 4 go and m_toldBefore becomes 4:
        // toldMark still reads 260, and earlier marks keep their meaning.
        const qsizetype drop = m_told.size() - kKept;
        m_told.remove(0, drop);
        m_toldBefore += drop;
    }
}

QList<RefusedValue> RequestRunner::toldSince(qint64 mark) const
{
    // A mark of 250 then gives index 246, the 10 new values; a mark older than the first kept is
    // clamped to 0.
    const qint64 from = qMax<qint64>(0, mark - m_toldBefore);
    return from >= m_told.size() ? QList<RefusedValue>() : m_told.mid(from);
}

void RequestRunner::postNext()
{
    // The next request runs once the handler that returned to the event
    // loop is over, never inside it.
    if (m_nextPosted)
        return;
    m_nextPosted = true;
    QMetaObject::invokeMethod(this, &RequestRunner::runNext, Qt::QueuedConnection);
}

void RequestRunner::runNext()
{
    // One request a turn of the event loop: the windows paint and the
    // program's events run between two requests; the end of this one
    // posts the next.
    m_nextPosted = false;
    // If a Running was made after this call was posted, nothing is taken here; its end posts
    // again.
    while (!running() && !m_queue.isEmpty()) {
        Request next = m_queue.takeFirst();
        if (next.hasAsker && !next.by)
            continue;   // its window has gone
        runNow(std::move(next));
        return;
    }
}

void RequestRunner::runNow(Request request)
{
    const Running running(*this, request.kind);
    if (request.run)
        request.run();
}

} // namespace arq

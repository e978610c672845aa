// The one place the owner's requests run: the moves off the item shown and
// the end. Each runs once, from the event loop; a request that comes while
// another waits (an event of its wait for another program) is taken as the
// same end, waits for it, or is not made, and never hides the window.
#include "main_window/frmCollection.h"

#include "core/frmUtilities.h"

#include "main_window/description_page.h"
#include "main_window/store_values_wait.h"
#include "platform/end_signals.h"
#include "platform/pending_holder.h"
#include "platform/store_under_way.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/owner_close.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// The fields whose own store is running now, under the holders.
QList<QPointer<QObject>> storesRunningUnder(const QList<arq::PendingHolder*>& holders)
{
    QList<QPointer<QObject>> running;
    for (arq::PendingHolder* holder : holders) {
        auto* root = dynamic_cast<QWidget*>(holder);
        if (!root)
            continue;
        for (arq::FocusCommit* c : root->findChildren<arq::FocusCommit*>())
            if (c->isCommitting())
                running << QPointer<QObject>(c);
    }
    return running;
}

} // namespace

void frmCollection::requestMove(const std::function<void()>& move)
{
    if (m_unloaded)
        return;
    if (m_state != RequestState::Idle || m_waitingMove) {
        // The end, or another move, is under way: this one is not made.
        nameShownItemInSelector();
        return;
    }
    if (arq::StoreUnderWay::running()) {
        // A field's own store runs (it waits for another program, or its
        // message for the owner): the move waits for it to return.
        m_waitingMove = move;
        m_storesWaitedFor = storesRunningUnder(pendingHolders());
        nameShownItemInSelector();
        runWaitingRequests();
        return;
    }
    const QPointer<frmCollection> self(this);
    m_state = RequestState::Moving;
    move();
    if (!self)
        return;
    if (m_state == RequestState::Moving)
        m_state = RequestState::Idle;
    if (m_endAsked)
        runWaitingRequests();
}

void frmCollection::requestEnd()
{
    if (m_unloaded || m_state == RequestState::Ending)
        return;   // the same end
    m_endAsked = true;
    if (m_state == RequestState::Idle && arq::StoreUnderWay::running()) {
        // A field's own store runs: its refusal, told by the field, is not
        // told again by the end.
        for (const QPointer<QObject>& store : storesRunningUnder(pendingHolders()))
            if (!m_storesWaitedFor.contains(store))
                m_storesWaitedFor << store;
    }
    runWaitingRequests();
}

void frmCollection::runWaitingRequests()
{
    if (!m_waitingRequests) {
        // Asked from the event loop, a few times a second while something
        // is under way: nothing is read.
        m_waitingRequests = new QTimer(this);
        m_waitingRequests->setSingleShot(true);
        connect(m_waitingRequests, &QTimer::timeout, this, [this] {
            if (m_unloaded)
                return;
            // A window's close storing its values, or a utility under way,
            // goes on to its end first.
            const bool busy = m_state == RequestState::Moving || arq::StoreUnderWay::running()
                || arq::OwnerClose::storing() || frmUtilities::underWay();
            if (busy || (m_state == RequestState::Ending && !m_endAsked)) {
                if (busy)
                    m_waitingRequests->start(20);
                return;
            }
            if (m_endAsked) {
                // The end goes first; a move that waited is not made.
                for (const QPointer<QObject>& store : std::exchange(m_storesWaitedFor, {}))
                    if (const auto* c = qobject_cast<const arq::FocusCommit*>(store.data()); c && c->lastRefusal())
                        m_toldSinceEndAsked << *c->lastRefusal();
                m_endAsked = false;
                m_waitingMove = nullptr;
                runEnd();
                return;
            }
            if (!m_waitingMove)
                return;
            const std::function<void()> move = std::exchange(m_waitingMove, nullptr);
            const QList<QPointer<QObject>> waited = std::exchange(m_storesWaitedFor, {});
            for (const QPointer<QObject>& store : waited) {
                // The store waited for was refused and told: the item stays.
                const auto* c = qobject_cast<const arq::FocusCommit*>(store.data());
                if (c && c->lastStoreRefused()) {
                    nameShownItemInSelector();
                    return;
                }
            }
            requestMove(move);
        });
    }
    // Queued: the request runs once the handler that asked has returned.
    if (m_endAsked && m_state == RequestState::Idle && !arq::StoreUnderWay::running())
        m_state = RequestState::Ending;
    m_waitingRequests->start(0);
}

void frmCollection::runEnd()
{
    m_state = RequestState::Ending;
    const QPointer<frmCollection> self(this);
    bool ended = false;
    {
        // The values still being typed are stored before anything is
        // taken down; they and the close's own saves (the start tab) share
        // one wait for other programs.
        arq::StoreValuesWait wait(session());
        ended = storeValuesOf(pendingHolders(), true, false, arq::exitRefusedNotice);
        if (ended && self) {
            m_unloaded = true;
            runUnload();
        }
    }
    if (!self)
        return;
    m_toldSinceEndAsked.clear();
    if (!ended) {
        // A value refused: the window stays shown with every value.
        m_state = RequestState::Idle;
        return;
    }
    close();
}

void frmCollection::closeEvent(QCloseEvent* e)
{
    if (!m_unloaded) {
        if (e->spontaneous()) {
            // The close box: the owner's end, run from the event loop. The
            // window stays until the values are stored; it then closes.
            // Asked while a utility waits, the end comes once the utility is
            // over, and the utility shows the window no more.
            e->ignore();
            if (frmUtilities::underWay())
                m_reopener.askEnd();
            requestEnd();
            return;
        }
        // The program's own close (after an end signal, a utility taking the
        // window down): the values are stored, each refusal told (in the
        // update log after an end signal), and the window unloads. The
        // close box meanwhile keeps the window shown and asks the utility
        // under way, if one is, to end the program once it is over.
        const arq::CloseBoxHeld closeBox(this, [this] {
            if (frmUtilities::underWay())
                m_reopener.askEnd();
        });
        arq::StoreValuesWait wait(session());
        if (!storeValuesOf(pendingHolders(), false, false, arq::exitRefusedNotice)) {
            e->ignore();
            return;
        }
        m_unloaded = true;
        runUnload();
    }
    tabDescription->stopWrites();
    e->accept();
}

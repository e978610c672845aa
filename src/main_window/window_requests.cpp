// The main window's requests: the moves off the item shown and the end,
// each run once by the session's runner of requests. A request that comes
// while another runs (an event of its wait for another program) is the
// same end, waits its turn, or (a move after the end) is not made; none
// hides the window.
#include "main_window/frmCollection.h"

#include "core/frmUtilities.h"

#include "main_window/description_page.h"
#include "main_window/store_values_wait.h"
#include "platform/end_signals.h"
#include "platform/pending_holder.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/widgets/owner_close.h"

#include <QCloseEvent>
#include <QPointer>

arq::RequestRunner& frmCollection::requests() const { return m_session.requests(); }

void frmCollection::requestMove(const std::function<void()>& move)
{
    if (m_unloaded)
        return;
    arq::RequestRunner& runner = requests();
    if (m_state == RequestState::Ending || m_endAsked) {
        // The end goes first: this move is not made.
        return;
    }
    // The last move asked takes the place of one still waiting its turn.
    runner.dropQueued(arq::RequestKind::Move);
    runner.runOrQueue(arq::RequestKind::Move, this, [this, move, mark = runner.toldMark()] { runMove(move, mark); });
}

void frmCollection::runMove(const std::function<void()>& move, qint64 toldMark)
{
    if (m_unloaded || m_state != RequestState::Idle || m_endAsked)
        return;
    // A value told as not saved since the move was asked (a field's own
    // store running then, or waiting its turn before it): the item stays
    // shown with it, and its box said why; the move would only refuse it
    // again.
    if (!requests().toldSince(toldMark).isEmpty())
        return;
    const QPointer<frmCollection> self(this);
    m_state = RequestState::Moving;
    move();
    if (self && m_state == RequestState::Moving)
        m_state = RequestState::Idle;
}

void frmCollection::requestEnd()
{
    if (m_unloaded || m_state == RequestState::Ending || m_endAsked)
        return;   // the same end
    m_endAsked = true;
    // The end goes first: a move still waiting its turn is not made.
    arq::RequestRunner& runner = requests();
    runner.dropQueued(arq::RequestKind::Move);
    // Queued: the end runs once the handler that asked has returned, after
    // the requests before it. A value told as not saved since it was asked
    // (by a field's own store running now, a move's box, a window's close)
    // stops it but is not named again in its box.
    runner.queue(arq::RequestKind::End, this, [this, mark = runner.toldMark()] {
        m_toldSinceEndAsked = requests().toldSince(mark);
        m_endAsked = false;
        if (m_unloaded)
            return;
        runEnd();
    });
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

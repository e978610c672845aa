#pragma once
// A window or page that shows values the owner may type answers for them
// here: whether it keeps any value typed and not stored yet (or refused by
// an earlier store), and a store of every such value on the record it was
// typed for, handing back what was refused, untold. Each holder joins the
// session's list as it is made (the constructor here takes the session)
// and leaves it when it is destroyed. The main window's close, the utilities and every move off a
// record (another item, another picture, another list) ask the holders of
// that list alone, under one wait and with one message
// (frmCollection::storeValuesOf); a window's own close or re-point reaches
// the same call through Session::storeBeforeLeaving. No roster is kept by
// hand and no window is searched for.
#include "platform/refused_value.h"

#include <QList>
#include <QPointer>

namespace arq {

class Session;

// Where a holder's values stand in the end's message (and the order the
// holders are asked in): the main window's pages with fields, the windows
// open beside it, then the Pictures and List Edits pages and the history
// windows. Holders of one place keep the order they joined in.
enum class HolderPlace { Description, Receipt, Disposition, Beside, Pictures, ListEdits, History };

class PendingHolder {
public:
    // Cheap: no database work. True when a store has something to store: a
    // value whose field shows other than the stored value (as the field
    // formats it), changed by the owner (typed, chosen or clicked) and not
    // stored yet, or refused by an earlier store; a field merely visited
    // is not pending.
    virtual bool hasPending() const = 0;
    // Stores every value pending on its own record; a value refused stays
    // shown and pending, and is handed back.
    [[nodiscard]] virtual PendingValues storePending() = 0;

    HolderPlace holderPlace() const { return m_place; }
    // The session whose list the holder joined (nullptr: gone).
    const Session* holderSession() const;

    PendingHolder(const PendingHolder&) = delete;
    PendingHolder& operator=(const PendingHolder&) = delete;

protected:
    // Joins the session's list of holders, at its place: before any field
    // of the holder is made, so that each finds its listed holder.
    PendingHolder(HolderPlace place, const Session& session);
    // Leaves the session's list.
    ~PendingHolder();

private:
    HolderPlace m_place;
    QPointer<QObject> m_session;   // the Session

};

// Whether any of the holders keeps a value pending (no database work).
inline bool anyPending(const QList<PendingHolder*>& holders)
{
    for (const PendingHolder* holder : holders)
        if (holder->hasPending())
            return true;
    return false;
}

} // namespace arq

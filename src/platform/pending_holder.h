#pragma once
// A window or page that shows values the owner may type answers for them
// here: whether it keeps any value typed and not stored yet (or refused by
// an earlier store), and a store of every such value on the record it was
// typed for, handing back what was refused, untold. The main window's
// close, the utilities and every move off a record (another item, another
// picture, another list, another item for a history window) ask through it
// alone, under one wait and with one message (frmCollection::storeValuesOf).
#include "platform/refused_value.h"

namespace arq {

class PendingHolder {
public:
    // Cheap: no database work. True when a store has something to store: a
    // value changed while its field held the focus (typed, chosen or
    // clicked) and not stored yet, or refused by an earlier store; a field
    // that merely holds the focus is not pending.
    virtual bool hasPending() const = 0;
    // Stores every value pending on its own record; a value refused stays
    // shown and pending, and is handed back.
    [[nodiscard]] virtual PendingValues storePending() = 0;

protected:
    PendingHolder() = default;
    PendingHolder(const PendingHolder&) = default;
    PendingHolder& operator=(const PendingHolder&) = default;
    ~PendingHolder() = default;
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

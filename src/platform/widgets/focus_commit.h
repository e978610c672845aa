#pragma once
// The store of a field the owner types into: run when the focus leaves the
// field for another control of the same window (not when a popup, a combo
// list, a calendar, a menu, a message box or another window takes it), at
// the field's own Enter or choice, and at the main window's close. The
// field's value is the window's own until stored: a field is pending while
// it shows other than its stored value as the field formats it (comparedBy:
// money, numbers, dates), however it came to: typed, pasted, dropped,
// undone, chosen from its list, with or without the focus, or kept after a
// store the collection refused. A window filling its fields shows their
// stored values, so nothing it fills is pending; a field showing its stored
// value is never pending, however the focus came and went, and leaving it
// stores nothing. A field without a comparison (a choice stored by key) is
// pending once changed while it holds the focus, or marked (setPending).
// A field that takes no typing (disabled in its window) is never pending.
// The next store (the field's next leaving, or the end) tries a pending
// value again. The main
// window's close asks every pending field of every open window, none that
// holds no change, through the PendingHolder the field found when it was
// made: the window or page it lies in (holder(); pendingUnder,
// storePendingUnder). Escape in a pending field shows the stored value
// again and takes the typed one back (takesBackWith). The field's own store
// (its leaving, Enter, a choice) is a request of the session's runner:
// asked while another request runs, it waits its turn. A store never
// re-enters itself: one asked while the field's store is running is not
// stored (StoreResult::underWay, naming the field and its item).
#include "platform/refused_value.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace arq {

class PendingHolder;
class RequestRunner;

// The line a window shows while a store of its field waits for another
// program's hold: "Saving Serial No.: waiting for another program to finish
// with the collection…".
QString storeWaitText(const QString& what);

class FocusCommit : public QObject {
    Q_OBJECT
public:
    // Watches the field and its child widgets; owned by the field. The
    // field finds its holder now: the nearest window or page around it
    // that is a PendingHolder.
    FocusCommit(QWidget* field, std::function<StoreResult()> commit);

    // The store of field (or of the field it belongs to), nullptr when none.
    static FocusCommit* of(QWidget* field);
    // The holder the field found when it was made (nullptr: none, a fault
    // the tests look for).
    PendingHolder* holder() const { return m_holder; }

    // Stores the field's value now and hands back what was refused; the
    // field stays pending while its value is refused.
    StoreResult store();
    // Stores it and tells a refusal: the field's own Enter, a choice from
    // its list, its focus loss. A request of the runner: at once when no
    // other runs, else once those before it have run.
    void storeAndTell();

    // Typed (or chosen) and not stored yet: the next store or the end
    // stores it even when the focus is no longer there (a field compared
    // by its stored value is pending while it shows another anyway).
    void setPending() { m_pending = true; }
    // The owner took the value back (Escape, the stored value again).
    void takeBack()
    {
        m_pending = false;
        m_lastRefusal.reset();
    }
    // Escape in the pending field runs restore (which shows the stored value
    // again) and takes the typed value back.
    void takesBackWith(std::function<void()> restore) { m_restore = std::move(restore); }
    // showsStored tells whether the field shows its stored value, compared
    // as the field formats it (no database work): the field is pending
    // exactly while it does not.
    void comparedBy(std::function<bool()> showsStored) { m_showsStored = std::move(showsStored); }
    // Names the field, its item and the value shown, for a store asked
    // while one of the field's runs (its cause is left empty); without it,
    // the label that names the field and its window's title do.
    void describedBy(std::function<RefusedValue()> describe) { m_describe = std::move(describe); }
    // Showing other than its stored value (compared), or changed by the
    // owner and not stored (not compared); never while it takes no typing.
    bool isPending() const;
    // The field's last store was refused (and nothing stored it since).
    bool lastStoreRefused() const { return m_lastRefusal.has_value(); }
    bool isCommitting() const { return m_committing; }
    QWidget* field() const { return m_field; }

    // Delivers the owner's keys and clicks held back while a store waited
    // for another program, before its refusal is told.
    static void deliverWaitingInput();

    // Whether a field under root (root included) is pending: typed, chosen
    // or refused, and not stored since. What a page's or window's
    // PendingHolder::hasPending answers; no store is run.
    static bool pendingUnder(const QWidget* root);
    // Stores every pending field under root, handing each refusal back
    // untold; a field that merely holds the focus is not stored.
    static PendingValues storePendingUnder(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void followChanges();
    bool ownsWidget(const QWidget* widget) const;
    bool holdsFocus() const;
    RefusedValue described() const;
    // The runner of the session the field's holder joined (nullptr: none).
    RequestRunner* runner() const;
    void runStoreAndTell();

    QPointer<QWidget> m_field;
    PendingHolder* m_holder = nullptr;
    std::function<StoreResult()> m_commit;
    std::function<void()> m_restore;
    std::function<bool()> m_showsStored;
    std::function<RefusedValue()> m_describe;
    bool m_committing = false;
    bool m_pending = false;
    std::optional<RefusedValue> m_lastRefusal;
};

} // namespace arq

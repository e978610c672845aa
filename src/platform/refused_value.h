#pragma once
// A value the owner typed that the collection refused. A store hands its
// result back to the code that asked for it, as a StoreResult, which the
// compiler does not let the asker drop: the field's own focus loss or Enter
// tells a refusal at once, in a box through the prompt seam; the closing
// of the main window asks every open window for the values it keeps and
// decides once (frmCollection::storeOpenValues). Once the system asked the
// program to end (an end signal: logout, shutdown, the terminal closed,
// Ctrl+C) no one may be there to answer a box and the end must go on at
// once: the refusal is written to the update log instead, naming the field
// or window, the item and the value, where the owner finds it afterwards.
#include "platform/db/db_error.h"
#include "platform/rule_notice.h"

#include <QList>
#include <QVariant>
#include <optional>

namespace arq {

struct RefusedValue {
    QString what;        // the field or window, as a message names it ("Serial No.", "Location in Field Trips")
    QString item;        // the item's caption; empty when the value is no item's
    QVariant typed;      // the value as typed; null: a change with no one value
    db::DbError cause;   // why the collection refused it
    bool rowRemoval = false;   // a row's removal refused, not a value typed

    // Refused because another program holds the collection: nothing is
    // wrong with the value, it may be stored once that program is done.
    bool heldByAnotherProgram() const { return cause.number == db::ErrInUse; }
    // Not stored for now, with nothing wrong with the value: held by
    // another program, or an earlier store of it still running.
    bool storableLater() const;
};

// What a store of a typed value came to: stored (or nothing to store), or
// refused with what was refused. Converts to true when the value was NOT
// stored, so that "if (StoreResult refused = store())" reads as it says.
class [[nodiscard]] StoreResult {
public:
    // Stored, or nothing to store.
    StoreResult() = default;
    StoreResult(std::nullopt_t) {}
    // Refused.
    StoreResult(RefusedValue refused) : m_refused(std::move(refused)) {}

    // A store of the value asked while an earlier store of it is still
    // running (its message on screen, say): the value is not stored yet.
    static StoreResult underWay(const QString& what, const QVariant& typed);

    bool stored() const { return !m_refused.has_value(); }
    explicit operator bool() const { return m_refused.has_value(); }
    const RefusedValue& operator*() const { return *m_refused; }
    const RefusedValue* operator->() const { return &*m_refused; }
    const std::optional<RefusedValue>& refusal() const { return m_refused; }

private:
    std::optional<RefusedValue> m_refused;
};

// The error of a store asked while an earlier store of the same value runs.
inline constexpr long long kErrStoreUnderWay = -1;

// The one message of a refused value, however it was typed: one title, the
// field or window and the item named (a long caption shortened in its
// middle), the cause, and that the value stays shown and pending and how to
// go on, in at most four short lines with a warning icon.
RuleNotice refusedValueNotice(const RefusedValue& refused);

// Why the value was not stored, in a few words (the collection's own words
// shortened in their middle to one line when long), as the notice and the
// update log say it; brief: as a list of values says it after a value
// ("held by another program.").
QString refusedValueCause(const RefusedValue& refused, bool brief = false);
// Whether that cause is said in the program's own words (a hold, a store
// under way, a full disk, a value too long), not the collection's.
bool refusedValueCauseIsOwn(const RefusedValue& refused);

// The text shortened to at most chars characters by "…" in its middle.
QString shortenedInMiddle(const QString& text, int chars);
// An item's caption as a message names it, at most chars characters: the
// bar code that ends it kept whole, the rest shortened in its middle.
QString shortenedCaption(const QString& caption, int chars = 36);

// Tells the refusal (if any) in a box (refusedValueNotice), or, after an
// end signal, writes refusedValueLogLine to the update log.
void tellRefusedValue(const StoreResult& result);
void tellRefusedValue(const RefusedValue& refused);

// Shows the notice, or, after an end signal, writes it on one line to the
// update log ("Arquebel closes: ..."): what went wrong with a value that was
// stored (its copy elsewhere failed), told without waiting for an answer.
void tellOrLogAtEnd(const RuleNotice& notice);

// The update log's line for a refused value at the end: the value as typed
// (a null value: "a change"), where it was typed (the field or window and
// the item), then why, on one line.
//   Arquebel closes: the value typed, "SN-7", was not stored (Serial No.,
//   item "Colt Python (Bar Code = 3)"). The collection is in use by ...
QString refusedValueLogLine(const RefusedValue& refused);

// Where a value was typed, as the end's message lists it: "Serial No.
// (item "Colt Python (Bar Code = 3)")", "the change in Field Trips (item
// ...)"; a long caption shortened in its middle.
QString refusedValuePlace(const RefusedValue& refused);

// The values the open windows keep as the main window closes (or a utility
// is about to close it): each store's refusal, in the order they were asked.
class PendingValues {
public:
    void add(const StoreResult& result)
    {
        if (result)
            m_refused.append(*result);
    }
    const QList<RefusedValue>& refused() const { return m_refused; }

    // When the end may stop for them, hands every refusal back untold,
    // whatever refused it (another program's hold, a value its column cannot
    // hold, a full disk), for the end to stop and name them all in one
    // message; else tells each (tellRefusedValue: after an end signal, the
    // update log) and hands back none.
    QList<RefusedValue> settle(bool endMayStop) const;

private:
    QList<RefusedValue> m_refused;
};

} // namespace arq

#pragma once
// A value the owner typed that the collection refused. A store hands its
// refusal back to the code that asked for it: the field's own focus loss
// or Enter tells it at once, in a box through the prompt seam; the closing
// of the main window collects the refusals of every open window and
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
    QString what;        // the field or window, as a message names it ("Serial No.", "The change in Field Trips")
    QString item;        // the item's caption; empty when the value is no item's
    QVariant typed;      // the value as typed; null: a change with no one value
    db::DbError cause;   // why the collection refused it
    RuleNotice notice;   // what the field tells when it is told in place

    // Refused because another program holds the collection: nothing is
    // wrong with the value, it may be stored once that program is done.
    bool heldByAnotherProgram() const { return cause.number == db::ErrInUse; }
};

// A store's result: nothing when it stored the value (or had nothing to
// store), else what was refused.
using StoreResult = std::optional<RefusedValue>;

// Tells the refusal (if any) in a box, or, after an end signal, writes
// refusedValueLogLine to the update log.
void tellRefusedValue(const StoreResult& refused);

// Shows the notice, or, after an end signal, writes it on one line to the
// update log ("Arquebel closes: ..."): what went wrong with a value that was
// stored (its copy elsewhere failed), told without waiting for an answer.
void tellOrLogAtEnd(const RuleNotice& notice);

// The update log's line for a refused value at the end: the value as typed
// (a null value: "a change"), where it was typed (the field or window and
// the item), then the notice's text on one line.
//   Arquebel closes: the value typed, "SN-7", was not stored (Serial No.,
//   item "Colt Python (Bar Code = 3)"). Serial No. was not saved. The ...
QString refusedValueLogLine(const RefusedValue& refused);

// The values still being typed in the open windows as the main window
// closes: each store's refusal, in the order they were asked.
class PendingValues {
public:
    void add(StoreResult result)
    {
        if (result)
            m_refused.append(std::move(*result));
    }
    const QList<RefusedValue>& refused() const { return m_refused; }

    // Tells every refusal (tellRefusedValue), except, when the end may stop
    // for them, those another program's hold caused: the first of these is
    // returned, for the end to stop and tell once, the others left untold.
    std::optional<RefusedValue> settle(bool endMayStop) const;

private:
    QList<RefusedValue> m_refused;
};

} // namespace arq

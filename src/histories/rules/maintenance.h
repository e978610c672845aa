#pragma once
// The two values a maintenance entry (an operationHistory row) derives: the
// date the operation is next due (its date plus the operation's interval in
// days) and the rounds the item fired since that date. Dates are handled as
// date values, never as text in a locale's order; counts are 64-bit.
#include "platform/db/read_result.h"

#include <QDate>
#include <QVariant>
#include <optional>

namespace arq::db {
class Connection;
}

namespace arq {

// A stored date or date-and-time value (a date, or ISO text) as a date;
// nullopt for Null and for anything that is not a date.
std::optional<QDate> storedDate(const QVariant& value);

// operationDate plus intervalInDays days; nullopt when the interval is Null
// or not a whole number (the due date is then left as it is).
std::optional<QDate> dueDate(const QDate& operationDate, const QVariant& intervalInDays);

// The rounds the item fired on field trips dated on or after since: the sum
// of RoundsFired over the item's own ammunition and load usage rows, each
// row once (a Null count adds nothing).
db::ReadResult<qint64> roundsFiredSince(db::Connection& conn, const QDate& since, qint64 itemID);

// Recomputes one entry: its due date (when the operation has an interval and
// the entry a date) and, with withRounds, its rounds since its date. Only
// values that differ from the stored ones are written. *changed tells
// whether anything was written. False with error when a read or write failed.
bool updateOperationDue(db::Connection& conn, qint64 opHistoryID, bool withRounds, db::DbError& error,
                        bool* changed = nullptr);

// The same for every entry of the item; stops at the first failure.
bool updateItemMaintenance(db::Connection& conn, qint64 itemID, bool withRounds, db::DbError& error,
                           bool* changed = nullptr);

} // namespace arq

/*
 * Recomputes the two derived columns of operationHistory rows and writes back only what differs.
 * updateItemMaintenance collects the item's keys and hands them one by one to updateOperationDue,
 * which reads an entry, turns its stored dates into QDate with storedDate and gets the new values
 * from dueDate and roundsFiredSince. A failed read or write travels up as false with the cause
 * filled in, while an entry that is gone or has no date counts as success. No transaction is
 * opened here, so entries written before a failure are not taken back by this code.
 */
#include "histories/rules/maintenance.h"

#include "platform/db/connection.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace arq {

std::optional<QDate> storedDate(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional<QDate>(value.toDate()) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional<QDate>(value.toDateTime().date()) : std::nullopt;
    // Ten characters hold the date part of ISO text, so "2024-03-05T14:30:00" gives 2024-03-05 and
    // the time is dropped.
    const QString text = value.toString().trimmed();
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QDate> dueDate(const QDate& operationDate, const QVariant& intervalInDays)
{
    if (!operationDate.isValid() || !intervalInDays.isValid() || intervalInDays.isNull())
        return std::nullopt;
    bool ok = false;
    // Going through text accepts an interval stored as an integer, a real or a string; empty text
    // fails the conversion and gives nullopt. A fraction is rounded below: "30.4" adds 30 days.
    const double days = intervalInDays.toString().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return operationDate.addDays(qint64(std::llround(days)));
}

namespace {

bool fail(db::DbError* error, const db::DbError& e)
{
    if (error)
        *error = e;
    return false;
}

db::DbError queryError(const QSqlQuery& q) { return db::Connection::fromSqlError(q.lastError()); }

} // namespace

db::ReadResult<qint64> roundsFiredSince(db::Connection& conn, const QDate& since, qint64 itemID)
{
    qint64 total = 0;
    // The table names are fixed here, so they may go into the SQL text; the values are bound.
    // date() on both sides drops the time, so a trip at 08:00 on the day of since counts. The
    // inner join leaves out usage rows without a field trip.
    for (const char* table : {"ammoHistory", "loadHistory"}) {
        QSqlQuery q(conn.database());
        q.prepare(QStringLiteral("SELECT SUM(u.RoundsFired) FROM %1 u INNER JOIN fieldTrip t "
                                 "ON u.fieldTripID = t.fieldTripID "
                                 "WHERE u.itemID = ? AND date(t.FieldTripDate) >= date(?)")
                      .arg(QLatin1String(table)));
        q.addBindValue(itemID);
        q.addBindValue(since.toString(Qt::ISODate));
        // SUM without GROUP BY yields one row even when nothing matches, so a missing row is
        // treated as a failure. Its Null sum then adds 0 to the total.
        if (!q.exec() || !q.next())
            return db::ReadFailed{queryError(q)};
        total += q.value(0).toLongLong();
    }
    return total;
}

bool updateOperationDue(db::Connection& conn, qint64 opHistoryID, bool withRounds, db::DbError& cause,
                        bool* changed)
{
    db::DbError* const error = &cause;
    if (changed)
        *changed = false;
    QSqlQuery q(conn.database());
    // The left join keeps an entry whose operation no longer exists: its interval reads as Null,
    // the due date stays and the rounds can still be updated.
    q.prepare(QStringLiteral("SELECT h.OperationDate, h.OperationDueDate, h.RoundsFiredSinceMaint, h.itemID, "
                             "o.IntervalInDays FROM operationHistory h LEFT JOIN operation o "
                             "ON o.operationID = h.operationID WHERE h.opHistoryID = ?"));
    q.addBindValue(opHistoryID);
    if (!q.exec())
        return fail(error, queryError(q));
    if (!q.next()) {
        if (q.lastError().isValid())
            return fail(error, queryError(q));   // a failed read is no entry gone
        return true;   // the entry is gone: nothing to compute
    }
    const std::optional<QDate> opDate = storedDate(q.value(0));
    const std::optional<QDate> storedDue = storedDate(q.value(1));
    const QVariant storedRounds = q.value(2);
    const qint64 itemID = q.value(3).toLongLong();
    const QVariant interval = q.value(4);
    // The values are copied out above, so the read can end before the same row is updated.
    q.finish();
    if (!opDate)
        return true;

    // Both sides are plain dates, so a stored time of day causes no write, while a Null due date
    // differs from a computed one and is filled. 2024-01-31 with an interval of 30 gives
    // 2024-03-01.
    if (const auto due = dueDate(*opDate, interval); due && due != storedDue) {
        if (!conn.execute(QStringLiteral("UPDATE operationHistory SET OperationDueDate = ? WHERE opHistoryID = ?"),
                          {QDateTime(*due, QTime(0, 0)), opHistoryID}))
            return fail(error, conn.lastError());
        if (changed)
            *changed = true;
    }
    if (withRounds) {
        const db::ReadResult<qint64> rounds = roundsFiredSince(conn, *opDate, itemID);
        if (rounds.failed())
            return fail(error, rounds.error());
        // Null is tested apart because toLongLong would make it 0, and a count of 0 would then
        // never be stored.
        if (storedRounds.isNull() || storedRounds.toLongLong() != rounds.value()) {
            if (!conn.execute(
                    QStringLiteral("UPDATE operationHistory SET RoundsFiredSinceMaint = ? WHERE opHistoryID = ?"),
                    {rounds.value(), opHistoryID}))
                return fail(error, conn.lastError());
            if (changed)
                *changed = true;
        }
    }
    return true;
}

bool updateItemMaintenance(db::Connection& conn, qint64 itemID, bool withRounds, db::DbError& cause,
                           bool* changed)
{
    db::DbError* const error = &cause;
    if (changed)
        *changed = false;
    // All keys are read before the first update, and the inner block closes the query, so no read
    // of operationHistory is open while its rows change.
    QList<qint64> keys;
    {
        QSqlQuery q(conn.database());
        q.prepare(QStringLiteral("SELECT opHistoryID FROM operationHistory WHERE itemID = ? ORDER BY opHistoryID"));
        q.addBindValue(itemID);
        if (!q.exec())
            return fail(error, queryError(q));
        while (q.next())
            keys << q.value(0).toLongLong();
    }
    for (qint64 key : keys) {
        // updateOperationDue clears its flag at each call; with changed passed straight on, a
        // later entry without changes would wipe out an earlier true.
        bool one = false;
        if (!updateOperationDue(conn, key, withRounds, cause, &one))
            return false;
        if (one && changed)
            *changed = true;
    }
    return true;
}

} // namespace arq

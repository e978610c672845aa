/*
 * Supplies the data rules behind the editable lists: the values a new row starts with, the
 * references to a catalogue row and their fate when it is deleted, an item's data sheet, and its
 * accessory links. catalogueByKey is the shared table of references; its result feeds the count,
 * the question built from that count, and then the deletion. The two functions that delete across
 * several statements run in a transaction of their own, so they should not be called inside one
 * that is already open. Failures come back through the error pointer or a failed ReadResult.
 */
#include "histories/rules/item_lists.h"

#include "platform/db/connection.h"

#include <QDateTime>

namespace arq {

namespace {

void setError(db::Connection& conn, db::DbError* error)
{
    if (error)
        *error = conn.lastError();
}

// The name goes in as it stands, with no doubling of quotes inside it, so pass fixed table and
// column names like those in catalogueByKey.
QString quoted(const QString& name) { return u'"' + name + u'"'; }

} // namespace

// The closing number of each result is the position, counted from zero, of the prefilled column in
// the matching SQL text: 2 for Gunsmith after gsHistoryID and itemID, 1 where the column comes
// right after the key.
std::optional<NewRowDefaults> newRowDefaults(const QString& gridType, qint64 itemID, const QDateTime& now)
{
    if (gridType == QLatin1String("Gunsmithing"))
        return NewRowDefaults{QStringLiteral("gunsmithHistory"),
                              QStringLiteral("gsHistoryID"),
                              {{QStringLiteral("itemID"), itemID}, {QStringLiteral("Gunsmith"), QString()}},
                              2};
    if (gridType == QLatin1String("WishList"))
        return NewRowDefaults{QStringLiteral("WishList"), QStringLiteral("seqKey"),
                              {{QStringLiteral("Manufacturer"), QString()}}, 1};
    if (gridType == QLatin1String("AllFieldTrips")) {
        // Rebuilt from whole seconds to drop the milliseconds: 14:05:09.347 becomes 14:05:09.
        const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        return NewRowDefaults{QStringLiteral("fieldTrip"), QStringLiteral("fieldTripID"),
                              {{QStringLiteral("FieldTripDate"), at}}, 1};
    }
    // The catalogues start a row with an empty name.
    const std::pair<const char*, const char*> named[] = {{"AllMaintenance", "operationID"},
                                                         {"AllLoads", "loadID"},
                                                         {"AllAmmo", "ammoID"},
                                                         {"DataSheet", "dataSheetID"}};
    for (const auto& [kind, key] : named) {
        if (gridType == QLatin1String(kind)) {
            // The result is used without a test because catalogueByKey knows all four keys in the
            // array above. A pair added there needs an entry in catalogueByKey first, or this
            // reads an empty optional.
            const auto cat = catalogueByKey(QString::fromLatin1(key));
            return NewRowDefaults{cat->table, cat->key, {{QStringLiteral("Name"), QString()}}, 1};
        }
    }
    return std::nullopt;
}

// The last flag of each entry settles what deletion does to the referencing rows: false deletes
// them, true keeps them and clears their reference. Only data sheets use true, since an item's
// sheet holds its own text.
std::optional<CatalogueTable> catalogueByKey(const QString& keyColumn)
{
    using R = CatalogueTable::Reference;
    // Takes the part after the last dot, so "fieldTrip.fieldTripID" and "fieldTripID" find the
    // same entry. A name without a dot is used whole.
    const QString k = keyColumn.section(u'.', -1);
    if (k.compare(QLatin1String("fieldTripID"), Qt::CaseInsensitive) == 0)
        return CatalogueTable{QStringLiteral("fieldTrip"),
                              QStringLiteral("fieldTripID"),
                              QStringLiteral("field trip"),
                              {R{QStringLiteral("fieldItem"), QStringLiteral("fieldTripID")},
                               R{QStringLiteral("loadHistory"), QStringLiteral("fieldTripID")},
                               R{QStringLiteral("ammoHistory"), QStringLiteral("fieldTripID")}},
                              false};
    if (k.compare(QLatin1String("operationID"), Qt::CaseInsensitive) == 0)
        return CatalogueTable{QStringLiteral("operation"), QStringLiteral("operationID"),
                              QStringLiteral("maintenance operation"),
                              {R{QStringLiteral("operationHistory"), QStringLiteral("operationID")}}, false};
    if (k.compare(QLatin1String("loadID"), Qt::CaseInsensitive) == 0)
        return CatalogueTable{QStringLiteral("load"), QStringLiteral("loadID"), QStringLiteral("load"),
                              {R{QStringLiteral("loadHistory"), QStringLiteral("loadID")}}, false};
    if (k.compare(QLatin1String("ammoID"), Qt::CaseInsensitive) == 0)
        return CatalogueTable{QStringLiteral("ammunition"), QStringLiteral("ammoID"), QStringLiteral("ammunition"),
                              {R{QStringLiteral("ammoHistory"), QStringLiteral("ammoID")}}, false};
    if (k.compare(QLatin1String("dataSheetID"), Qt::CaseInsensitive) == 0)
        return CatalogueTable{QStringLiteral("dataSheet"), QStringLiteral("dataSheetID"),
                              QStringLiteral("data sheet template"),
                              {R{QStringLiteral("dataSheetItem"), QStringLiteral("dataSheetID")}}, true};
    return std::nullopt;
}

// A trip with 2 fieldItem rows, 3 load rows and 1 ammunition row gives 6. One failed count fails
// the whole call, so a total that is too low is not passed off as the answer.
db::ReadResult<qint64> countCatalogueReferences(db::Connection& conn, const CatalogueTable& cat, qint64 key)
{
    qint64 total = 0;
    for (const auto& ref : cat.references) {
        const db::ReadResult<QVariant> n = conn.scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(quoted(ref.table), quoted(ref.column)), {key});
        if (n.failed())
            return db::ReadFailed{n.error()};
        total += n.value().toLongLong();
    }
    return total;
}

QString deleteReferencedQuestion(const CatalogueTable& cat, qint64 count)
{
    // The number is filled in first, then both places marked %2 take the noun: "2 item data
    // sheet(s) were copied from this data sheet template".
    if (cat.referencesKeepTheirRows)
        return QStringLiteral("%1 item data sheet(s) were copied from this %2. They keep their text. "
                              "Delete the %2?")
            .arg(count)
            .arg(cat.noun);
    return QStringLiteral("%1 history row(s) of items refer to this %2. Deleting the %2 also deletes those rows. "
                          "Delete it?")
        .arg(count)
        .arg(cat.noun);
}

// Does not ask or count by itself; the caller is expected to have settled that. Either the
// references and the row all go, or the rollback leaves everything as it was.
bool deleteCatalogueRow(db::Connection& conn, const CatalogueTable& cat, qint64 key, db::DbError* error)
{
    if (!conn.beginTransaction()) {
        setError(conn, error);
        return false;
    }
    bool ok = true;
    // References are dealt with before the row they point to, and the first failure ends the loop
    // so that no later statement runs.
    for (const auto& ref : cat.references) {
        const QString sql = cat.referencesKeepTheirRows
            ? QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ?").arg(quoted(ref.table), quoted(ref.column))
            : QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(ref.table), quoted(ref.column));
        if (!conn.execute(sql, {key})) {
            ok = false;
            break;
        }
    }
    ok = ok && conn.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(cat.table), quoted(cat.key)),
                            {key});
    if (!ok) {
        // The error is taken before the rollback, so that it is the one from the failed statement.
        setError(conn, error);
        conn.rollback();
        return false;
    }
    if (!conn.commit()) {
        setError(conn, error);
        conn.rollback();
        return false;
    }
    return true;
}

db::ReadResult<ItemDataSheet> readItemDataSheet(db::Connection& conn, qint64 itemID)
{
    // If an item has several sheets, the one with the lowest key is used, so repeated reads settle
    // on the same row. The later reads go by that key and not by the item.
    const db::ReadResult<QVariant> idRead = conn.scalar(
        QStringLiteral("SELECT dataSheetItemID FROM dataSheetItem WHERE itemID = ? ORDER BY dataSheetItemID LIMIT 1"),
        {itemID});
    if (idRead.failed())
        return db::ReadFailed{idRead.error()};
    const QVariant id = idRead.value();
    if (id.isNull() || !id.isValid())
        return db::noneFound;
    ItemDataSheet sheet;
    sheet.dataSheetItemID = id.toLongLong();
    // A read that fails is told as such, never shown as an empty sheet.
    const db::ReadResult<QVariant> templateRead =
        conn.scalar(QStringLiteral("SELECT dataSheetID FROM dataSheetItem WHERE dataSheetItemID = ?"), {id});
    if (templateRead.failed())
        return db::ReadFailed{templateRead.error()};
    // May be null: deleting a template clears this column in the sheets copied from it.
    sheet.dataSheetID = templateRead.value();
    const db::ReadResult<QVariant> textRead =
        conn.scalar(QStringLiteral("SELECT DataSheet FROM dataSheetItem WHERE dataSheetItemID = ?"), {id});
    if (textRead.failed())
        return db::ReadFailed{textRead.error()};
    sheet.text = textRead.value().toString();
    return sheet;
}

bool saveItemDataSheet(db::Connection& conn, qint64 itemID, const QVariant& dataSheetID, const QString& text,
                       db::DbError* error)
{
    // A failed read must stop here. Treated as "no sheet yet", it would lead to a second row for
    // an item that already has one.
    const db::ReadResult<ItemDataSheet> existing = readItemDataSheet(conn, itemID);
    if (existing.failed()) {
        if (error)
            *error = existing.error();
        return false;
    }
    // An invalid or null key becomes an empty QVariant, which is bound as NULL, so a sheet can be
    // saved without a template.
    const QVariant templateKey = dataSheetID.isValid() && !dataSheetID.isNull() ? dataSheetID : QVariant();
    const bool ok = existing.found()
        ? conn.execute(QStringLiteral("UPDATE dataSheetItem SET dataSheetID = ?, itemID = ?, DataSheet = ? "
                                      "WHERE dataSheetItemID = ?"),
                       {templateKey, itemID, text, existing.value().dataSheetItemID})
        : conn.execute(QStringLiteral("INSERT INTO dataSheetItem (dataSheetID, itemID, DataSheet) VALUES (?, ?, ?)"),
                       {templateKey, itemID, text});
    if (!ok)
        setError(conn, error);
    return ok;
}

std::optional<qint64> addAccessoryLink(db::Connection& conn, qint64 itemID, qint64 accessoryItemID,
                                       db::DbError* error)
{
    // The owner goes into seqKey1 and the accessory into seqKey2, as accessoriesSql reads them.
    // Swapped, the link would be listed under the accessory.
    if (!conn.execute(QStringLiteral("INSERT INTO Accesories (seqKey1, seqKey2) VALUES (?, ?)"),
                      {itemID, accessoryItemID})) {
        setError(conn, error);
        return std::nullopt;
    }
    return conn.lastInsertId();
}

bool removeAccessoryLink(db::Connection& conn, qint64 itemID, qint64 accessoryID, db::DbError* error)
{
    if (!conn.beginTransaction()) {
        setError(conn, error);
        return false;
    }
    // The owner is part of the condition, so a link key that belongs to another firearm removes
    // nothing.
    bool ok = conn.execute(QStringLiteral("DELETE FROM Accesories WHERE accessoryID = ? AND seqKey1 = ?"),
                           {accessoryID, itemID});
    // Only when that link was there: the item's links to accessory items
    // that no longer exist go with it, since no list shows them.
    const db::ReadResult<QVariant> changed = ok ? conn.scalar(QStringLiteral("SELECT changes()")) : QVariant();
    ok = ok && !changed.failed();
    const bool removed = ok && changed.value().toLongLong() > 0;
    if (removed)
        ok = conn.execute(QStringLiteral("DELETE FROM Accesories WHERE seqKey1 = ? AND seqKey2 NOT IN "
                                         "(SELECT seqKey FROM Firearm)"),
                          {itemID});
    // A link that was not found is no failure: the empty transaction is committed and the result
    // is true. False means that a statement or the commit failed, and then the rollback also
    // restores the first link.
    if (!ok || !conn.commit()) {
        setError(conn, error);
        conn.rollback();
        return false;
    }
    return true;
}

} // namespace arq

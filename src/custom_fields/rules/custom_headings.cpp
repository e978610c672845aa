/*
 * Reads, checks and stores the headings of a record kind. A store reads the table afresh, tests
 * the new text against those headings, writes the row in a transaction and then requeries the
 * shared recordset. Item headings take another path: the whole job goes to the renamer the caller
 * supplies. Reading and writing both treat the lowest rowid of a column key as its row, and the
 * two must stay in agreement.
 */
#include "custom_fields/rules/custom_headings.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/update_log.h"


namespace arq {

bool validColumnName(const QString& heading)
{
    for (const QChar c : heading) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        switch (c.unicode()) {
        case '!': case '`': case '[': case ']': case '.': case '"': case '\'':
            return false;
        default: break;
        }
    }
    return true;
}

QString headingRefusal(const QString& heading, int index, const AuxHeadings& current)
{
    // Trimming serves this test only: a heading with outer spaces is stored with them, and they
    // count towards the length.
    if (heading.trimmed().isEmpty())
        return QStringLiteral("Please enter a heading.  A custom field heading can not be empty.");
    if (heading.size() > kMaxHeadingLength)
        return QStringLiteral("A custom field heading can be at most %1 characters long.").arg(kMaxHeadingLength);
    if (!validColumnName(heading))
        return QStringLiteral("Invalid character entered.  Please do not use any of the following characters in "
                              "Custom Column Names: null ` ! [ ] . \" '");
    if (heading.compare(QStringLiteral("seqKey"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("seqKey is the name of the key column and can not be a custom field heading.");
    for (int i = 0; i < kCustomFieldCount; ++i) {
        // Skipping the column's own entry lets a heading be stored again or changed in letter case
        // alone. For index 2, "Colour" is refused when current[0] is "colour", and the message
        // names custom field 1.
        if (i != index && current[i] && current[i]->compare(heading, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The heading %1 is already used by custom field %2.  Please choose another heading.")
                .arg(heading)
                .arg(i + 1);
    }
    return {};
}

AuxHeadings classCHeadings::loadAuxHeadings(db::Recordset& rs)
{
    AuxHeadings headings;
    const qint64 rows = rs.recordCount();
    const int keyField = rs.fieldIndex(QStringLiteral("columnKey"));
    const int headingField = rs.fieldIndex(QStringLiteral("columnHeading"));
    if (rows <= 0 || keyField < 0 || headingField < 0)
        return headings;
    // The first row of a column key holds its heading.
    for (qint64 row = 0; row < rows; ++row) {
        const int index = customColumnIndex(rs.valueAt(row, keyField).toString());
        // Keys that name no custom column give -1 and are passed over. A Null heading still fills
        // its entry with an empty text, so a later row of the same key does not replace it.
        if (index >= 0 && !headings[index])
            headings[index] = rs.valueAt(row, headingField).toString();
    }
    return headings;
}

bool classCHeadings::readHeadings(db::Connection& conn, CustomFieldKind kind, AuxHeadings* headings,
                                  db::DbError* error)
{
    db::Recordset rs;
    const db::ReadDone read = rs.open(conn, QStringLiteral("SELECT columnKey, columnHeading FROM %1 ORDER BY rowid")
                                                .arg(db::quoteIdent(auxHeadingTable(kind))));
    if (read.failed()) {
        *error = read.error();
        return false;
    }
    *headings = loadAuxHeadings(rs);
    return true;
}

bool classCHeadings::writeHeadingRow(db::Connection& conn, CustomFieldKind kind, const QString& columnKey,
                                     const QString& value, db::DbError* error)
{
    const QString table = db::quoteIdent(auxHeadingTable(kind));
    bool ok = conn.execute(QStringLiteral("UPDATE %1 SET columnHeading = ? WHERE rowid = "
                                          "(SELECT min(rowid) FROM %1 WHERE columnKey = ?)")
                               .arg(table),
                           {value, columnKey});
    // changes() reports on the connection's latest write, so no other write may come between the
    // UPDATE and this query. It counts a matched row even when the text is the same, so 0 means
    // the key has no row yet.
    const db::ReadResult<QVariant> changed = ok ? conn.scalar(QStringLiteral("SELECT changes()")) : QVariant();
    ok = ok && !changed.failed();
    if (ok && changed.value().toLongLong() == 0)
        ok = conn.execute(QStringLiteral("INSERT INTO %1 (columnKey, columnHeading) VALUES (?, ?)").arg(table),
                          {columnKey, value});
    if (!ok && error)
        *error = conn.lastError();
    return ok;
}

void classCHeadings::requeryHeadings(AuxRecordsets* recordsets, CustomFieldKind kind)
{
    if (!recordsets)
        return;
    std::unique_ptr<db::Recordset>& rs = auxHeadingRecordset(*recordsets, kind);
    // A re-read that fails leaves the recordset closed with its cause, which
    // the next requery reads again; the log keeps it.
    if (rs && rs->isOpen())
        if (const db::ReadDone read = rs->requery(); read.failed())
            writeUpdateLog(errorLine(QStringLiteral("requeryHeadings"), read.error().number, read.error().description));
}

bool classCHeadings::auxUpdateHeadings(AuxRecordsets* recordsets, db::Connection& conn, CustomFieldKind kind, const QString& columnKey,
                                       const QString& value, QString* message,
                                       const StatisticsRenamer& renameStatistics, db::DbError* cause)
{
    const int index = customColumnIndex(columnKey);
    // The renamer numbers headings from 1: "Column3" has index 2 and goes out as 3. This branch
    // returns before the checks and the requery below, so neither runs for it here. Other kinds
    // never call the renamer and may pass an empty function.
    if (kind == CustomFieldKind::Firearm && index >= 0)
        return renameStatistics(index + 1, value, message, cause);

    // The headings stored now: one that cannot be read refuses the change,
    // never taken for no headings.
    db::DbError error;
    AuxHeadings headings;
    if (!readHeadings(conn, kind, &headings, &error)) {
        if (cause)
            *cause = error;
        if (message)
            *message = db::writeFailureText(QStringLiteral("The heading could not be stored."), error,
                                            kHeadingsKept);
        return false;
    }
    // A refused text leaves *cause untouched, which is how a caller tells it from a failed read or
    // write.
    const QString refusal = headingRefusal(value, index, headings);
    if (!refusal.isEmpty()) {
        if (message)
            *message = refusal;
        return false;
    }
    bool stored = false;
    {
        // The row is written only once the transaction has begun, and committed only when the
        // write succeeded. The block ends the transaction object before the log and the requery
        // run.
        db::Transaction tx(conn);
        stored = tx.ok() && writeHeadingRow(conn, kind, columnKey, value, &error) && tx.commit();
        // writeHeadingRow fills error for its own failures; when beginning or committing failed it
        // is still empty, and the connection's last error is taken.
        if (!stored && !error.isError())
            error = conn.lastError();
    }
    if (!stored) {
        writeUpdateLog(errorLine(QStringLiteral("auxUpdateHeadings"), error.number, error.description));
        if (cause)
            *cause = error;
        if (message)
            *message = db::writeFailureText(QStringLiteral("The heading could not be stored."), error,
                                            kHeadingsKept);
        requeryHeadings(recordsets, kind);
        return false;
    }
    requeryHeadings(recordsets, kind);
    return true;
}

} // namespace arq

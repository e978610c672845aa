/*
 * Turns the values a user has entered in a recordset row into SQLite statements, then brings the
 * in-memory snapshot into line with the tables. Editing and adding share one path: the pending
 * values are checked, put in storage form and grouped by base table, and one statement per table
 * runs inside a single transaction. The snapshot changes only after the commit, so a refused write
 * leaves it as it was. Failures on this path return false with the reason in err.
 */
#include "platform/db/recordset_impl.h"
#include "platform/db/value_compare.h"
#include <QSqlQuery>
#include <algorithm>

namespace arq::db {

using namespace detail;

// ---------------------------------------------------------------- writing

bool Recordset::Impl::validate(int f, const QVariant& v, QVariant* storage)
{
    const FieldInfo& fi = fields[f];
    const QString col = fi.baseTable.isEmpty() ? fi.name : fi.baseTable + u'.' + fi.baseColumn;
    // Conversion comes first because the rules below test the storage form, not what was typed.
    // Text such as "abc" for a Long field stops here.
    if (!toStorageChecked(fi.type, v, storage)) {
        err = {ErrTypeMismatch, QStringLiteral("The value you entered isn't valid for the field '%1'.").arg(col)};
        return false;
    }
    const SchemaRegistry* reg = conn->registry();
    const ColumnDef* def = reg ? reg->column(fi.baseTable, fi.baseColumn) : nullptr;
    if (!def)
        return true;   // SQLite's own checks still apply
    // A Null AutoNumber is let through, since on insert SQLite itself numbers an INTEGER PRIMARY
    // KEY.
    if (def->required && isNullValue(*storage) && def->type != FieldType::AutoNumber) {
        // Worded the way SQLite reports a NOT NULL failure, so fromSqlite receives the form it
        // would get from the engine.
        err = Connection::fromSqlite(SQLITE_CONSTRAINT, QStringLiteral("NOT NULL constraint failed: ") + col);
        return false;
    }
    // A size of 0 means no limit. With size 10, ten characters pass and eleven are refused.
    if (def->type == FieldType::Text && def->size > 0 && !isNullValue(*storage)
        && storage->toString().size() > def->size) {
        err = Connection::fromSqlite(SQLITE_CONSTRAINT, QStringLiteral("CHECK constraint failed: len_") + col);
        return false;
    }
    if ((def->type == FieldType::Text || def->type == FieldType::Memo) && !def->allowZeroLength
        && !isNullValue(*storage) && storage->toString().isEmpty()) {
        err = Connection::fromSqlite(SQLITE_CONSTRAINT, QStringLiteral("CHECK constraint failed: nz_") + col);
        return false;
    }
    return true;
}

// Builds the condition that finds one base row and appends its values to binds. The placeholders
// are positional, so the caller must already have bound whatever stands before the WHERE.
QString Recordset::Impl::keyWhere(int ref, qint64 raw, QVariantList* binds) const
{
    const TableRef& r = refs[ref];
    // A rowid carried in the snapshot identifies the row alone; the key columns are used only
    // without one.
    if (r.rowidCol >= 0) {
        binds->append(cell(raw, r.rowidCol));
        return QStringLiteral("rowid = ?");
    }
    QStringList parts;
    for (int i = 0; i < r.keyFields.size(); ++i) {
        parts << quoteIdent(r.keyColumns[i]) + QStringLiteral(" = ?");
        binds->append(cell(raw, r.keyFields[i]));
    }
    return parts.join(QStringLiteral(" AND "));
}

// Groups the pending values by base table, validated and in storage form.
bool Recordset::Impl::collectPending(QMap<int, QVector<QPair<int, QVariant>>>* byRef)
{
    Impl& d = *this;
    for (auto it = d.pending.cbegin(); it != d.pending.cend(); ++it) {
        const int f = it.key();
        const int ref = d.fieldRef[f];
        // A negative ref marks a field that belongs to no base table, so there is no row to write
        // it to.
        if (ref < 0 || !d.refs[ref].writable()) {
            d.err = {ErrNoBaseTable, QStringLiteral("Field '%1' cannot be updated; it has no base table row.")
                                         .arg(d.fields[f].name)};
            return false;
        }
        QVariant storage;
        if (!d.validate(f, it.value(), &storage))
            return false;
        // Two fields may show the same column, and the statement must name it once. If fields 2
        // and 5 both show Price, the entry for the one visited later replaces the earlier one.
        auto& list = (*byRef)[ref];
        bool replaced = false;
        for (auto& p : list)
            if (d.fields[p.first].baseColumn.compare(d.fields[f].baseColumn, Qt::CaseInsensitive) == 0) {
                p = {f, storage};
                replaced = true;
            }
        if (!replaced)
            list.append({f, storage});
    }
    return true;
}

// Runs one UPDATE per base table for the current row, all or none. An early return leaves the
// transaction uncommitted.
bool Recordset::Impl::writeEdit()
{
    readAt.reset();   // the rows are about to differ from the ones read
    const qint64 raw = curRaw();
    QMap<int, QVector<QPair<int, QVariant>>> byRef;
    if (!collectPending(&byRef))
        return false;
    Transaction tx(*conn);
    if (!tx.ok()) {
        err = conn->lastError();
        return false;
    }
    for (auto it = byRef.cbegin(); it != byRef.cend(); ++it) {
        QStringList sets;
        QVariantList binds;
        for (const auto& p : it.value()) {
            sets << quoteIdent(fields[p.first].baseColumn) + QStringLiteral(" = ?");
            binds << p.second;
        }
        // Called after the SET values are bound, to match the order of the question marks. The
        // store still holds the row as read, so a changed key column is looked up by its old
        // value.
        const QString where = keyWhere(it.key(), raw, &binds);
        const QString q = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(quoteIdent(refs[it.key()].table), sets.join(QStringLiteral(", ")), where);
        if (!conn->execute(q, binds)) {
            err = conn->lastError();
            return false;
        }
        // SQLite counts a matched row as changed even if its values stay the same, so zero means
        // that no row has this key any more.
        if (sqlite3_changes(conn->handle()) == 0) {
            err = {ErrRowNotFound, QStringLiteral("Row cannot be located for updating. Some values may have "
                                                  "been changed since it was last read.")};
            return false;
        }
    }
    if (!tx.commit()) {
        err = conn->lastError();
        return false;
    }
    touch();
    // The snapshot takes the stored values (every field showing the same column).
    for (auto it = byRef.cbegin(); it != byRef.cend(); ++it)
        for (const auto& p : it.value())
            for (int g = 0; g < fields.size(); ++g)
                if (fieldRef[g] == it.key()
                    && fields[g].baseColumn.compare(fields[p.first].baseColumn, Qt::CaseInsensitive) == 0) {
                    // The converted value is stored, not the typed one, and it goes to each field
                    // showing the column, including those the user did not edit.
                    store.set(raw, g, p.second);
                    valueIndex.remove(g);   // made again on its next use
                }
    return true;
}

// Reads a new row back by its rowid, which brings in defaults and generated numbers that were
// never pending. On false the fields of this table stay as they were, and err is not set.
bool Recordset::Impl::refreshRow(qint64 raw, int ref, qint64 rowid)
{
    QVector<int> fs;
    QStringList cols;
    for (int f = 0; f < fields.size(); ++f)
        if (fieldRef[f] == ref) {
            fs.append(f);
            cols << quoteIdent(fields[f].baseColumn);
        }
    // Recorded before the early return below, so the row can be found later even if no field shows
    // this table.
    if (refs[ref].rowidCol >= 0)
        store.set(raw, refs[ref].rowidCol, rowid);
    if (fs.isEmpty())
        return true;
    QSqlQuery q(conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QStringLiteral(", ")),
                                                                      quoteIdent(refs[ref].table)));
    q.addBindValue(rowid);
    if (!q.exec() || !q.next())
        return false;
    for (int i = 0; i < fs.size(); ++i) {
        QVariant v = q.value(i);
        // The driver returns a Null that still carries a type; the store gets a plain empty
        // QVariant instead.
        store.set(raw, fs[i], v.isNull() ? QVariant() : v);
    }
    return true;
}

bool Recordset::Impl::insertRow()
{
    readAt.reset();
    QMap<int, QVector<QPair<int, QVariant>>> byRef;
    if (!collectPending(&byRef))
        return false;
    // Adding a row with nothing entered is allowed: it goes to the first writable table, with an
    // empty column list.
    if (byRef.isEmpty()) {
        for (int i = 0; i < refs.size(); ++i)
            if (refs[i].writable()) {
                byRef.insert(i, {});
                break;
            }
        if (byRef.isEmpty()) {
            err = {ErrNoBaseTable, QStringLiteral("The recordset has no base table to add the row to.")};
            return false;
        }
    }
    Transaction tx(*conn);
    if (!tx.ok()) {
        err = conn->lastError();
        return false;
    }
    QMap<int, qint64> rowids;
    for (auto it = byRef.cbegin(); it != byRef.cend(); ++it) {
        QStringList cols, marks;
        QVariantList binds;
        for (const auto& p : it.value()) {
            cols << quoteIdent(fields[p.first].baseColumn);
            marks << QStringLiteral("?");
            binds << p.second;
        }
        const QString table = quoteIdent(refs[it.key()].table);
        // SQLite does not accept an empty column list, so a row without values needs the DEFAULT
        // VALUES form.
        const QString q = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                   marks.join(QStringLiteral(", ")));
        if (!conn->execute(q, binds)) {
            err = conn->lastError();
            return false;
        }
        // Taken straight after its own INSERT, because the next one replaces it.
        rowids.insert(it.key(), conn->lastInsertId());
    }
    if (!tx.commit()) {
        err = conn->lastError();
        return false;
    }
    // The new raw number is the old row count. The store, deleted and posOf each grow by one entry
    // here, so that this number indexes all of them.
    const qint64 raw = rawRows++;
    store.appendNullRow();
    deleted.append(0);
    for (auto it = rowids.cbegin(); it != rowids.cend(); ++it)
        refreshRow(raw, it.key(), it.value());
    // The map is ordered by table reference, so this is the rowid from the lowest one: with
    // references 0 and 2 written, that of 0.
    lastKey = rowids.first();
    indexRow(raw);
    touch();
    view.append(raw);
    // Links the raw row to its place in the view. The two numbers can differ: raw row 9 may stand
    // at position 6.
    posOf.append(view.size() - 1);
    cur = view.size() - 1;
    return true;
}

} // namespace arq::db

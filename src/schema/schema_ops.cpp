/*
 * Brings single tables, columns, indexes and views up to their definitions by looking first and
 * running a statement only where something is missing or differs. The existence lookups carry
 * their error in the result, so fail copies it to the connection, where callers look for it.
 * Tables and indexes are matched by name alone, so an existing one with another layout is
 * accepted; views also have their text compared.
 */
#include "schema/schema_ops.h"

namespace arq::schema {

bool fail(db::Connection& conn, long long number, const QString& description)
{
    return fail(conn, {number, description});
}

bool fail(db::Connection& conn, const db::DbError& cause)
{
    conn.setLastError(cause);
    return false;
}

bool ensureTable(db::Connection& conn, const db::TableDef& table, bool* created)
{
    if (created)
        *created = false;
    const db::ReadDone exists = conn.tableExists(table.name);
    if (exists.failed())
        return fail(conn, exists.error());
    if (exists.found())
        return true;
    if (!conn.execute(db::SchemaRegistry::createTableSql(table)))
        return false;
    if (created)
        *created = true;
    return true;
}

bool ensureColumns(db::Connection& conn, const QString& table, const QList<db::ColumnDef>& columns,
                   QStringList* added)
{
    const db::ReadResult<QStringList> read = conn.columnNames(table);
    if (read.failed())
        return fail(conn, read.error());
    if (read.none())
        return fail(conn, db::ErrItemNotFound, QStringLiteral("Table '%1' not found.").arg(table));
    const QStringList& present = read.value();
    for (const db::ColumnDef& c : columns) {
        // SQLite ignores case in column names, so adding "Email" beside an existing "email" would
        // be refused as a duplicate. Only the name counts; a differing type is left alone.
        if (present.contains(c.name, Qt::CaseInsensitive))
            continue;
        if (!conn.execute(db::SchemaRegistry::addColumnSql(table, c)))
            return false;
        // Recorded after the statement succeeds, so on a later failure *added names just the
        // columns that went in. The list is not cleared first.
        if (added)
            *added << c.name;
    }
    return true;
}

bool ensureIndex(db::Connection& conn, const db::IndexDef& index, bool* created)
{
    if (created)
        *created = false;
    const db::ReadDone exists = conn.indexExists(index.name);
    if (exists.failed())
        return fail(conn, exists.error());
    if (exists.found())
        return true;
    if (!conn.execute(db::SchemaRegistry::createIndexSql(index)))
        return false;
    if (created)
        *created = true;
    return true;
}

bool ensureView(db::Connection& conn, const db::ViewDef& view, bool* changed)
{
    if (changed)
        *changed = false;
    const db::ReadDone exists = conn.viewExists(view.name);
    if (exists.failed())
        return fail(conn, exists.error());
    if (exists.found()) {
        const db::ReadResult<QVariant> read =
            conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"),
                        {view.name});
        if (read.failed())
            return false;
        const QString stored = read.value().toString();
        // sqlite_master keeps the whole CREATE VIEW statement, so the select is searched for
        // inside it. Even a change of spacing in the definition counts as a difference and
        // rebuilds the view.
        if (stored.contains(view.selectSql))
            return true;
        // SQLite cannot replace a view in place, so the old one goes first. If the create below
        // then fails, only a surrounding transaction can bring the old view back.
        if (!conn.execute(QStringLiteral("DROP VIEW %1").arg(db::quoteIdent(view.name))))
            return false;
    }
    if (!conn.execute(db::SchemaRegistry::createViewSql(view)))
        return false;
    if (changed)
        *changed = true;
    return true;
}

} // namespace arq::schema

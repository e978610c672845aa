#include "schema/schema_ops.h"

namespace arq::schema {

bool fail(db::Connection& conn, long long number, const QString& description)
{
    conn.setLastError({number, description});
    return false;
}

bool ensureTable(db::Connection& conn, const db::TableDef& table, bool* created)
{
    if (created)
        *created = false;
    if (conn.tableExists(table.name))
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
    if (!conn.tableExists(table))
        return fail(conn, db::ErrItemNotFound, QStringLiteral("Table '%1' not found.").arg(table));
    const QStringList present = conn.columnNames(table);
    for (const db::ColumnDef& c : columns) {
        if (present.contains(c.name, Qt::CaseInsensitive))
            continue;
        if (!conn.execute(db::SchemaRegistry::addColumnSql(table, c)))
            return false;
        if (added)
            *added << c.name;
    }
    return true;
}

bool ensureIndex(db::Connection& conn, const db::IndexDef& index, bool* created)
{
    if (created)
        *created = false;
    if (conn.indexExists(index.name))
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
    if (conn.viewExists(view.name)) {
        bool ok = false;
        const QString stored =
            conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"),
                        {view.name}, &ok)
                .toString();
        if (!ok)
            return false;
        if (stored.contains(view.selectSql))
            return true;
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

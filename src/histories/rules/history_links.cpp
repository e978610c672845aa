/*
 * Builds and runs the SQL that ties items to catalogue rows, taking table and column names from a
 * HistoryKind or HistoryGridSpec and binding the keys as parameters. addLink and removeLink
 * execute at once on the connection they are given, without a transaction of their own.
 * itemRowsQuery and usageQuery only return text and parameters for the caller to run.
 */
#include "histories/rules/history_links.h"

#include "platform/db/connection.h"

namespace arq {

std::optional<qint64> addLink(db::Connection& conn, const HistoryKind& kind, qint64 catalogueKey, qint64 itemID,
                              db::DbError* error)
{
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (\"%2\", itemID) VALUES (?, ?)")
                            .arg(kind.linkTable, kind.linkCatalogueColumn);
    // The table name is tested first, so a kind without links, such as "WishList", fails before
    // any SQL runs.
    if (kind.linkTable.isEmpty() || !conn.execute(sql, {catalogueKey, itemID})) {
        if (error)
            *error = conn.lastError();
        return std::nullopt;
    }
    return conn.lastInsertId();
}

bool removeLink(db::Connection& conn, const HistoryKind& kind, qint64 linkKey, db::DbError* error)
{
    const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(kind.linkTable, kind.linkKey);
    if (kind.linkTable.isEmpty() || !conn.execute(sql, {linkKey})) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

BoundQuery itemRowsQuery(const HistoryGridSpec& grid, qint64 itemID)
{
    if (grid.itemFilter.isEmpty())
        return {grid.sql, {}};
    return {grid.sql + QStringLiteral(" Where ") + grid.itemFilter + QStringLiteral(" = ?"), {itemID}};
}

BoundQuery usageQuery(const HistoryKind& kind, const UsageFilter& filter)
{
    BoundQuery q{kind.itemRows.sql + QStringLiteral(" Where itemID = ?"), {filter.itemID}};
    if (filter.catalogueKey) {
        // Placeholders and parameters must be added in the same order. Item 7, load 3 and trip 12
        // give "Where itemID = ? AND loadID = ? AND fieldTripID = ?" with 7, 3, 12.
        q.sql += QStringLiteral(" AND ") + kind.catalogueKey + QStringLiteral(" = ?");
        q.params << *filter.catalogueKey;
    }
    if (filter.fieldTripID) {
        q.sql += QStringLiteral(" AND fieldTripID = ?");
        q.params << *filter.fieldTripID;
    }
    return q;
}

} // namespace arq

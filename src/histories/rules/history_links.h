#pragma once
// The rows that tie an item to the catalogues: links of field trips and
// maintenance operations, and usage rows of ammunition and loads on a field
// trip. Every value is bound; table and column names come from the kind.
#include "histories/rules/history_kinds.h"
#include "platform/db/db_error.h"

#include <QVariantList>
#include <optional>

namespace arq::db {
class Connection;
}

namespace arq {

// Links the catalogue row to the item (adding the same row twice gives two
// links); returns the new link's key, nullopt with *error on failure.
std::optional<qint64> addLink(db::Connection& conn, const HistoryKind& kind, qint64 catalogueKey, qint64 itemID,
                              db::DbError* error);
// Deletes one link; the catalogue row stays.
bool removeLink(db::Connection& conn, const HistoryKind& kind, qint64 linkKey, db::DbError* error);

// The query of an item grid: the kind's SQL narrowed to the item.
struct BoundQuery {
    QString sql;
    QVariantList params;
};
BoundQuery itemRowsQuery(const HistoryGridSpec& grid, qint64 itemID);

// What narrows the usage grid: the item, and the catalogue row and field
// trip chosen last (each only when chosen).
struct UsageFilter {
    qint64 itemID = 0;
    std::optional<qint64> catalogueKey;
    std::optional<qint64> fieldTripID;
};
BoundQuery usageQuery(const HistoryKind& kind, const UsageFilter& filter);

} // namespace arq

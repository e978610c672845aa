#pragma once
// Idempotent schema operations: each creates only what the database lacks.
#include "platform/db/connection.h"
#include "platform/db/schema_registry.h"
#include <QStringList>

namespace arq::schema {

// Creates the table when the database has no table of that name.
bool ensureTable(db::Connection& conn, const db::TableDef& table, bool* created = nullptr);
// Appends the columns the table lacks, in the given order; their names go to *added.
bool ensureColumns(db::Connection& conn, const QString& table, const QList<db::ColumnDef>& columns,
                   QStringList* added = nullptr);
// Creates the index when no index of that name exists.
bool ensureIndex(db::Connection& conn, const db::IndexDef& index, bool* created = nullptr);
// Creates the view, or replaces it when its stored text differs.
bool ensureView(db::Connection& conn, const db::ViewDef& view, bool* changed = nullptr);

// A failure of our own, set on the connection so callers read it like any other.
bool fail(db::Connection& conn, long long number, const QString& description);
// The same for the cause of a read that failed.
bool fail(db::Connection& conn, const db::DbError& cause);

} // namespace arq::schema

#pragma once
// The custom-field tables of the collection: a value table and a heading
// table per record kind, and customStatsTable.
#include "platform/db/connection.h"
#include "platform/db/schema_registry.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace arq {

// The record kinds, in the order their tables are created.
enum class CustomFieldKind { Disposition, Firearm, NRACondition, Person, Picture, Receipt };

QList<CustomFieldKind> customFieldKinds();          // creation order
QString customFieldKindName(CustomFieldKind kind);  // "Firearm", "Picture", …
QString auxValueTable(CustomFieldKind kind);        // "auxFirearm", …
QString auxHeadingTable(CustomFieldKind kind);      // "auxFirearmHeadings", …
inline const QString kCustomStatsTable = QStringLiteral("customStatsTable");

// Adds the thirteen tables to a registry.
void registerCustomFieldTables(db::SchemaRegistry& registry);

// Creates those of the thirteen tables that the database lacks, in creation
// order. With writeLog, writes "CreateTables for auxillay" and one
// "preparing to add " line per table created.
bool createCustomFieldTables(db::Connection& conn, bool writeLog, db::DbError* error = nullptr);

} // namespace arq

#pragma once
// The tables, indexes and views of the collection database (arqb.db) and of
// the security database (security.db), as SchemaRegistry entries.
#include "platform/db/schema_registry.h"
#include <QString>
#include <QStringList>
#include <QList>

namespace arq {

inline const QString kCollectionFile = QStringLiteral("arqb.db");
inline const QString kClearFile = QStringLiteral("clearARQB.db");
inline const QString kSecurityFile = QStringLiteral("security.db");

// Fills SchemaRegistry::collection() and SchemaRegistry::security(). Safe to
// call any number of times.
void registerSchemas();

// The schema version a new or fully upgraded collection carries.
QString currentSchemaVersion();   // "6.0"

// Compares two schema versions as dotted numbers ("10.0" > "6.0",
// "4.8.3" < "4.8.24"); the empty text is older than any version.
// Negative, zero or positive like strcmp.
int compareVersions(const QString& a, const QString& b);

namespace schema {

// A column description.
db::ColumnDef makeColumn(const QString& name, db::FieldType type, int size = 0, bool required = false,
                         bool allowZeroLength = true);

// The eighteen tables every collection holds from the start, in creation order.
QStringList originalTableNames();
// The seventeen tables of the version-6 step, in creation order.
QStringList version6TableNames();

// The columns the upgrade steps append to the original tables, in append order.
QList<db::ColumnDef> personColumns52();      // prefix, suffix
QList<db::ColumnDef> firearmColumns6();      // CustomTag … InsuredValue
QList<db::ColumnDef> pictureColumns6();      // PictureNote
QList<db::ColumnDef> personColumns6();       // Email, Web, TransactionComments

// The indexes of the version-6 tables, in creation order.
QList<db::IndexDef> version6Indexes();
// The indexes on the item key of Picture, Receipt, Disposition and
// customStatsTable, by which an item's pictures, transactions and
// statistics copy of its custom fields are found.
QList<db::IndexDef> itemKeyIndexes();
// The index on Firearm's Manufacturer, by which the first item by maker
// (the item shown when no other is chosen) is found without reading every
// item.
QList<db::IndexDef> itemOrderIndexes();

// Stored queries and views.
db::ViewDef viewReceipts();
db::ViewDef viewDispositions();
db::ViewDef qryReceipts();
db::ViewDef qryDispositions();
db::ViewDef rptCandR1();

// The bound-book name of a party of a person view (viewReceipts or
// viewDispositions): prefix, first name, middle initial and last name, then
// suffix, business name, licence and address, an empty part still leaving its
// separators; suffixSeparator stands between suffix and business name.
QString partyNameExpression(const QString& view, const QString& suffixSeparator);

} // namespace schema
} // namespace arq

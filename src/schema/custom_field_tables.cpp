/*
 * Derives the custom-field table definitions from the record kinds, then either adds them to a
 * schema registry or creates those a database lacks. Both paths take their definitions from
 * customFieldTables, so a registered table and a created one agree in columns and order. The table
 * names are built from customFieldKindName, which makes its texts part of the database format:
 * after a change to one, createCustomFieldTables would no longer find the old table and would add
 * an empty one under the new name.
 */
#include "schema/custom_field_tables.h"
#include "platform/update_log.h"
#include "schema/schema.h"
#include "schema/schema_ops.h"

namespace arq {
using db::FieldType;
using db::TableDef;

namespace {

QList<TableDef> customFieldTables()
{
    // Six kinds with two tables each, value table before heading table, and the statistics table
    // last: 6 x 2 + 1 = 13.
    QList<TableDef> out;
    for (CustomFieldKind kind : customFieldKinds()) {
        // The disposition table was made with capitalised column names; the
        // database matches names without regard to case.
        const bool capital = kind == CustomFieldKind::Disposition;
        TableDef values;
        values.name = auxValueTable(kind);
        // The last three arguments are size, required and allowZeroLength. A value row must
        // therefore have a non-empty column key of up to 50 characters, while its data may be
        // missing or empty.
        values.columns = {schema::makeColumn(QStringLiteral("seqKey"), FieldType::Long, 0, false, true),
                          schema::makeColumn(capital ? QStringLiteral("ColumnKey") : QStringLiteral("columnKey"),
                                 FieldType::Text, 50, true, false),
                          schema::makeColumn(capital ? QStringLiteral("ColumnData") : QStringLiteral("columnData"),
                                 FieldType::Text, 50, false, true)};
        TableDef headings;
        headings.name = auxHeadingTable(kind);
        headings.columns = {schema::makeColumn(QStringLiteral("columnKey"), FieldType::Text, 50, true, false),
                            schema::makeColumn(QStringLiteral("columnHeading"), FieldType::Text, 50, true, false)};
        out << values << headings;
    }
    TableDef stats;
    stats.name = kCustomStatsTable;
    stats.columns << schema::makeColumn(QStringLiteral("seqKey"), FieldType::Long, 0, false, true);
    // Makes "Column1 Heading" to "Column9 Heading". The names contain a space, so SQL must quote
    // them. Each may be absent but is not meant to hold empty text.
    for (int i = 1; i <= 9; ++i)
        stats.columns << schema::makeColumn(QStringLiteral("Column%1 Heading").arg(i), FieldType::Text, 50, false, false);
    out << stats;
    return out;
}

} // namespace

QList<CustomFieldKind> customFieldKinds()
{
    return {CustomFieldKind::Disposition, CustomFieldKind::Firearm, CustomFieldKind::NRACondition,
            CustomFieldKind::Person,      CustomFieldKind::Picture, CustomFieldKind::Receipt};
}

QString customFieldKindName(CustomFieldKind kind)
{
    switch (kind) {
    case CustomFieldKind::Disposition: return QStringLiteral("Disposition");
    case CustomFieldKind::Firearm: return QStringLiteral("Firearm");
    case CustomFieldKind::NRACondition: return QStringLiteral("NRACondition");
    case CustomFieldKind::Person: return QStringLiteral("Person");
    case CustomFieldKind::Picture: return QStringLiteral("Picture");
    case CustomFieldKind::Receipt: return QStringLiteral("Receipt");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind has no case.
    return {};
}

QString auxValueTable(CustomFieldKind kind) { return QStringLiteral("aux") + customFieldKindName(kind); }
QString auxHeadingTable(CustomFieldKind kind) { return auxValueTable(kind) + QStringLiteral("Headings"); }

void registerCustomFieldTables(db::SchemaRegistry& registry)
{
    for (const TableDef& t : customFieldTables())
        registry.addTable(t);
}

bool createCustomFieldTables(db::Connection& conn, bool writeLog, db::DbError* error)
{
    if (writeLog)
        writeUpdateLog(QStringLiteral("CreateTables for auxillay"));
    for (const TableDef& t : customFieldTables()) {
        // The lookup has three outcomes: found, none or failed. It is made here for the sake of
        // the log line, although ensureTable looks again before it creates.
        const db::ReadDone exists = conn.tableExists(t.name);
        if (exists.found())
            continue;
        if (writeLog && exists.none())
            writeUpdateLog(QStringLiteral("preparing to add ") + t.name);
        // A schema that could not be read refuses with its cause.
        if (exists.failed() ? !schema::fail(conn, exists.error()) : !schema::ensureTable(conn, t)) {
            // Either branch leaves its cause on the connection, so one copy serves a failed lookup
            // and a refused CREATE TABLE alike. Tables created earlier in the loop are not removed
            // here.
            if (error)
                *error = conn.lastError();
            if (writeLog)
                writeUpdateLog(QStringLiteral("Error In CreateTables %1 / %2")
                                   .arg(conn.lastError().number)
                                   .arg(conn.lastError().description));
            return false;
        }
    }
    return true;
}

} // namespace arq

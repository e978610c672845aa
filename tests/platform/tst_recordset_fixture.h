/*
 * Describes the tables and the view as a registry in memory, then makes them in a test.db file
 * inside a temporary directory and adds the persons asked for. The same registry yields the SQL
 * that creates the schema and, if wanted, goes to the connection for the recordsets to use. Tables
 * come first, then the view that reads them, then the rows.
 */
#pragma once
// A small collection-like database for the recordset tests: persons,
// receipts that refer to them, a view joining both, and a table without a
// declared key.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include <QTemporaryDir>
#include <QTest>

namespace arqtest {

inline arq::db::ColumnDef column(const QString& name, arq::db::FieldType type, int size = 0,
                                bool required = false, bool allowZeroLength = true, const QVariant& def = {})
{
    return {name, type, size, required, allowZeroLength, def};
}

inline arq::db::SchemaRegistry recordsetTestRegistry()
{
    using namespace arq::db;
    SchemaRegistry r;
    TableDef person{QStringLiteral("Person"), {}, {QStringLiteral("seqKey")}};
    // LastName takes at most ten characters and may be neither Null nor empty; tests count on this
    // when they expect a write to be refused, as for a name of 19 characters.
    person.columns = {
        column(QStringLiteral("seqKey"), FieldType::AutoNumber),
        column(QStringLiteral("LastName"), FieldType::Text, 10, true, false),
        column(QStringLiteral("FirstName"), FieldType::Text, 20),
        column(QStringLiteral("Balance"), FieldType::Currency),
        column(QStringLiteral("Born"), FieldType::Date),
        column(QStringLiteral("Active"), FieldType::YesNo, 0, false, true, 0),
    };
    r.addTable(person);
    TableDef receipt{QStringLiteral("Receipt"), {}, {QStringLiteral("seqKey")}};
    receipt.columns = {
        column(QStringLiteral("seqKey"), FieldType::AutoNumber),
        column(QStringLiteral("ItemSeqKey"), FieldType::Long),
        column(QStringLiteral("PersonSeqKey"), FieldType::Long),
        column(QStringLiteral("purchPrice"), FieldType::Currency),
    };
    r.addTable(receipt);
    r.addTable({QStringLiteral("Notes"), {column(QStringLiteral("note"), FieldType::Text, 50)}, {}});
    // The inner join leaves out a receipt whose PersonSeqKey matches no person.
    r.addView({QStringLiteral("qryReceipts"),
               QStringLiteral("SELECT r.seqKey, r.ItemSeqKey, r.purchPrice, p.LastName "
                              "FROM Receipt r JOIN Person p ON p.seqKey = r.PersonSeqKey")});
    return r;
}

// Opens a fresh database file with the tables above and persons of the given last names.
struct RecordsetDb {
    // Members are destroyed in reverse order, so the connection goes first, then the registry
    // whose address it holds, and the directory with the database file last. Keep this order.
    QTemporaryDir dir;
    arq::db::SchemaRegistry registry = recordsetTestRegistry();
    arq::db::Connection conn;

    explicit RecordsetDb(const QStringList& lastNames = {}, bool useRegistry = true)
    {
        using arq::db::SchemaRegistry;
        QVERIFY(conn.open(dir.filePath(QStringLiteral("test.db")), false));
        for (const auto& t : registry.tables())
            QVERIFY2(conn.execute(SchemaRegistry::createTableSql(t)), qPrintable(conn.lastError().description));
        for (const auto& v : registry.views())
            QVERIFY(conn.execute(SchemaRegistry::createViewSql(v)));
        // Only LastName is given, so the database numbers the persons itself: in the fresh file
        // they get 1, 2, 3 in list order, and tests name rows by those numbers.
        for (const auto& n : lastNames)
            QVERIFY(conn.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES (?)"), {n}));
        if (useRegistry)
            conn.setRegistry(&registry);
    }
    arq::db::ReadResult<QVariant> scalar(const QString& sql, const QVariantList& p = {}) { return conn.scalar(sql, p); }
};

} // namespace arqtest

// Opening a recordset over a wide table of 100,000 rows, against reading the
// same rows through a bare forward-only query. The recordset should cost at
// most twice the bare read.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace arq::db;

namespace {

constexpr int kRows = 100000;
// main keeps the smallest of this many results for each figure, so a run slowed by other work on
// the machine does not decide the outcome.
constexpr int kRuns = 3;

// Column 0 is the auto-number key and col1 to col24 follow, so a column's position in the list
// equals the number in its name. fill depends on the key coming first, because it starts at column
// 1.
TableDef wideTable()
{
    TableDef t;
    t.name = QStringLiteral("Wide");
    t.primaryKey = {QStringLiteral("seqKey")};
    t.columns.append({QStringLiteral("seqKey"), FieldType::AutoNumber, 0, false, true, {}});
    const FieldType cycle[] = {FieldType::Text, FieldType::Long, FieldType::Currency, FieldType::Date,
                               FieldType::YesNo, FieldType::Double, FieldType::Memo, FieldType::Text};
    // The index starts at 1, so col1 takes cycle[1], Long, and col8 wraps round to cycle[0], Text.
    // The 24 columns go through the cycle three times, which makes six of them Text, as Text
    // stands in it twice.
    for (int i = 1; i < 25; ++i) {
        const FieldType type = cycle[i % 8];
        t.columns.append({QStringLiteral("col%1").arg(i), type, type == FieldType::Text ? 50 : 0, false, true, {}});
    }
    return t;
}

// A value depends on nothing but type, row and column, so the table holds the same data each time
// the program runs. The key's type falls to the default; fill does not ask for it.
QVariant sampleValue(FieldType type, int row, int col)
{
    switch (type) {
    case FieldType::Text: return QStringLiteral("Text %1-%2").arg(row).arg(col);
    case FieldType::Memo: return QStringLiteral("A longer note about row %1, column %2, for the memo field.").arg(row).arg(col);
    case FieldType::Long: return row * 7 + col;
    // Repeats every 1,000 rows: row 1234 gives 234 * 1.25 = 292.5.
    case FieldType::Currency: return (row % 1000) * 1.25;
    case FieldType::Date: return QDate(2000, 1, 1).addDays(row % 9000);
    case FieldType::YesNo: return row % 2 ? -1 : 0;
    case FieldType::Double: return row / 3.0;
    default: return QVariant();
    }
}

// Builds the table from the same definition that main registers with the connection, then inserts
// the rows in one transaction, since a commit for each row would make the fill far slower.
bool fill(Connection& conn, const TableDef& t)
{
    if (!conn.execute(SchemaRegistry::createTableSql(t)))
        return false;
    QStringList cols, marks;
    // The key is left out so that the database numbers the rows itself. Names and marks grow
    // together, which keeps each placeholder in step with its column.
    for (int c = 1; c < t.columns.size(); ++c) {
        cols << quoteIdent(t.columns[c].name);
        marks << QStringLiteral("?");
    }
    Transaction tx(conn);
    QSqlQuery q(conn.database());
    q.prepare(QStringLiteral("INSERT INTO Wide (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')));
    for (int r = 0; r < kRows; ++r) {
        // The gaps move with the row: row 0 has Nulls in columns 10 and 20, row 6 in columns 4, 14
        // and 24.
        for (int c = 1; c < t.columns.size(); ++c) {
            // every tenth value Null, as real collections have gaps
            const QVariant v = (r + c) % 10 == 0 ? QVariant()
                                                 : toStorage(t.columns[c].type, sampleValue(t.columns[c].type, r, c));
            // Placeholders count from 0 but the filled columns from 1, so col1 is bound at 0 and
            // col24 at 23.
            q.bindValue(c - 1, v);
        }
        if (!q.exec())
            return false;
    }
    return tx.commit();
}

// The timer covers running the query as well as reading, to be comparable with opening a
// recordset. Looking at every value makes the query deliver it.
double bareRead(Connection& conn, qint64* cells)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(conn.database());
    // Has to be set before exec to take effect; Qt then need not keep the rows already passed.
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM Wide"));
    // Asked once, outside the loop, because record() builds a new object on each call.
    const int n = q.record().count();
    qint64 count = 0;
    while (q.next())
        for (int c = 0; c < n; ++c)
            count += q.value(c).isNull() ? 0 : 1;
    *cells = count;
    return timer.nsecsElapsed() / 1e6;
}

// Reads no values, but recordCount lies inside the timed stretch, so any cost of finding the
// number of rows counts as opening.
double recordsetOpen(Connection& conn, qint64* rows)
{
    QElapsedTimer timer;
    timer.start();
    Recordset rs;
    if (rs.open(conn, QStringLiteral("SELECT * FROM Wide")).failed())
        return -1;
    *rows = rs.recordCount();
    const double ms = timer.nsecsElapsed() / 1e6;
    return ms;   // the snapshot's release is not part of opening
}

// The timer starts after the open, so this figure is the walk through the rows alone. It counts
// non-null cells as bareRead does, which lets main print the two totals side by side.
double recordsetReadAll(Connection& conn, qint64* cells)
{
    Recordset rs;
    if (rs.open(conn, QStringLiteral("SELECT * FROM Wide")).failed())
        return -1;
    QElapsedTimer timer;
    timer.start();
    qint64 count = 0;
    const int n = rs.fieldCount();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        for (int c = 0; c < n; ++c)
            count += isNullValue(rs.value(c)) ? 0 : 1;
    *cells = count;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the connection is gone by the time the folder
    // is removed.
    Connection conn;
    if (!conn.open(dir.filePath(QStringLiteral("wide.db")), false)) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(conn.lastError().description));
        return 1;
    }
    const TableDef t = wideTable();
    SchemaRegistry reg;
    reg.addTable(t);
    conn.setRegistry(&reg);
    if (!fill(conn, t)) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(conn.lastError().description));
        return 1;
    }
    // Larger than any real time, so the first run replaces it.
    double bare = 1e300, open = 1e300, readAll = 1e300;
    qint64 bareCells = 0, rows = 0, rsCells = 0;
    for (int run = 0; run < kRuns; ++run) {
        bare = std::min(bare, bareRead(conn, &bareCells));
        open = std::min(open, recordsetOpen(conn, &rows));
        readAll = std::min(readAll, recordsetReadAll(conn, &rsCells));
    }
    // Each filled column is Null in 10,000 rows, so of 2,500,000 cells 2,260,000 should be
    // non-null in both counts, provided toStorage turns no sample into Null.
    std::printf("rows %lld, columns %lld, non-null cells %lld (recordset %lld)\n", static_cast<long long>(rows),
                static_cast<long long>(t.columns.size()), static_cast<long long>(bareCells),
                static_cast<long long>(rsCells));
    std::printf("bare forward-only QSqlQuery read: %8.1f ms\n", bare);
    std::printf("Recordset open (snapshot):        %8.1f ms  (%.2fx of the bare read)\n", open, open / bare);
    std::printf("Recordset read of every value:    %8.1f ms\n", readAll);
    // The goal is only printed; the exit code is 0 whether or not it is met.
    std::printf("goal (open <= 2x bare): %s\n", open <= 2 * bare ? "met" : "NOT met");
    return 0;
}

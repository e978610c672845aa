// Export and import on a large collection: 100,000 items exported as quoted
// CSV and as XML (aim: 1.5 s each), a 100,000-line lookup list imported
// (aim: 2 s), and 100,000 items with their acquisitions imported (aim: 4 s),
// beside a bare SQLite insert of the same rows.
//
//   QT_QPA_PLATFORM=offscreen bench_export_import [rows]
#include "export_import/rules/data_kinds.h"
#include "export_import/rules/import_rules.h"
#include "platform/db/connection.h"
#include "schema/create_databases.h"
#include "schema/schema.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

using namespace arq;

namespace {

// Fills a collection with items and acquisitions, then works through the exports, the list import,
// two item imports and a bare insert on one connection. The order matters: the exports check for
// exactly the number of rows filled in, and the imports after them add more. The bound-book import
// reads a file exported just before it, while the other imports read files written here. Input
// files are made outside the timing. A missed aim is only printed; a failed step ends the run with
// 1.
double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

void report(const char* what, double s, double aim)
{
    std::printf("%-48s %7.3f s  (aim %.1f s: %s)\n", what, s, aim, s <= aim ? "met" : "NOT met");
}

// Serves both as the set-up and as the bare insert timed at the end, so the comparison writes the
// same rows the collection began with. Returns false at the first failed insert or when the commit
// fails.
bool fillItems(db::Connection& conn, int rows)
{
    // One transaction covers both tables, so the time is that of the inserts and one commit, not
    // of a commit per row.
    db::Transaction tx(conn);
    QSqlQuery q(conn.database());
    // The comment text holds a comma and quotation marks, so every row makes the CSV export deal
    // with both. The six question marks are filled in the order of the addBindValue() calls below.
    q.prepare(QStringLiteral("INSERT INTO Firearm (Manufacturer, Importer, Model, SerialNo, Type, CalOrGauge, ConditionCode, "
                             "CondComments, Comments, CandR, curValue, AppraisedBy, dateCurValue, Nationality, MetalFinish, "
                             "Accessory, InsuredValue) VALUES (?, '', ?, ?, 'Rifle', '.30-06', 'Good', 'Light wear', "
                             "'Bought at a show, \"mint\" box', ?, ?, 'Bob', '2020-05-01 00:00:00', 'USA', 'Blued', 0, ?)"));
    QSqlQuery r(conn.database());
    r.prepare(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, \"Date\", purchPrice) VALUES (?, '2015-03-02 00:00:00', 500)"));
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(QStringLiteral("Maker %1").arg(i % 300));
        q.addBindValue(QStringLiteral("Model %1").arg(i % 1000));
        q.addBindValue(QStringLiteral("SN-%1").arg(i));
        q.addBindValue(i % 2);
        q.addBindValue(100.0 + i % 977);
        q.addBindValue(150.25 + i % 331);
        if (!q.exec())
            return false;
        // The receipt is tied to its item by the id just created, which must be read before the
        // receipt's own insert changes the connection's last id.
        r.addBindValue(q.lastInsertId());
        if (!r.exec())
            return false;
    }
    return tx.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    arqtest::TempDataFolder folder;
    QString error;
    if (!ensureDataFiles(&error)) {
        std::fprintf(stderr, "no collection: %s\n", qPrintable(error));
        return 1;
    }
    db::Connection conn;
    conn.setRegistry(&db::SchemaRegistry::collection());
    if (!conn.open(folder.file(kCollectionFile)) || !fillItems(conn, rows)) {
        std::fprintf(stderr, "filling failed: %s\n", qPrintable(conn.lastError().description));
        return 1;
    }
    std::printf("%d items with acquisitions\n", rows);

    for (auto format : {expimp::ExportFormat::QuotedCsv, expimp::ExportFormat::Xml}) {
        const bool csv = format == expimp::ExportFormat::QuotedCsv;
        // The best of three runs: the machine is shared.
        double s = 1e300;
        // s starts far above any real time, so the first run always replaces it.
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            const auto r = expimp::exportKind(conn, {QStringLiteral("Firearms"), format, {}, true,
                                                     folder.file(csv ? QStringLiteral("items.csv") : QStringLiteral("items.xml"))});
            s = std::min(s, seconds(t));
            // Checked in every run, since an export that stopped early would otherwise pass as the
            // fastest.
            if (!r.completed || r.rows != rows) {
                std::fprintf(stderr, "export failed: %s\n", qPrintable(r.message));
                return 1;
            }
        }
        report(csv ? "export of the items as quoted CSV" : "export of the items as XML", s, 1.5);
    }

    // A lookup list of as many lines, a tenth of them repeated.
    {
        QString text;
        // With 100,000 rows the number wraps at 90,000, so the last 10,000 lines repeat cities 0
        // to 9,999.
        for (int i = 0; i < rows; ++i)
            text += QStringLiteral("City number %1\r\n").arg(i % (rows - rows / 10));
        const QString path = folder.file(QStringLiteral("cities.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        // Closing flushes the buffered text to the file, so the import finds all of it and the
        // writing stays outside the clock.
        f.close();
        QElapsedTimer t;
        t.start();
        const auto out = expimp::importFile(conn, {QStringLiteral("City"), QStringLiteral(";"), false}, path);
        const double s = seconds(t);
        if (!out.completed) {
            std::fprintf(stderr, "list import failed: %s\n", qPrintable(out.message));
            return 1;
        }
        // These counts are shown for the reader and not checked.
        std::printf("  (%lld added, %lld duplicates)\n", out.added, out.duplicates);
        report("import of a lookup list", s, 2.0);
    }

    // The items with their acquisitions, from the bound-book export.
    {
        // The export only supplies the input and is not timed. It holds items that are already in
        // the collection.
        const QString path = folder.file(QStringLiteral("bound.txt"));
        const auto r = expimp::exportKind(conn, {QStringLiteral("BoundBookFirearm"), expimp::ExportFormat::DelimitedText,
                                                 QStringLiteral(";"), false, path});
        if (!r.completed) {
            std::fprintf(stderr, "bound-book export failed: %s\n", qPrintable(r.message));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        const auto out = expimp::importFile(conn, {QStringLiteral("BoundBookFirearm"), QStringLiteral(";"), false}, path);
        const double s = seconds(t);
        // Every line has to come in as a new item although its original is still stored; one line
        // skipped as known would fail the run.
        if (!out.completed || out.added != rows) {
            std::fprintf(stderr, "item import failed: %s\n", qPrintable(out.message));
            return 1;
        }
        report("import of the items with their acquisitions", s, 4.0);

        const QString itemsPath = folder.file(QStringLiteral("items.txt"));
        // The "Firearms" layout: key, 22 columns in their import order.
        QString text;
        // The first argument fills both the key and the serial number. For i = 1234 the line
        // begins "1234;Maker 34;;Model 234;SN-1234", with 357 (100 + 1234 % 977) as %4 and 391
        // (150 + 1234 % 331) at the end.
        for (int i = 0; i < rows; ++i)
            text += QStringLiteral("%1;Maker %2;;Model %3;SN-%1;Rifle;.30-06;Good;Light wear;Nice;%4;5/1/2020;True;Bob;"
                                   "Tag;USA;Blued;0;3/1/1950;Walnut;Safe;1.5;%5\r\n")
                        .arg(i).arg(i % 300).arg(i % 1000).arg(100 + i % 977).arg(150 + i % 331);
        QFile f(itemsPath);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        f.close();
        // The timer still runs from the bound-book import, so it is set back to zero once the file
        // is written.
        t.restart();
        const auto items = expimp::importFile(conn, {QStringLiteral("Firearms"), QStringLiteral(";"), false}, itemsPath);
        const double s2 = seconds(t);
        if (!items.completed) {
            std::fprintf(stderr, "item import failed: %s\n", qPrintable(items.message));
            return 1;
        }
        report("import of the items (\"Firearms\" layout)", s2, 4.0);
    }

    // A bare insert of the same item and acquisition rows, for comparison.
    {
        // By now the tables also hold the rows of the earlier steps, so this insert goes into a
        // grown collection, as the last import did.
        QElapsedTimer t;
        t.start();
        fillItems(conn, rows);
        std::printf("%-48s %7.3f s\n", "bare SQLite insert of the items and acquisitions", seconds(t));
    }
    return 0;
}

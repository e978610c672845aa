// The preview grid and its printout on large lists of field trips: opening
// the preview grid on 100,000 rows (a view over the rows' model), and
// printing 10,000 rows to a PDF file. Aims on the development machine:
// opening within 300 ms, printing within 1.5 s.
//
//   QT_QPA_PLATFORM=offscreen bench_grid_print [previewRows] [printRows] [runs]
#include "app/run_session.h"
#include "support/fixtures.h"

#include "platform/databases.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/grid_print_panel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

// Fills the field-trip table of a fixture collection and times two things on it, showing the
// preview grid and printing it to PDF, keeping the best run of each. Each part has its own block
// and fixture, so the printout covers only its own smaller table, while the keeper of the preview
// window outlives both. The exit code tells the failed part: 1 for a fixture, 2 for a grid with
// too few rows, 3 for a print that failed. The aims are not compared.
void addTrips(arq::db::Connection& conn, int rows)
{
    // All rows go in under one transaction, sparing SQLite a commit per row.
    conn.beginTransaction();
    QSqlQuery q(conn.database());
    q.prepare(QStringLiteral("INSERT INTO fieldTrip (FieldTripDate, Location, Purpose, Results, Notes) "
                             "VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        // Dates repeat after 9,000 rows: row 9000 is 2000-01-01 again.
        q.addBindValue(QDate(2000, 1, 1).addDays(i % 9000).toString(Qt::ISODate));
        q.addBindValue(QStringLiteral("Range %1").arg(i % 300));
        q.addBindValue(QStringLiteral("Practice"));
        q.addBindValue(QStringLiteral("Groups of %1 inches at 100 yards").arg(1 + i % 4));
        q.addBindValue(QStringLiteral("Trip number %1 with a longer note that a cell of the printout cuts").arg(i));
        q.exec();
    }
    conn.commit();
}

const QString kSql = QStringLiteral("SELECT fieldTripID, FieldTripDate, Location, Purpose, Results, Notes FROM fieldTrip");

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int previewRows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int printRows = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

    // Start values far above a real time, so the first run replaces them.
    double bestOpen = 1e9, bestPrint = 1e9;
    qint64 pdfSize = 0;
    // The preview grid window, as the main window keeps it.
    arq::PreviewGridKeeper previewGrid;
    {
        arqtest::CollectionFixture fx;
        if (!fx.ok() || !fx.openConnections())
            return 1;
        arq::db::Connection& conn = *fx.databases().adoMainConn;
        addTrips(conn, previewRows);
        for (int r = 0; r < runs; ++r) {
            // The window of the run before is removed ahead of the clock, so each run times a
            // newly made one.
            delete previewGrid.existing();
            QElapsedTimer t;
            t.start();
            arq::frmGridArray::HandOff h;
            h.sql = kSql;
            auto* w = previewGrid.showRows(conn, h);
            // Lets the window handle its queued events before the time is read.
            QApplication::processEvents();
            bestOpen = std::min(bestOpen, t.nsecsElapsed() / 1e6);
            // The first window of rows is shown; the rest are read as the grid is scrolled.
            if (!w || w->rows().rowsKnown() < std::min<qint64>(previewRows, arq::WindowedRowsModel::kWindow))
                return 2;
        }
    }
    {
        arqtest::CollectionFixture fx;
        if (!fx.ok() || !fx.openConnections())
            return 1;
        arq::db::Connection& conn = *fx.databases().adoMainConn;
        addTrips(conn, printRows);
        // The preview loop leaves its last window in place; it goes before the rows of the new
        // connection are shown.
        delete previewGrid.existing();
        arq::frmGridArray::HandOff h;
        h.sql = kSql;
        h.gridCaption = QStringLiteral("Field trips");
        auto* w = previewGrid.showRows(conn, h);
        QApplication::processEvents();
        // Taken by reference, so the format and file name set here hold for every print() below.
        // Each run writes the same file.
        QPrinter& printer = w->Picture1->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = fx.file(QStringLiteral("bench.pdf"));
        printer.setOutputFileName(pdf);
        for (int r = 0; r < runs; ++r) {
            arq::ScriptedPrompts prompts;
            // The printer question is answered in advance, once per run, before the clock starts.
            prompts.queuePrinter(true);
            QElapsedTimer t;
            t.start();
            if (!w->Picture1->print())
                return 3;
            bestPrint = std::min(bestPrint, t.nsecsElapsed() / 1e6);
        }
        pdfSize = QFileInfo(pdf).size();
        // The window is deleted while the fixture and its connection still exist; they end with
        // this block.
        delete w;
    }
    std::printf("preview grid on %d rows: opened in %.1f ms (best of %d)\n", previewRows, bestOpen, runs);
    std::printf("printout of %d rows to PDF: %.1f ms (best of %d), %lld bytes\n", printRows, bestPrint, runs,
                (long long)pdfSize);
    return 0;
}

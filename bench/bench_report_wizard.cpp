// The report wizard on a large collection: 100,000 items, each with a
// receipt. Measures the step-5 preview (the report query checked, opened
// read-only and shown in the preview window) and the HTML report of all
// rows; first, the preview of a report whose query joins every item with
// every item (10,000 million rows at 100,000 items), scrolled down through
// 400 windows of rows, and the program's peak memory after it.
// Aims: the preview shown within 1 s, the HTML report within 3 s, the cross
// join's first rows within 1 s and the peak memory at most 400 MB.
//
//   QT_QPA_PLATFORM=offscreen bench_report_wizard [items] [runs]
#include "app/run_session.h"
#include "platform/databases.h"
#include "platform/db/recordset.h"
#include "platform/widgets/windowed_rows_model.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/html_report.h"
#include "report_wizard/rules/query_guard.h"
#include "report_wizard/rules/report_query.h"
#include "report_wizard/rules/wizard_context.h"
#include "support/fixtures.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>

using namespace arq::wizard;

namespace {
// Gives every item exactly one receipt, all from the same person, and writes both tables in a
// single transaction. The values are worked out from the item's number, so each run of the program
// measures the same data.
bool fill(arq::db::Connection& conn, int items)
{
    arq::db::Transaction tx(conn);
    QSqlQuery item(conn.database());
    QSqlQuery receipt(conn.database());
    // Both statements are prepared before the first insert, so a table or column that does not fit
    // is found before any row is written, and the loop only binds and executes.
    if (!item.prepare(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, curValue, "
                                     "dateCurValue, CandR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
        || !receipt.prepare(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                                           "VALUES (?, 1, ?, ?)")))
        return false;
    for (int i = 0; i < items; ++i) {
        // addBindValue fills the placeholders from left to right, so these eight calls must stay
        // in the order of the column list. Each exec sets the position back to the first
        // placeholder for the next item.
        item.addBindValue(QStringLiteral("Maker %1").arg(i % 300));
        item.addBindValue(QStringLiteral("Model %1").arg(i % 1000));
        item.addBindValue(i % 2 ? QStringLiteral("Rifle") : QStringLiteral("Revolver"));
        // Runs from .22 to .51 and then starts again.
        item.addBindValue(QStringLiteral(".%1").arg(22 + i % 30));
        // Padded with zeros to seven digits: item 42 becomes SN-0000042.
        item.addBindValue(QStringLiteral("SN-%1").arg(i, 7, 10, QLatin1Char('0')));
        item.addBindValue(100.0 + i % 5000);
        item.addBindValue(QStringLiteral("2019-04-01"));
        item.addBindValue(i % 3 == 0 ? 1 : 0);
        if (!item.exec())
            return false;
        // Has to be read after this item's exec and before the next one, as it is the key that
        // ties the receipt to its item.
        receipt.addBindValue(item.lastInsertId());
        receipt.addBindValue(QStringLiteral("2010-05-01"));
        // Prices run from 50 to 749 and values from 100 to 5099 on different cycles, so the
        // report's netValue can have either sign: item 0 gives 100 - 50 = 50, item 5000 gives 100
        // - 150 = -50.
        receipt.addBindValue(50.0 + i % 700);
        if (!receipt.exec())
            return false;
    }
    return tx.commit();
}

using bench::median;

// The process's peak resident memory so far, in MB (VmHWM).
double peakMegabytes()
{
    // The file exists on Linux only; elsewhere the result is -1, as it is when the line is not
    // found.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The line holds a label, white space, a number and the unit kB. Cutting the six characters of
    // the label, trimming and taking the first word leaves the number: 409600 kB gives 400 MB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int items = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 3;
    arqtest::CollectionFixture fx;
    if (!fx.ok() || !fx.openConnections()) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(fx.error()));
        return 1;
    }
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    if (!fill(conn, items)) {
        std::fprintf(stderr, "could not fill the collection\n");
        return 1;
    }
    // The wizard's context and the preview grid window, as the main window keeps them.
    WizardContext context;
    arq::PreviewGridKeeper previewGrid;
    // Set before startNewReport, which is given nothing but the context to work from.
    context.databases = &fx.databases();
    if (!startNewReport(context))
        return 1;
    // A reference, so the columns filled in below become part of the context that the previews
    // receive.
    ReportDescription& r = context.report;
    // The columns come from both Firearm and viewReceipts, and the last is computed from the two,
    // so the query has to bring each item together with its receipt.
    r.colReportColumns = {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Manufacturer As Manufacturer"),
                          QStringLiteral("Firearm.Model AS Model"), QStringLiteral("Firearm.SerialNo AS SerialNo"),
                          QStringLiteral("Firearm.Type As Type"), QStringLiteral("Firearm.CalOrGauge As CalOrGauge"),
                          QStringLiteral("Firearm.curValue As CurValue"), QStringLiteral("viewReceipts.Date As RecDate"),
                          QStringLiteral("viewReceipts.purchPrice As PurchPrice"),
                          QStringLiteral("(Firearm.curValue - viewReceipts.purchPrice) As netValue")};
    const QString sql = buildReportSQL(r);

    // Every item with every item, previewed and scrolled down.
    const QString cross = QStringLiteral("SELECT a.Model AS Model, b.Manufacturer AS Manufacturer, b.SerialNo AS SerialNo "
                                         "FROM Firearm a CROSS JOIN Firearm b");
    // This part comes before the report runs because the peak memory never falls again: measured
    // later, it would include whatever the HTML reports had needed.
    QElapsedTimer clock;
    clock.start();
    if (!showReportPreview(previewGrid, context, cross, nullptr)) {
        std::fprintf(stderr, "the cross join's preview did not open\n");
        return 1;
    }
    // The window is painted from the event queue, so without this call the time would stop before
    // any row was drawn.
    QApplication::processEvents();
    const double firstRows = clock.elapsed() / 1000.0;
    // The keeper holds the window that showReportPreview has just opened; the pointer is used
    // until the close below and not after it.
    arq::frmGridArray* w = previewGrid.existing();
    clock.restart();
    // Each scroll goes to the last row known at that moment. Handling the events in between lets
    // the model bring in more rows, so that the next scroll can go further down.
    for (int i = 0; i < 400; ++i) {
        w->DataGrid1->scrollToBottom();
        QApplication::processEvents();
    }
    const double scrolled = clock.elapsed() / 1000.0;
    // Rows known against rows held shows how much of the distance scrolled is still kept in
    // memory.
    std::printf("cross join preview (%lld x %lld rows): first rows in %.3f s (aim 1 s); %lld rows scrolled in %.3f s, "
                "%lld held; peak memory %.0f MB (aim 400 MB)\n",
                qint64(items), qint64(items), firstRows, w->rows().rowsKnown(), scrolled, w->rows().rowsHeld(),
                peakMegabytes());
    // Closed, with its events handled, so that the timed runs below do not start with the cross
    // join's window still open.
    w->close();
    QApplication::processEvents();

    QList<double> preview, html;
    qint64 rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        {
            if (!showReportPreview(previewGrid, context, sql, nullptr)) {
                std::fprintf(stderr, "the preview did not open\n");
                return 1;
            }
            QApplication::processEvents();
            // Taken before the window is closed, so that closing it is not part of the figure.
            preview << t.elapsed() / 1000.0;
            previewGrid.existing()->close();
            QApplication::processEvents();

            // Opened between the two timings: the preview's time is already stored and t is
            // restarted before the HTML is written, so opening this recordset counts for neither.
            arq::db::Recordset rs;
            QString error;
            if (!openReportQuery(conn, sql, rs, &error)) {
                std::fprintf(stderr, "query: %s\n", qPrintable(error));
                return 1;
            }
            rows = rs.recordCount();

            classReportFormat f;
            f.title = QStringLiteral("Collection");
            f.titleFontType = f.headerFontType = f.FontType = QStringLiteral("Arial");
            f.titleFontSize = QStringLiteral("12");
            f.headerFontSize = QStringLiteral("10");
            f.fontSize = QStringLiteral("8");
            // White for all three, so the page has no coloured areas.
            f.bgColor = f.tableHeaderColor = f.tableBodyColor = 0xFFFFFF;
            const QString path = fx.file(QStringLiteral("test.htm"));
            t.restart();
            QString error2;
            // The picture lookup is made as an argument of the timed call, so its cost belongs to
            // the HTML report's time.
            if (!writeHtmlReportFile(f, rs, path, pictureLookup(conn), &error2)) {
                std::fprintf(stderr, "html: %s\n", qPrintable(error2));
                return 1;
            }
            html << t.elapsed() / 1000.0;
        }
    }
    // The medians are printed beside their aims, but a missed aim does not change the exit code;
    // only a step that fails ends the program with 1.
    std::printf("rows %lld\nstep-5 preview (median of %d): %.3f s (aim 1 s)\nHTML report (median of %d): %.3f s (aim 3 s)\n",
                rows, runs, median(preview), runs, median(html));

    return 0;
}

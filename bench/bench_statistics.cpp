// The Statistics tab on a large collection: 100,000 items, each with an
// acquisition, every third disposed of, every tenth with a custom value.
// Measures entering the tab until its first screen is painted (the
// statistics recordset opened, the grid bound and sorted, count and totals
// taken, the rows in view read) and a header-click sort until the grid is
// painted again; wall time and the processor time of the process (the
// machine may be shared).
// Aims: the first screen within 150 ms, a header sort within 150 ms.
//
//   QT_QPA_PLATFORM=offscreen bench_statistics [items] [runs]
#include "app/run_session.h"
#include "main_window/editing_harness.h"
#include "main_window/tab_switch.h"
#include "reports/statistics_page.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Rows made by SQLite itself from a counter, so the collection builds in seconds.
bool fillCollection(arq::db::Connection& conn, int items, QString* error)
{
    const QString counter = bench::counter(items);
    const QStringList steps = {
        counter + QStringLiteral(
            "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer, ConditionCode, CandR, "
            "curValue, dateCurValue, Accessory, Nationality, MetalFinish, InsuredValue) "
            "SELECT 'Maker ' || (i * 7919 % 300), 'Model ' || (i * 104729 % 1000), "
            "CASE i % 5 WHEN 0 THEN 'Revolver' WHEN 1 THEN 'Rifle' WHEN 2 THEN 'Shotgun' WHEN 3 THEN 'Pistol' "
            "ELSE 'Scope' END, '.' || (i % 50) || ' cal', 'SN-' || i, CASE WHEN i % 7 = 0 THEN 'Century' END, "
            "'Good', i % 3 = 0, (i * 37 % 500000) / 100.0, date('1990-01-01', '+' || (i % 12000) || ' days'), "
            "i % 11 = 0, 'United States', 'Blued', (i * 53 % 600000) / 100.0 FROM n"),
        QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                       "SELECT seqKey, 1, date('1990-01-01', '+' || (seqKey % 12000) || ' days'), "
                       "(seqKey * 31 % 300000) / 100.0 FROM Firearm WHERE SerialNo LIKE 'SN-%'"),
        QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) "
                       "SELECT seqKey, 2, date('2020-01-01', '+' || (seqKey % 1500) || ' days'), "
                       "(seqKey * 43 % 400000) / 100.0 FROM Firearm WHERE SerialNo LIKE 'SN-%' AND seqKey % 3 = 0"),
        QStringLiteral("INSERT INTO customStatsTable (seqKey, \"Column1 Heading\") "
                       "SELECT seqKey, 'Value ' || seqKey FROM Firearm WHERE SerialNo LIKE 'SN-%' AND seqKey % 10 = 0"),
    };
    return bench::runInOneTransaction(conn, steps, error);
}

// Processor time of the process so far, in ms.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

using bench::median;

void print(const char* what, const QList<double>& ms, const QList<double>& cpu, double aim)
{
    std::printf("%-28s median %7.1f ms, best %7.1f ms, processor median %7.1f ms over %lld runs (aim %.0f ms: %s)\n",
                what, median(ms), *std::min_element(ms.begin(), ms.end()), median(cpu),
                static_cast<long long>(ms.size()), aim, median(ms) <= aim ? "met" : "MISSED");
}

int fail(const QString& why)
{
    std::fprintf(stderr, "bench_statistics: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    editingtest::EditingHarness h;
    if (!h.fx->ok() || !h.fx->openConnections())
        return fail(QStringLiteral("no collection"));
    QString error;
    if (!fillCollection(*h.fx->databases().adoMainConn, items, &error))
        return fail(QStringLiteral("building the collection: ") + error);
    if (!h.openShown())
        return fail(QStringLiteral("the main window did not open"));
    frmCollection* w = h.w();

    QList<double> fills, sorts, fillCpu, sortCpu;
    QElapsedTimer t;
    QTableView* grid = w->tabStatistics->DataGridStatistics;
    // Until the grid's rows in view are painted.
    auto painted = [grid] {
        QApplication::processEvents();
        grid->viewport()->repaint();
    };
    for (int r = 0; r < runs; ++r) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        QApplication::processEvents();
        t.start();
        const double c0 = cpuMs();
        w->SSTab1->setCurrentIndex(arq::TabStatistics);
        painted();
        fills << double(t.nsecsElapsed()) / 1e6;
        fillCpu << cpuMs() - c0;
        if (w->tabStatistics->txtItemCount->text().toLongLong() < items)
            return fail(QStringLiteral("the tab shows %1 rows").arg(w->tabStatistics->txtItemCount->text()));
    }
    QHeaderView* header = grid->horizontalHeader();
    const int columns[] = {2, 5, 1, 18};   // Model, SerialNo, Manufacturer, purchPrice
    for (int r = 0; r < runs; ++r)
        for (int column : columns) {
            t.start();
            const double c0 = cpuMs();
            emit header->sectionClicked(column);
            painted();
            sorts << double(t.nsecsElapsed()) / 1e6;
            sortCpu << cpuMs() - c0;
        }
    if (!h.prompts.texts().isEmpty())
        return fail(QStringLiteral("unexpected message: ") + h.prompts.texts().first());
    std::printf("Statistics tab over %s items (total %s)\n", qPrintable(QString::number(items)),
                qPrintable(w->tabStatistics->txtTotalCost->text()));
    print("first screen (fill, paint)", fills, fillCpu, 150);
    print("header sort (sort, paint)", sorts, sortCpu, 150);
    return 0;
}

// The custom fields on a large collection: 100,000 items, each with a
// receipt, three item custom values and its statistics row, and a picture
// and receipt value for every tenth. Measures renaming an item heading (the
// statistics column's rename with the heading row, and the statistics
// recordset reopened) and opening an item custom-field window.
// Aims: a rename within 500 ms, a window open within 50 ms.
//
//   QT_QPA_PLATFORM=offscreen bench_custom_fields [items] [runs]
#include "app/run_session.h"
#include "schema/firearm_extra_fields.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "custom_fields/custom_field_windows.h"
#include "custom_fields/rules/statistics_headings.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "support/fixtures.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>

using arq::db::Connection;

namespace {

// Builds its collection in one transaction through prepared statements, then times three steps on
// it: renaming a heading, reopening the statistics recordset by itself, and opening a custom-field
// window. The rows go in before a recordset is opened on them, and the key of the last item is
// carried from the build to the window runs. Stopwatch takes each run's two times, and Figures
// collects them and prints the median against the aim. A missed aim is only printed: the exit code
// is 1 when a step fails or shows too little data, otherwise 0.
int fail(const QString& why)
{
    std::fprintf(stderr, "bench_custom_fields: %s\n", qPrintable(why));
    return 1;
}

// Values are bound by position, so their order must match the question marks of the prepared
// statement. The error text is written only on failure, so a caller may pass the same string
// through many calls.
bool exec(QSqlQuery& q, const QVariantList& values, QString* error)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

// Fills the tables item by item and stops at the first failed insert, before the commit. After
// success lastItem holds the key of the item inserted last, from which main works out the keys of
// the windows it opens.
bool buildCollection(Connection& conn, int items, qint64* lastItem, QString* error)
{
    // One transaction spans all inserts: six rows per item and a seventh for every tenth, so
    // 610,000 rows for 100,000 items. Without it SQLite would commit each row on its own.
    arq::db::Transaction tx(conn);
    QSqlQuery item(conn.database()), receipt(conn.database()), value(conn.database()), stats(conn.database()),
        receiptValue(conn.database());
    item.prepare(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, curValue) "
                                "VALUES (?, ?, 'Rifle', '.308', ?, ?)"));
    receipt.prepare(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, \"Date\", purchPrice) VALUES (?, '2020-01-02 00:00:00', ?)"));
    value.prepare(QStringLiteral("INSERT INTO auxFirearm (seqKey, columnKey, columnData) VALUES (?, ?, ?)"));
    receiptValue.prepare(QStringLiteral("INSERT INTO auxReceipt (seqKey, columnKey, columnData) VALUES (?, 'Column1', ?)"));
    // Only the key and the first three columns are bound; the other six get two blanks in every
    // row.
    stats.prepare(QStringLiteral("INSERT INTO customStatsTable (seqKey, \"Column1 Heading\", \"Column2 Heading\", "
                                 "\"Column3 Heading\", \"Column4 Heading\", \"Column5 Heading\", \"Column6 Heading\", "
                                 "\"Column7 Heading\", \"Column8 Heading\", \"Column9 Heading\") "
                                 "VALUES (?, ?, ?, ?, '  ', '  ', '  ', '  ', '  ', '  ')"));
    for (int i = 0; i < items; ++i) {
        // Item 1234 becomes Maker 34, Model 234, SN0001234 with the value 434 (100 + 1234 % 900).
        if (!exec(item, {QStringLiteral("Maker %1").arg(i % 300), QStringLiteral("Model %1").arg(i % 1000),
                         QStringLiteral("SN%1").arg(i, 7, 10, QLatin1Char('0')), 100 + i % 900},
                  error))
            return false;
        // SQLite keeps the last inserted row id per connection, and the five queries share one, so
        // the key must be read before the receipt is inserted.
        const qint64 key = item.lastInsertId().toLongLong();
        *lastItem = key;
        const QString a = QStringLiteral("Finish %1").arg(i % 17), b = QStringLiteral("Grips %1").arg(i % 13),
                      c = QStringLiteral("Box %1").arg(i % 101);
        // The statistics row repeats the same three texts as the custom values, so both tables
        // agree for each item. The chain ends at the first failure, which keeps that insert's
        // message in error.
        if (!exec(receipt, {key, 50 + i % 700}, error) || !exec(value, {key, QStringLiteral("Column1"), a}, error)
            || !exec(value, {key, QStringLiteral("Column2"), b}, error)
            || !exec(value, {key, QStringLiteral("Column3"), c}, error) || !exec(stats, {key, a, b, c}, error))
            return false;
        if (i % 10 == 0 && !exec(receiptValue, {key, QStringLiteral("Dealer %1").arg(i % 50)}, error))
            return false;
    }
    if (!tx.commit()) {
        *error = conn.lastError().description;
        return false;
    }
    return true;
}

// Wall-clock and CPU time of one run: the machine may be shared, and the
// CPU time tells what the work itself costs.
class Stopwatch {
public:
    void start()
    {
        m_wall.start();
        m_cpu = cpuNs();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return double(cpuNs() - m_cpu) / 1e6; }

private:
    // This clock counts every thread of the process, so the CPU time of a step can exceed its wall
    // time when threads work side by side.
    static qint64 cpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};

// Both lists grow together, one entry per run. print() needs at least one run, because it reads
// the largest entry; main makes sure of that by raising the run count to 1 or more.
struct Figures {
    QList<double> wall, cpu;
    void add(const Stopwatch& t)
    {
        // The stopwatch is not stopped but read, so add() belongs directly after the measured
        // step, before any checks.
        wall << t.wallMs();
        cpu << t.cpuMs();
    }
    static double median(const QList<double>& v) { return bench::median(v); }
    void print(const char* what, double aimMs) const
    {
        // Only the wall median decides the verdict, and a median equal to the aim counts as met.
        const double m = median(wall);
        std::printf("%-42s wall median %7.1f ms max %7.1f   cpu median %7.1f ms   aim %4.0f ms: %s\n", what, m,
                    *std::max_element(wall.begin(), wall.end()), median(cpu), aimMs,
                    m <= aimMs ? "met" : "MISSED");
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and is then raised to 1; the default applies only
    // when the argument is absent.
    const int items = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 7;

    arq::ScriptedPrompts prompts;
    arqtest::CollectionFixture fx;
    if (!fx.ok() || !fx.openConnections())
        return fail(QStringLiteral("cannot make the collection: ") + fx.error());
    fx.session().setFirearmExtraFields(arq::firearmExtraFields());
    fx.session().setAccessLevel(QStringLiteral("3"));
    Connection& conn = *fx.databases().adoMainConn;
    Stopwatch timer;
    timer.start();
    qint64 lastItem = 0;
    QString error;
    if (!buildCollection(conn, items, &lastItem, &error))
        return fail(QStringLiteral("building the collection: ") + error);
    std::printf("collection of %d items built in %.1f s\n", items, timer.wallMs() / 1000.0);
    const auto aux = std::make_shared<arq::AuxRecordsets>();   // as the main window holds them
    arq::openAuxRecordsets(*aux, conn);
    arq::CustomHeadingsKeeper keeper(fx.session());
    arq::classCFHeadings& headings = keeper.headings();
    // The statistics rows as the Statistics page holds them: a heading change reopens them.
    const auto statistics = std::make_shared<arq::db::Recordset>();
    // setColumnHeading() is not handed this recordset, so it has to be registered here before the
    // first rename.
    headings.followStatisticsRows(statistics);
    if (!headings.refreshAdoStatisticsRS(*statistics, headings.strCustomStatsSQL(), nullptr))
        return fail(QStringLiteral("the statistics do not open"));

    // (1) Renaming item heading 2 back and forth.
    Figures rename;
    for (int r = 0; r < runs; ++r) {
        // The two names alternate so that each run really changes the heading: even runs set
        // Barrel Length, odd runs put the column's built name back.
        const QString text = r % 2 == 0 ? QStringLiteral("Barrel Length") : QStringLiteral("Column2 Heading");
        QString message;
        timer.start();
        const bool ok = headings.setColumnHeading(2, text, &message, aux.get());
        rename.add(timer);
        // The count is compared with "less than", so rows beyond those built here are accepted.
        if (!ok || !statistics->isOpen() || statistics->recordCount() < items)
            return fail(QStringLiteral("the rename failed: ") + message);
    }
    rename.print("rename an item heading (with statistics)", 500);
    Figures reopen;
    for (int r = 0; r < runs; ++r) {
        timer.start();
        headings.refreshAdoStatisticsRS(*statistics, headings.strCustomStatsSQL(), nullptr);
        reopen.add(timer);
    }
    reopen.print("  of which the statistics reopen", 500);

    // (2) Opening the item custom-field window of the last item and of an
    // item in the middle.
    Figures opening;
    for (int r = 0; r < runs; ++r) {
        // Odd runs step back by half the items, 50,000 keys for 100,000 items. This counts on the
        // built items having consecutive keys.
        const qint64 key = r % 2 == 0 ? lastItem : lastItem - items / 2;
        timer.start();
        frmCustomFields* f = frmCustomFields::showWindow(arq::CustomFieldKind::Firearm, key,
                                                         QStringLiteral("Item %1").arg(key), arq::runSession(),
                                                         keeper, aux);
        // Handling the pending events inside the timing makes the window's queued work part of the
        // figure.
        QApplication::processEvents();
        opening.add(timer);
        // Each built item has three custom values, so an empty first box means they did not reach
        // the window.
        if (f->boxText(0).isEmpty())
            return fail(QStringLiteral("the window shows no values"));
        // Deleted after the time is taken, so closing costs nothing in the figure and the next run
        // does not find this window.
        delete f;
    }
    opening.print("open an item custom-field window", 50);
    arq::closeAuxRecordSets(*aux);
    return 0;
}

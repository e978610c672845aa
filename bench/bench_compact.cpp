// Compact and Repair on a large collection: N items (default 300,000), a
// third of them deleted before each run so that the compaction has pages to
// take back. Each run starts from the same file (written into place through
// SQLite, and the rows deleted, before the clock starts) and times the whole
// compaction: the safety copy,
// the check of every page and the compaction itself. Prints the median,
// the fastest and the slowest run, and the file's size before and after.
//
//   QT_QPA_PLATFORM=offscreen bench_compact [items] [runs]
#include "bench_support.h"
#include "core/rules/compact.h"
#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 300000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    arqtest::CollectionFixture fx;
    if (!fx.ok()) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(fx.error()));
        return 1;
    }
    const QString base = fx.file(QStringLiteral("base.db"));
    {
        arq::db::Connection c;
        QString error;
        if (!c.open(fx.collectionPath())
            || !bench::runInOneTransaction(
                c,
                {bench::counter(items)
                     + QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, "
                                      "Comments, curValue) SELECT 'Maker ' || (i % 300), 'Model ' || (i % 1000), "
                                      "'Rifle', '.22', 'SN-' || i, printf('%.100c', 'x'), i % 5000 FROM n")},
                &error)) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(error.isEmpty() ? c.lastError().description : error));
            return 1;
        }
    }
    arq::db::DbError error;
    if (!arq::backupDatabase(fx.collectionPath(), base, &error)) {
        std::fprintf(stderr, "base copy: %s\n", qPrintable(error.description));
        return 1;
    }

    QList<double> times;
    qint64 before = 0, after = 0;
    for (int run = 0; run < runs; ++run) {
        if (!arq::replaceCollectionDatabase(base, &error)) {
            std::fprintf(stderr, "reset: %s\n", qPrintable(error.description));
            return 1;
        }
        {
            arq::db::Connection c;
            if (!c.open(arq::collectionDbPath()) || !c.execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey % 3 = 0"))) {
                std::fprintf(stderr, "delete: %s\n", qPrintable(c.lastError().description));
                return 1;
            }
        }
        before = QFileInfo(arq::collectionDbPath()).size();
        arq::RuleNotice failure;
        QElapsedTimer clock;
        clock.start();
        const bool ok = arq::compactDatabase(&failure);
        times << clock.nsecsElapsed() / 1e6;
        if (!ok) {
            std::fprintf(stderr, "compact: %s\n", qPrintable(failure.text));
            return 1;
        }
        after = QFileInfo(arq::collectionDbPath()).size();
    }
    std::sort(times.begin(), times.end());
    std::printf("compact %d items (%d runs): median %.0f ms, min %.0f, max %.0f; file %lld -> %lld bytes\n", items,
                runs, bench::median(times), times.first(), times.last(), before, after);
    return 0;
}

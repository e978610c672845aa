// Printed reports: laying out and writing to PDF a 100,000-row detail report
// (goal: at least 300 pages a second), the bound book of 10,000 items (goal:
// 3 s at most), 3,000 labels (goal: 3 s at most), and the preview's first
// page of a 100,000-row report with its rows in memory (goal: 1 s at most).
#include "reports/engine/report_layout.h"
#include "reports/engine/report_painter.h"
#include "reports/engine/report_preview.h"
#include "reports/report_layouts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace arq::report;
using namespace arq::reports;

namespace {

const char* kMakers[] = {"Colt", "Winchester", "Smith & Wesson", "Remington", "Ruger", "Browning", "Mauser", "Walther"};
const char* kTypes[] = {"Revolver", "Rifle", "Shotgun", "Pistol"};

std::shared_ptr<ReportTable> itemRows(int n)
{
    auto t = std::make_shared<ReportTable>(QStringList{
        "BarCodeValue", "Manufacturer", "Importer", "Model", "Type", "CalOrGauge", "SerialNo", "ConditionCode",
        "purchPrice", "curValue", "RecDate", "Comments", "RecName", "DispDate", "DispName", "DispNonLicID",
        "DispNonLicDOB", "DispAlienResDoc"});
    t->reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool sold = i % 4 == 0;
        t->addRow({qint64(i + 1), QString::fromLatin1(kMakers[i % 8]), i % 5 ? QString() : QStringLiteral("Century Arms"),
                   QStringLiteral("Model %1").arg(i % 97), QString::fromLatin1(kTypes[i % 4]), QStringLiteral(".45 Colt"),
                   QStringLiteral("SN-%1").arg(100000 + i), QStringLiteral("Very Good"), 100.0 + i % 1000 * 1.25,
                   250.0 + i % 700, QStringLiteral("2010-05-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                   i % 10 ? QString() : QStringLiteral("Bought at the spring show with the original box and papers"),
                   QStringLiteral("Mr. John A Smith, Jr. , 1-23-456-01-2A-12345, 1 Main St, , Springfield, OH, 45402"),
                   sold ? QVariant(QStringLiteral("2015-07-04 00:00:00")) : QVariant(),
                   sold ? QVariant(QStringLiteral("Mrs. Mary B Jones, , , 7 Elm St, , Springfield, OH, 45402")) : QVariant(),
                   sold ? QVariant(QStringLiteral("Driver License")) : QVariant(),
                   sold ? QVariant(QStringLiteral("1980-05-06")) : QVariant(), QVariant()});
    }
    return t;
}

struct Timing {
    double layout = 0, pdf = 0;
    int pages = 0;
};

Timing toPdf(const Report& r, std::shared_ptr<const ReportData> rows, const QString& path)
{
    Timing t;
    QElapsedTimer timer;
    timer.start();
    const auto doc = layoutReport(r, std::move(rows));
    t.layout = timer.nsecsElapsed() / 1e9;
    timer.restart();
    writePdf(*doc, path);
    t.pdf = timer.nsecsElapsed() / 1e9;
    t.pages = doc->pageCount();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With a folder as argument the PDFs stay there for a look.
    QTemporaryDir temp;
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path());
    dir.mkpath(QStringLiteral("."));
    LayoutContext ctx{QStringLiteral("Jane Owner"), QStringLiteral("1-23-456-01-2A-12345"), {}};

    {
        const auto rows = itemRows(100000);
        Report r = rptDescription2(ctx);
        const Timing t = toPdf(r, rows, dir.filePath(QStringLiteral("detail.pdf")));
        std::printf("detail report, 100000 rows: %d pages, layout %.2f s, PDF %.2f s, %.0f pages/s (goal >= 300), %lld KiB\n",
                    t.pages, t.layout, t.pdf, t.pages / (t.layout + t.pdf),
                    QFileInfo(dir.filePath(QStringLiteral("detail.pdf"))).size() / 1024);

        QElapsedTimer timer;
        timer.start();
        const auto doc = layoutReport(r, rows);
        auto* preview = ReportPreview::showDocument(doc);
        preview->repaint();
        QApplication::processEvents();
        std::printf("preview of 100000 rows: first page shown after %.2f s (goal <= 1 s), %d pages\n",
                    timer.nsecsElapsed() / 1e9, doc->pageCount());
        preview->close();
    }
    {
        Report r = rptCR1(ctx);
        const Timing t = toPdf(r, itemRows(10000), dir.filePath(QStringLiteral("book.pdf")));
        std::printf("bound book, 10000 items: %d pages, layout %.2f s, PDF %.2f s, total %.2f s (goal <= 3 s)\n", t.pages,
                    t.layout, t.pdf, t.layout + t.pdf);
    }
    {
        Report r = rptLabels();
        r.setMargins(720, 720, 6300, 180);
        const Timing t = toPdf(r, itemRows(3000), dir.filePath(QStringLiteral("labels.pdf")));
        std::printf("labels, 3000 items: %d pages, layout %.2f s, PDF %.2f s, total %.2f s (goal <= 3 s)\n", t.pages,
                    t.layout, t.pdf, t.layout + t.pdf);
        Report b = rptBarCodeLabels();
        const Timing tb = toPdf(b, itemRows(3000), dir.filePath(QStringLiteral("barlabels.pdf")));
        std::printf("bar-code labels, 3000 items: %d pages, total %.2f s (goal <= 3 s)\n", tb.pages, tb.layout + tb.pdf);
    }
    return 0;
}

// Printed reports: laying out and writing to PDF a 100,000-row detail report
// (goal: at least 300 pages a second), the bound book of 10,000 items (goal:
// 3 s at most), 3,000 labels (goal: 3 s at most), the preview's first page
// of a 100,000-row report with its rows in memory, and the whole way of a
// Reports menu command over a collection of 100,000 items: from OK in the
// criteria dialog to the preview with its first page painted (goal: 1 s at
// most for both).
//
//   QT_QPA_PLATFORM=offscreen bench_reports [folder for the PDFs, "" for none] [runs]
#include "custom_fields/rules/statistics_headings.h"
#include "reports/rules/classFFL.h"
#include "app/run_session.h"
#include "platform/prompt.h"
#include "reports/rules/classFFL.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_painter.h"
#include "reports/engine/report_preview.h"
#include "reports/frmReportCriteria.h"
#include "reports/report_commands.h"
#include "reports/report_layouts.h"
#include "schema/firearm_extra_fields.h"
#include "support/fixtures.h"

#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace arq::report;
using namespace arq::reports;

namespace {

// itemRows picks from these with i % 8 and i % 4, so those divisors must change with the number of
// entries.
const char* kMakers[] = {"Colt", "Winchester", "Smith & Wesson", "Remington", "Ruger", "Browning", "Mauser", "Walther"};
const char* kTypes[] = {"Revolver", "Rifle", "Shotgun", "Pistol"};

// Makes the rows in memory, without a database, for the layout measurements. addRow takes its
// values by position, so the 18 values must stay in the order of the 18 names.
std::shared_ptr<ReportTable> itemRows(int n)
{
    auto t = std::make_shared<ReportTable>(QStringList{
        "BarCodeValue", "Manufacturer", "Importer", "Model", "Type", "CalOrGauge", "SerialNo", "ConditionCode",
        "purchPrice", "curValue", "RecDate", "Comments", "RecName", "DispDate", "DispName", "DispNonLicID",
        "DispNonLicDOB", "DispAlienResDoc"});
    t->reserve(n);
    for (int i = 0; i < n; ++i) {
        // The type is also chosen by i % 4, so every sold item here is a Revolver. Unsold items
        // carry Null in all the disposition columns.
        const bool sold = i % 4 == 0;
        // The remainder is taken before the multiplication: for i = 1234 the purchase price is 100
        // + 234 * 1.25 = 392.5. Days stay between 01 and 28. Every fifth item has an importer and
        // every tenth a comment, so rows with and without long text are mixed.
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

// Both times are in seconds.
struct Timing {
    double layout = 0, pdf = 0;
    int pages = 0;
};

// Times laying out and writing separately, so a slow result can be traced to one of them. Rows
// built in the call's argument list are ready before the timer starts and do not count.
Timing toPdf(const Report& r, std::shared_ptr<const ReportData> rows, const QString& path)
{
    Timing t;
    QElapsedTimer timer;
    timer.start();
    // Only this function's pointer is given up; the table itself is shared, so a caller that kept
    // its own pointer can use the same rows again, as the detail report does for its preview.
    const auto doc = layoutReport(r, std::move(rows));
    t.layout = timer.nsecsElapsed() / 1e9;
    timer.restart();
    writePdf(*doc, path);
    t.pdf = timer.nsecsElapsed() / 1e9;
    t.pages = doc->pageCount();
    return t;
}

// 100,000 items with their acquisitions, a third of them sold, made by
// SQLite itself from a counter.
bool fillCollection(arq::db::Connection& conn, int items, QString* error)
{
    // The text goes in front of the first INSERT and has to supply the n, with its column i, that
    // the statement selects from.
    const QString counter = bench::counter(items);
    // The order matters: receipts and dispositions are selected from the Firearm rows, so those
    // must exist first. The SN- pattern limits both to serial numbers of the form written by the
    // first step. Multiplying before taking the remainder scatters neighbouring items: i = 1 gives
    // Maker 119 and Model 729, i = 2 gives Maker 238 and Model 458.
    const QStringList steps = {
        counter + QStringLiteral(
            "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer, ConditionCode, CandR, "
            "curValue, dateCurValue, Comments) "
            "SELECT 'Maker ' || (i * 7919 % 300), 'Model ' || (i * 104729 % 1000), "
            "CASE i % 4 WHEN 0 THEN 'Revolver' WHEN 1 THEN 'Rifle' WHEN 2 THEN 'Shotgun' ELSE 'Pistol' END, "
            "'.' || (i % 50) || ' cal', 'SN-' || i, CASE WHEN i % 5 = 0 THEN 'Century Arms' END, 'Very Good', "
            "i % 3 = 0, (i * 37 % 500000) / 100.0, date('1990-01-01', '+' || (i % 12000) || ' days'), "
            "CASE WHEN i % 10 = 0 THEN 'Bought at the spring show with the original box and papers' END FROM n"),
        QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                       "SELECT seqKey, 1, date('1990-01-01', '+' || (seqKey % 12000) || ' days'), "
                       "(seqKey * 31 % 300000) / 100.0 FROM Firearm WHERE SerialNo LIKE 'SN-%'"),
        QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) "
                       "SELECT seqKey, 2, date('2020-01-01', '+' || (seqKey % 1500) || ' days'), "
                       "(seqKey * 43 % 400000) / 100.0 FROM Firearm WHERE SerialNo LIKE 'SN-%' AND seqKey % 3 = 0"),
    };
    return bench::runInOneTransaction(conn, steps, error);
}

using bench::median;

// On POSIX systems this adds up the processor time of all the program's threads, so the difference
// can be larger than the time on the clock when several work at once.
double processorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The condensed list (purchase price) of every item, as the Reports menu
// runs it: the criteria dialog answered with OK, the report's rows read,
// the preview opened and its first page painted. Then the time until the
// whole report is laid out (its page count known).
void measureCommand(int items, int runs)
{
    arqtest::CollectionFixture fx;
    QString error;
    if (!fx.ok() || !fx.openConnections() || !fillCollection(*fx.databases().adoMainConn, items, &error)) {
        std::fprintf(stderr, "collection: %s %s\n", qPrintable(fx.error()), qPrintable(error));
        return;
    }
    fx.session().setFirearmExtraFields(arq::firearmExtraFields());
    fx.session().setOwnerName(QStringLiteral("Jane Owner"));
    arq::ScriptedPrompts prompts;
    QList<double> firstPage, firstPageCpu, whole;
    int pages = 0;
    qint64 rows = 0;
    arq::CustomHeadingsKeeper headings(fx.session());
    arq::LicenceKeeper licence;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        double cpuStart = 0;
        // The handler runs when the command shows its dialog, inside commands.run below. Starting
        // the clock there leaves the building of the dialog out of the figure. It captures clock
        // and cpuStart by reference, so both must live until run returns. One handler is queued
        // for each run.
        prompts.queueDialog([&](QDialog* d) {
            clock.start();
            cpuStart = processorSeconds();
            // The cast is unchecked: it relies on the first dialog the command shows being the
            // criteria dialog. The click runs the button's own handler before the dialog is
            // reported as accepted.
            static_cast<frmReportCriteria*>(d)->OKButton->click();
            return int(QDialog::Accepted);
        });
        ReportCommands commands;
        ReportRun how;
        how.session = &fx.session();
        how.environment.customHeadings = &headings;
        how.licenseNumber = licence.licence().LicenseNumber();
        // Returns once the dialog has been answered. Without a preview, the texts collected by the
        // scripted prompts are printed to tell why.
        ReportPreview* preview = commands.run(QStringLiteral("mnuCondensedFormatPP"), how);
        if (!preview) {
            std::fprintf(stderr, "no preview: %s\n", qPrintable(prompts.texts().join(u'\n')));
            return;
        }
        // No event loop is running here, so the events are handled by hand until the first page
        // has been painted.
        while (preview->pagesDrawn() == 0)
            QApplication::processEvents();
        // Both first-page figures must be taken before pageCount is called, as that call waits for
        // the rest of the layout.
        firstPage << clock.nsecsElapsed() / 1e9;
        firstPageCpu << processorSeconds() - cpuStart;
        pages = preview->document().pageCount();   // waits for the whole layout
        rows = preview->document().data->rowCount();
        // Counted from the same click on OK, so it includes the time to the first page.
        whole << clock.nsecsElapsed() / 1e9;
        preview->close();
        // Objects released with deleteLater wait for an event loop, and the program never enters
        // one. Sending the deferred deletes clears what closing the preview has queued, so that it
        // does not pile up from run to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The median decides between met and MISSED; the best run is shown only for comparison.
    std::printf("OK to first preview page, %lld rows (median of %lld runs): %.2f s (best %.2f s, goal <= 1 s: %s), "
                "processor %.2f s; whole layout, %d pages: %.2f s\n",
                rows, static_cast<long long>(runs), median(firstPage),
                *std::min_element(firstPage.begin(), firstPage.end()), median(firstPage) <= 1.0 ? "met" : "MISSED",
                median(firstPageCpu), pages, median(whole));
    // Listed in the order they ran, so a slow first run or a wide spread can be seen behind the
    // median.
    QStringList each;
    for (double t : firstPage)
        each << QString::number(t, 'f', 2);
    std::printf("  each run: %s s\n", qPrintable(each.join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With a folder as argument the PDFs stay there for a look.
    QTemporaryDir temp;
    // A missing or empty first argument chooses the temporary folder, which is removed with the
    // PDFs when main ends.
    const QDir dir(argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : temp.path());
    // Creates the chosen folder itself if it does not exist yet.
    dir.mkpath(QStringLiteral("."));
    // Text that is not a number becomes 0 and is raised to 1, so there is at least one result to
    // take the median of; without the argument there are five runs.
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    LayoutContext ctx{QStringLiteral("Jane Owner"), QStringLiteral("1-23-456-01-2A-12345"), {}};
    measureCommand(100000, runs);

    {
        // Kept in a variable because the PDF and the preview below both lay out this one table.
        const auto rows = itemRows(100000);
        Report r = rptDescription2(ctx);
        const Timing t = toPdf(r, rows, dir.filePath(QStringLiteral("detail.pdf")));
        // The rate counts both stages: 3,000 pages with 2 s of layout and 8 s of PDF would come to
        // exactly 300 pages a second.
        std::printf("detail report, 100000 rows: %d pages, layout %.2f s, PDF %.2f s, %.0f pages/s (goal >= 300), %lld KiB\n",
                    t.pages, t.layout, t.pdf, t.pages / (t.layout + t.pdf),
                    QFileInfo(dir.filePath(QStringLiteral("detail.pdf"))).size() / 1024);

        QElapsedTimer timer;
        timer.start();
        // start hands over a layout that may still be going on, so the preview can show its first
        // page before the rest is ready. That is why the first page and the end of the layout are
        // waited for separately.
        auto* preview = ReportPreview::showDocument(ReportLayout::start(r, rows));
        while (preview->pagesDrawn() == 0)
            QApplication::processEvents();
        const double shown = timer.nsecsElapsed() / 1e9;
        // The events go on being handled while the layout finishes; the page count printed below
        // is asked for only after that.
        while (!preview->layoutComplete())
            QApplication::processEvents();
        std::printf("preview of 100000 rows: first page shown after %.2f s (goal <= 1 s), all %d pages laid out after %.2f s\n",
                    shown, preview->document().pageCount(), timer.nsecsElapsed() / 1e9);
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
        // Set before toPdf, which lays the report out with the margins it has at that moment.
        r.setMargins(720, 720, 6300, 180);
        const Timing t = toPdf(r, itemRows(3000), dir.filePath(QStringLiteral("labels.pdf")));
        std::printf("labels, 3000 items: %d pages, layout %.2f s, PDF %.2f s, total %.2f s (goal <= 3 s)\n", t.pages,
                    t.layout, t.pdf, t.layout + t.pdf);
        // Uses a fresh set of the same 3,000 rows, whose BarCodeValue runs from 1 to 3000.
        Report b = rptBarCodeLabels();
        const Timing tb = toPdf(b, itemRows(3000), dir.filePath(QStringLiteral("barlabels.pdf")));
        std::printf("bar-code labels, 3000 items: %d pages, total %.2f s (goal <= 3 s)\n", tb.pages, tb.layout + tb.pdf);
    }
    return 0;
}

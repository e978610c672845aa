// The wizard's preview grid reads its rows a window at a time: a report
// whose query is a cross join without practical end opens at once with its
// first rows, scrolling on reads on while only a bounded number of rows is
// held, a header sort the user stops leaves the rows as they were, and a
// printout reads every row in the order the grid shows them.
#include "report_wizard/report_windows.h"
#include "app/run_session.h"
#include "wizard_harness.h"

#include "platform/db/connection.h"
#include "platform/widgets/interruptible_query.h"
#include "platform/widgets/windowed_rows_model.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/grid_print_panel.h"
#include "support/pdf_reader.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

using namespace arq::wizard;
using arq::WindowedRowsModel;

namespace {

// Every item with every other, n times over: 5^n rows of the fixture's five items.
QString crossJoin(int tables, const QString& selectList)
{
    QString sql = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM Firearm t1");
    for (int i = 2; i <= tables; ++i)
        sql += QStringLiteral(" CROSS JOIN Firearm t%1").arg(i);
    return sql;
}

} // namespace

class TestPreviewRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { wiztest::isolateSettings(m_settings); }
    void init();
    void cleanup();
    void endlessJoinShowsItsFirstRowsAndHoldsAWindowOfThem();
    void stoppedSortKeepsTheRowsAsTheyWere();
    void printoutReadsEveryRowInTheShownOrder();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
    arq::db::Connection& conn() { return *m_fx->databases().adoMainConn; }
    QTemporaryDir m_settings;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestPreviewRows::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    m_wizard.context.databases = &m_fx->databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
}

void TestPreviewRows::cleanup()
{
    wiztest::closeWindows();
    m_fx.reset();
}

void TestPreviewRows::endlessJoinShowsItsFirstRowsAndHoldsAWindowOfThem()
{
    // 5^14 (about six thousand million) rows: read whole, they never end.
    const QString sql = crossJoin(14, QStringLiteral("t1.Model AS Model, t14.Manufacturer AS Maker"));
    arq::ScriptedPrompts prompts;
    arq::ScriptedProgress progress;
    progress.queueCancel();   // a preview that waits for every row is stopped here
    QVERIFY(showReportPreview(m_previewGrid, m_wizard.context, sql, nullptr));
    QCOMPARE(progress.shown(), QStringList());
    QCOMPARE(prompts.texts(), QStringList());

    arq::frmGridArray* w = m_previewGrid.existing();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), previewCaption(m_wizard.context.profile));
    WindowedRowsModel& rows = w->rows();
    QCOMPARE(rows.rowsKnown(), WindowedRowsModel::kWindow);
    QVERIFY(!rows.allRowsKnown());
    // Each row as SQLite yields it.
    auto expected = [&](qint64 row, const QString& field) {
        return conn().scalar(QStringLiteral("SELECT %1 FROM (%2) LIMIT 1 OFFSET %3").arg(field, sql).arg(row)).value();
    };
    QCOMPARE(w->DataGrid1->model()->data(w->DataGrid1->model()->index(0, 0)).toString(),
             expected(0, QStringLiteral("Model")).toString());

    // Scrolled down window by window: the rows read on, the memory does not grow.
    const qint64 windows = WindowedRowsModel::kWindowsKept * 3;
    for (qint64 i = 0; i < windows; ++i) {
        w->DataGrid1->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(!w->DataGrid1->model()->data(w->DataGrid1->model()->index(rows.rowCount() - 1, 1)).isNull());
    }
    QVERIFY2(rows.rowsKnown() > windows * WindowedRowsModel::kWindow / 2, qPrintable(QString::number(rows.rowsKnown())));
    QVERIFY2(rows.rowsHeld() <= WindowedRowsModel::kWindow * WindowedRowsModel::kWindowsKept,
             qPrintable(QString::number(rows.rowsHeld())));
    const qint64 last = rows.rowsKnown() - 1;
    QCOMPARE(rows.value(last, 1), expected(last, QStringLiteral("Maker")));
    // The first rows, long dropped, are read again as they were.
    for (const qint64 row : {qint64(0), qint64(1), WindowedRowsModel::kWindow + 7})
        QCOMPARE(rows.value(row, 1), expected(row, QStringLiteral("Maker")));
    QVERIFY(rows.rowsHeld() <= WindowedRowsModel::kWindow * WindowedRowsModel::kWindowsKept);
    QCOMPARE(progress.pending(), 1);   // never asked
}

void TestPreviewRows::stoppedSortKeepsTheRowsAsTheyWere()
{
    // Sorting every row of an endless join takes as long as reading them.
    const QString sql = crossJoin(14, QStringLiteral("t1.Model AS Model, t14.Manufacturer AS Maker"));
    arq::ScriptedPrompts prompts;
    arq::ScriptedProgress progress;
    QVERIFY(showReportPreview(m_previewGrid, m_wizard.context, sql, nullptr));
    arq::frmGridArray* w = m_previewGrid.existing();
    QVERIFY(w);
    const QVariant first = w->rows().value(0, 1);
    progress.queueCancel();
    emit w->DataGrid1->horizontalHeader()->sectionClicked(1);
    QCOMPARE(progress.shown(), QStringList{arq::kQueryRunning});
    QCOMPARE(prompts.texts(), QStringList{"The query was cancelled."});
    QCOMPARE(w->sort(), QString());
    QCOMPARE(w->rows().rowsKnown(), WindowedRowsModel::kWindow);
    QCOMPARE(w->rows().value(0, 1), first);
    // The connection reads and writes on as before.
    QVERIFY(conn().execute(QStringLiteral("UPDATE Firearm SET Model = Model")));
}

void TestPreviewRows::printoutReadsEveryRowInTheShownOrder()
{
    // 5^5 = 3125 rows: several windows of the grid and shares of the printout.
    const QString sql = crossJoin(
        5, QStringLiteral("t1.seqKey || '-' || t2.seqKey || '-' || t3.seqKey || '-' || t4.seqKey || '-' || t5.seqKey "
                          "AS Code, t5.Manufacturer AS Maker"));
    arq::ScriptedPrompts prompts;
    QVERIFY(showReportPreview(m_previewGrid, m_wizard.context, sql, nullptr));
    arq::frmGridArray* w = m_previewGrid.existing();
    QVERIFY(w);
    // Sorted by the maker, descending: the ties in the query's own order.
    emit w->DataGrid1->horizontalHeader()->sectionClicked(1);
    emit w->DataGrid1->horizontalHeader()->sectionClicked(1);
    QCOMPARE(w->sort(), QStringLiteral("Maker DESC"));
    QVERIFY(w->rows().rowsKnown() < 3125);

    arq::GridPrintPanel* panel = w->Picture1;
    QPrinter& printer = panel->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const QString pdf = m_fx->file(QStringLiteral("rows.pdf"));
    printer.setOutputFileName(pdf);
    prompts.queuePrinter(true);
    QVERIFY(panel->print());
    QVERIFY(w->rows().rowsHeld() <= WindowedRowsModel::kWindow * WindowedRowsModel::kWindowsKept);

    // The codes printed, page after page, are the grid's rows in its order.
    const QString text = arqtest::pdfText(pdf, true);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QStringList printed;
    static const QRegularExpression code(QStringLiteral("\\b\\d+-\\d+-\\d+-\\d+-\\d+\\b"));
    for (auto it = code.globalMatch(text); it.hasNext();)
        printed << it.next().captured();
    QCOMPARE(printed.size(), 3125);
    QStringList shown;
    WindowedRowsModel& rows = w->rows();
    for (qint64 r = 0; r < 3125; ++r) {
        while (r >= rows.rowsKnown() && rows.canFetchMore({}))
            rows.fetchMore({});
        shown << rows.value(r, 0).toString();
    }
    QVERIFY(rows.allRowsKnown());
    QCOMPARE(printed, shown);
    // Sorted indeed: the first maker printed is the last in order.
    const QString lastMaker =
        conn().scalar(QStringLiteral("SELECT max(Manufacturer COLLATE NOCASE) FROM Firearm")).value().toString();
    QCOMPARE(rows.value(0, 1).toString(), lastMaker);
    QVERIFY(text.contains(QStringLiteral("Page 1 of ")));
}

QTEST_MAIN(TestPreviewRows)
#include "tst_preview_rows.moc"

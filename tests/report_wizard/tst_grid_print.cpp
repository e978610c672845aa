// The preview grid window and its printout: the header-click sort, the
// margins of the print panel, and the grid printed to a PDF file read back
// with pdftotext (headers, page footers, a long cell cut to its width).
#include "app/run_session.h"
#include "platform/db/schema_registry.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/grid_print_panel.h"
#include "report_wizard/rules/grid_layout.h"
#include "support/close_while_modal.h"
#include "support/fixtures.h"

#include "platform/databases.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace arq;

namespace {

// The two ends differ on purpose: a printout that contains the start but not ENDMARK shows that
// the cell was cut. The 200 letters between them make the note 215 characters long.
const QString kLongNote = QStringLiteral("Longnote") + QString(200, QLatin1Char('x')) + QStringLiteral("ENDMARK");

// Runs the external pdftotext and returns what it writes to standard output, which the final "-"
// selects in place of a file. A program that is not installed or does not end within 30 seconds
// gives an empty string, so callers check for that before looking for words.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestGridPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void headerClicksToggleTheSort();
    void printsToPdfWithHeadersPagesAndFittedCells();
    void refusesMarginsThatAreNotNumbers();
    void clampsMarginsOnLeavingTheBox();
    void cancelledDialogPrintsNothing();
    void reportsAPrinterThatCannotStart();
    void closingTheWindowWhileItsDialogIsOpenIsSafe_data();
    void closingTheWindowWhileItsDialogIsOpenIsSafe();

private:
    frmGridArray* openTrips(int extraRows);
    // Keeps the one grid window of a test. It hands the same window out again when openTrips is
    // called a second time, which the PDF test relies on.
    PreviewGridKeeper m_previewGrid;
    // Made anew in init for each test function, so the trips one test inserts are not there for
    // the next.
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestGridPrint::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
}

void TestGridPrint::cleanup()
{
    // Null when the test has already destroyed the window itself, as the closing test does. The
    // window goes before the fixture because its rows come from the fixture's connection.
    if (auto* w = m_previewGrid.existing())
        delete w;
    m_fx.reset();
}

// Adds extraRows trips to the fixture's own and shows the whole table in the grid. The new rows
// have consecutive dates from 1 January 2021 and places "Range 000", "Range 001" and so on, padded
// to three digits so that they sort as text in number order. Only the first new row has the long
// note; with 0 the fixture's trip is shown alone.
frmGridArray* TestGridPrint::openTrips(int extraRows)
{
    db::Connection& conn = *m_fx->databases().adoMainConn;
    // One transaction for all inserts, committed before the grid reads the table; the PDF test
    // inserts more than a page of rows.
    conn.beginTransaction();
    for (int i = 0; i < extraRows; ++i)
        conn.execute(QStringLiteral("INSERT INTO fieldTrip (FieldTripDate, Location, Notes) VALUES (?, ?, ?)"),
                     {QDate(2021, 1, 1).addDays(i), QStringLiteral("Range %1").arg(i, 3, 10, QLatin1Char('0')),
                      i == 0 ? kLongNote : QString()});
    conn.commit();
    frmGridArray::HandOff h;
    h.sql = QStringLiteral("SELECT fieldTripID, FieldTripDate, Location, Notes FROM fieldTrip ORDER BY fieldTripID");
    h.gridCaption = QStringLiteral("Trips of the fixture");
    return m_previewGrid.showRows(conn, h);
}

void TestGridPrint::headerClicksToggleTheSort()
{
    // Gives four rows: the fixture's "North Range" and "Range 000" to "Range 002". Ascending by
    // place therefore begins with North Range and descending with Range 002.
    frmGridArray* w = openTrips(3);
    WindowedRowsModel& rs = w->rows();
    const int location = rs.fieldIndex(QStringLiteral("Location"));
    const int date = rs.fieldIndex(QStringLiteral("FieldTripDate"));
    // The header's signal is emitted directly, so the test needs no pixel position of the column.
    emit w->DataGrid1->horizontalHeader()->sectionClicked(location);
    QCOMPARE(w->sort(), QStringLiteral("Location ASC"));
    QCOMPARE(rs.value(0, location).toString(), QStringLiteral("North Range"));
    emit w->DataGrid1->horizontalHeader()->sectionClicked(location);
    QCOMPARE(w->sort(), QStringLiteral("Location DESC"));
    QCOMPARE(rs.value(0, location).toString(), QStringLiteral("Range 002"));
    emit w->DataGrid1->horizontalHeader()->sectionClicked(location);
    QCOMPARE(w->sort(), QStringLiteral("Location ASC"));
    // Another column starts ascending; back on the first, ascending again.
    emit w->DataGrid1->horizontalHeader()->sectionClicked(date);
    QCOMPARE(w->sort(), QStringLiteral("FieldTripDate ASC"));
    emit w->DataGrid1->horizontalHeader()->sectionClicked(location);
    QCOMPARE(w->sort(), QStringLiteral("Location ASC"));
    // The key column is hidden by the grid's presentation.
    QVERIFY(w->DataGrid1->isColumnHidden(rs.fieldIndex(QStringLiteral("fieldTripID"))));
}

void TestGridPrint::printsToPdfWithHeadersPagesAndFittedCells()
{
    // The window is opened first with the fixture's trip only, because the row height and header
    // font needed for the page arithmetic are read from its widgets.
    frmGridArray* w = openTrips(0);
    // Enough rows for two pages of the letter page at the grid's row height.
    GridPrintPanel* panel = w->Picture1;
    QPrinter& printer = panel->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const QString pdf = m_fx->file(QStringLiteral("grid.pdf"));
    printer.setOutputFileName(pdf);
    // Pixels to twips, 1440 to the inch: a row of 30 pixels at 96 dots per inch is 30 * 1440 / 96
    // = 450 twips.
    const int rowTwips = int(std::lround(w->DataGrid1->verticalHeader()->defaultSectionSize() * 1440.0
                                         / w->DataGrid1->logicalDpiY()));
    int rowHeight = rowTwips;
    // A point is 20 twips, so a 9 point header font gives 180.
    const int headerTwips = int(std::lround(QFontInfo(w->DataGrid1->horizontalHeader()->font()).pointSizeF() * 20));
    // Letter paper in twips: 8.5 * 1440 = 12240 by 11 * 1440 = 15840. The margins of 0.75 inch
    // must equal those the panel starts with, as the test does not set its boxes.
    const PrintableArea area = printableArea(12240, 15840, 0.75, 0.75, 0.75, 0.75);
    // Far more rows than fit are asked for, so the first page comes out full and its last row
    // gives the number of rows a page holds.
    const qint64 perPage = rowPages(100000, rowHeight, headerTwips, true, area.height).first().last;
    // The same window is filled again, so w and panel stay valid. If a page holds 40 rows, 42 are
    // added to the fixture's one, and the 43 rows leave 3 for the second page.
    openTrips(int(perPage) + 2);   // with the fixture's trip: two pages
    QCOMPARE(w->rows().rowsKnown(), perPage + 3);

    ScriptedPrompts prompts;
    // The answer must be queued before the click, since the printer dialog is asked for while the
    // click is being handled.
    prompts.queuePrinter(true);
    QTest::mouseClick(panel->cmdPrint, Qt::LeftButton);
    // One prompt only, the printer dialog: no message about a failure followed it.
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.last().kind, QStringLiteral("printer"));

    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QVERIFY(text.contains(QStringLiteral("Page 1 of 2")));
    QVERIFY(text.contains(QStringLiteral("Page 2 of 2")));
    QVERIFY(!text.contains(QStringLiteral("Page 3")));
    // Once on each page. The column title below is counted the same way, which works because no
    // cell holds the word "Location".
    QCOMPARE(text.count(QStringLiteral("Trips of the fixture")), 2);
    QCOMPARE(text.count(QStringLiteral("Location")), 2);
    QVERIFY(text.contains(QStringLiteral("fieldTripID")));   // hidden columns print too
    QVERIFY(text.contains(QStringLiteral("Longnotexxx")));
    QVERIFY(!text.contains(QStringLiteral("ENDMARK")));     // the long cell is cut to its width
    QVERIFY(text.contains(QStringLiteral("6/01/2020")));   // dates as the grid shows them (M/dd/yyyy)
    // The grid is presented again after printing.
    QVERIFY(w->DataGrid1->isColumnHidden(0));
}

void TestGridPrint::refusesMarginsThatAreNotNumbers()
{
    frmGridArray* w = openTrips(0);
    const QString pdf = m_fx->file(QStringLiteral("refused.pdf"));
    // QPrinter switches to PDF output by itself for a file name ending in .pdf.
    w->Picture1->printer().setOutputFileName(pdf);
    w->Picture1->txtMarginLeft->setText(QStringLiteral("1,x"));
    ScriptedPrompts prompts;
    // The dialog would be accepted if it came to that, so the absent file is due to the refused
    // margin and not to a cancelled dialog.
    prompts.queuePrinter(true);
    QVERIFY(!w->Picture1->print());
    QCOMPARE(prompts.texts(), QStringList{marginRefusalText(QStringLiteral("Left"), QStringLiteral("1,x"))});
    QVERIFY(!QFile::exists(pdf));
    // The entry stays as typed, for the user to correct.
    QCOMPARE(w->Picture1->txtMarginLeft->text(), QStringLiteral("1,x"));
}

void TestGridPrint::clampsMarginsOnLeavingTheBox()
{
    frmGridArray* w = openTrips(0);
    QLineEdit* top = w->Picture1->txtMarginTop;
    QLineEdit* right = w->Picture1->txtMarginRight;
    top->setText(QStringLiteral("-1"));
    // setText does not emit editingFinished, so the test emits it to stand for leaving the box.
    emit top->editingFinished();
    right->setText(QStringLiteral("4"));
    emit right->editingFinished();
    // Each value moves to the nearest end of the range, -1 to 0 and 4 to 3, and is written back
    // with two decimals.
    QCOMPARE(top->text(), QStringLiteral("0.00"));
    QCOMPARE(right->text(), QStringLiteral("3.00"));
    const auto options = w->Picture1->readOptions();
    QVERIFY(options);
    QCOMPARE(options->topMargin, 0.0);
    QCOMPARE(options->rightMargin, 3.0);
    // The untouched box still has its starting value.
    QCOMPARE(options->leftMargin, 0.75);
}

void TestGridPrint::cancelledDialogPrintsNothing()
{
    frmGridArray* w = openTrips(0);
    const QString pdf = m_fx->file(QStringLiteral("cancelled.pdf"));
    w->Picture1->printer().setOutputFileName(pdf);
    ScriptedPrompts prompts;
    // False stands for the user cancelling the printer dialog. That is no failure, so the dialog
    // stays the only prompt.
    prompts.queuePrinter(false);
    QVERIFY(!w->Picture1->print());
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(!QFile::exists(pdf));
}

void TestGridPrint::reportsAPrinterThatCannotStart()
{
    frmGridArray* w = openTrips(0);
    w->Picture1->printer().setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the PDF file cannot be created and the printout fails at its
    // start, after the dialog was accepted.
    w->Picture1->printer().setOutputFileName(m_fx->file(QStringLiteral("no/such/folder/grid.pdf")));
    ScriptedPrompts prompts;
    prompts.queuePrinter(true);
    QVERIFY(!w->Picture1->print());
    QCOMPARE(prompts.texts().last(),
             QStringLiteral("The grid was not printed: The printer could not start the printout."));
}

void TestGridPrint::closingTheWindowWhileItsDialogIsOpenIsSafe_data()
{
    // The values are the object names by which the test finds the buttons in the panel.
    QTest::addColumn<QString>("button");
    QTest::newRow("Print") << "cmdPrint";
    QTest::newRow("Print Preview") << "cmdPrintPreview";
}

// The grid window is closed and destroyed (the application quitting) while
// the real dialog of its print panel is open: the dialog goes with it,
// nothing is printed and nothing touches the window that is gone.
void TestGridPrint::closingTheWindowWhileItsDialogIsOpenIsSafe()
{
    QFETCH(QString, button);
    // Becomes null when the window is destroyed, which lets the test check for that without
    // touching the window.
    const QPointer<frmGridArray> w = openTrips(0);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QString pdf = m_fx->file(QStringLiteral("closed.pdf"));
    w->Picture1->printer().setOutputFormat(QPrinter::PdfFormat);
    w->Picture1->printer().setOutputFileName(pdf);
    // The spy is an object of its own, so its count can still be read after the panel is gone.
    QSignalSpy finished(w->Picture1, &GridPrintPanel::printFinished);
    const arqtest::RealDialogs dialogs;
    // Set up before the click, because the click does not return until the dialog has closed.
    // After it nothing may be reached through w.
    arqtest::CloseWhileModal closer(w);
    w->Picture1->findChild<QPushButton*>(button)->click();
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!w);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestGridPrint)
#include "tst_grid_print.moc"

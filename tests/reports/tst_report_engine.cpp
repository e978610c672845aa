// The banded report engine: value formats, the layout of sections, growing
// boxes and label sheets, report-footer functions, PDF output read back with
// poppler, and the print preview.
#include "platform/barcode.h"
#include "platform/prompt.h"
#include "reports/engine/report.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_painter.h"
#include "reports/engine/report_preview.h"
#include "support/file_faults.h"
#include "support/close_while_modal.h"
#include "support/pdf_reader.h"
#include "support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace arq::report;
using arqtest::PdfWord;

namespace {

// Boxes are given as left, top, width and height in twips, 1440 to the inch. The caption may hold
// field codes such as %D or %p, which are replaced when the text is asked for.
ReportControl label(const QString& name, const QString& caption, QRect box, Qt::Alignment align = Qt::AlignLeft)
{
    ReportControl c;
    c.name = name;
    c.kind = ControlKind::Label;
    c.caption = caption;
    c.box = box;
    c.alignment = align;
    c.font = pointFont(QStringLiteral("Arial"), 9.75);
    return c;
}

// The field must be the name of a column in the rows, or the layout is refused. Without a format
// the value prints as stored.
ReportControl textBox(const QString& name, const QString& field, QRect box, FormatKind format = FormatKind::AsStored)
{
    ReportControl c;
    c.name = name;
    c.kind = ControlKind::TextBox;
    c.field = field;
    c.box = box;
    c.format.kind = format;
    c.font = pointFont(QStringLiteral("Arial Narrow"), 9.75, true);
    return c;
}

// Heights in twips that the tests use to work out positions. kTop has to equal the report's
// default top margin, since testReport() sets none. The first row of page 1 therefore starts at
// 720 + 600 + 300 = 1620.
constexpr int kTop = 720, kHeader = 600, kPageHeader = 300, kDetail = 600, kFooter = 400;

// A report over Name, Notes, Tag, Amount and Key: the notes box grows and
// pushes the tag below it; the key prints as a bar code.
Report testReport()
{
    Report r(QStringLiteral("rptTest"));
    r.title = QStringLiteral("Test Report");
    // The leading blank is intended to be seen again: the preview test expects it in the window
    // title.
    r.caption = QStringLiteral(" Test Report");
    r.width = 10800;
    ReportSection& rh = r.section(SectionKind::ReportHeader);
    rh.height = kHeader;
    rh.add(label(QStringLiteral("lblTitle"), QStringLiteral("Collection for"), {0, 0, 3000, 300}));
    rh.add(label(QStringLiteral("lblRegisteredTo"), QStringLiteral("Registered To"), {3100, 0, 3000, 300}));
    // Tests address controls by their place in the section, so the order of the add() calls
    // matters. This date is control 2 of the report header.
    rh.add(label(QStringLiteral("lblDate"), QStringLiteral("%D"), {6200, 0, 4600, 300}, Qt::AlignRight));
    ReportSection& ph = r.section(SectionKind::PageHeader);
    ph.height = kPageHeader;
    ph.add(label(QStringLiteral("lblName"), QStringLiteral("Name"), {0, 0, 2000, 250}));
    ReportSection& d = r.section(SectionKind::Detail);
    // Gives the section a name of its own, by which controlsByName() looks it up.
    d.name = QStringLiteral("CmdCR_Detail");
    d.height = kDetail;
    d.add(textBox(QStringLiteral("txtName"), QStringLiteral("Name"), {0, 0, 3000, 280}));
    ReportControl notes = textBox(QStringLiteral("txtNotes"), QStringLiteral("Notes"), {3200, 0, 2000, 280});
    // Only what lies below a growing box is pushed. The tag starts at 300, under the notes box
    // that ends at 280; the name, amount and bar code start at the same height as the notes and
    // stay where they are.
    notes.canGrow = true;
    d.add(notes);
    d.add(textBox(QStringLiteral("txtTag"), QStringLiteral("Tag"), {3200, 300, 2000, 280}));
    // add() returns the control stored in the section, so the alignment is set on the report's own
    // copy.
    d.add(textBox(QStringLiteral("txtAmount"), QStringLiteral("Amount"), {5400, 0, 1400, 280}, FormatKind::Currency))
        .alignment = Qt::AlignRight;
    ReportControl bar;
    bar.name = QStringLiteral("txtBarCode");
    bar.kind = ControlKind::BarCode;
    bar.field = QStringLiteral("Key");
    // This format puts asterisks around the key, so 1000 is encoded as *1000*, with the start and
    // stop sign that Code 39 needs.
    bar.format.kind = FormatKind::BarCodeRule;
    bar.box = {7200, 0, 3000, 450};
    d.add(bar);
    ReportSection& pf = r.section(SectionKind::PageFooter);
    pf.height = kFooter;
    // %p is the number of the page and %P the number of pages. The second is not known before the
    // layout ends and prints empty until then.
    pf.add(label(QStringLiteral("lblPage"), QStringLiteral("Page %p of %P"), {8000, 60, 2800, 300}, Qt::AlignRight));
    ReportSection& rf = r.section(SectionKind::ReportFooter);
    rf.height = 600;
    rf.add(label(QStringLiteral("lblTotal"), QStringLiteral("Total for"), {0, 100, 1200, 300}));
    ReportControl count;
    count.name = QStringLiteral("funCount");
    count.kind = ControlKind::Function;
    count.function = FunctionKind::Count;
    count.field = QStringLiteral("Name");
    count.format.kind = FormatKind::Whole;
    count.box = {1300, 100, 800, 300};
    count.font = pointFont(QStringLiteral("Arial Narrow"), 12, true);
    rf.add(count);
    // Copied after the count is complete, so the sum shares its kind and font and changes the
    // rest. In the footer the count is control 1 and the sum control 2.
    ReportControl sum = count;
    sum.name = QStringLiteral("funSum");
    sum.function = FunctionKind::Sum;
    sum.field = QStringLiteral("Amount");
    sum.format.kind = FormatKind::Currency;
    sum.box = {5000, 100, 1800, 300};
    sum.alignment = Qt::AlignRight;
    rf.add(sum);
    return r;
}

// Needs several lines in a box 2000 twips wide, about 1.4 inches. The PDF test searches for its
// word "narrow", so a new text has to keep that word.
const QString kLongNotes = QStringLiteral("This note is long enough to wrap over several lines of its narrow box");

// rows rows; row 2 carries the long notes; one Name is empty (not counted).
std::shared_ptr<ReportTable> testRows(int rows)
{
    // The column names must cover all fields bound in testReport(), in the order in which the
    // values are added below.
    auto t = std::make_shared<ReportTable>(QStringList{"Name", "Notes", "Tag", "Amount", "Key"});
    for (int i = 0; i < rows; ++i) {
        // Row 5 has no name, so the count is one less than the rows once there are more than five:
        // 29 of 30. Row 7 adds 0.25 to its amount, which makes the sum of 30 rows 30 x 1234.5 +
        // 0.25 = 37035.25. The tests compare these totals.
        t->addRow({i == 5 ? QVariant() : QVariant(QStringLiteral("Item%1").arg(i)),
                   i == 2 ? kLongNotes : QStringLiteral("short"), QStringLiteral("TAG%1").arg(i),
                   QVariant(1234.5 + (i == 7 ? 0.25 : 0.0)), QVariant(qint64(1000 + i))});
    }
    return t;
}

// A point is 20 twips, so the 300 twips between name and tag are 15 points in the PDF.
double toPoints(int twips) { return twips / 20.0; }

// The report's rows as a label sheet of five labels a page.
Report labelReport()
{
    Report r(QStringLiteral("rptLabels"));
    // Together with the side margins of 6300 and 180 the width gives 12240 twips, the 8.5 inches
    // of a letter page.
    r.width = 5760;
    r.setMargins(720, 720, 6300, 180);
    // Labels follow at this distance whatever their own height, here 40 twips less. Between the
    // margins 14400 twips remain, room for five.
    r.labelSheet.pitch = 2880;
    r.section(SectionKind::Detail).height = 2840;
    r.section(SectionKind::Detail).add(textBox(QStringLiteral("txtName"), QStringLiteral("Name"), {0, 100, 2000, 280}));
    return r;
}

// The test report with the count of names, growing, in the page footer
// too: it is measured with its total.
Report countInPageFooter()
{
    Report r = testReport();
    // Taken as a copy, so the control in the report footer keeps its name and box. The box of the
    // copy is just 300 twips, 15 points, wide for 12-point type, so its height can depend on the
    // digits of the total.
    ReportControl count = *r.control(QStringLiteral("funCount"));
    count.name = QStringLiteral("funPageCount");
    count.canGrow = true;
    count.box = {0, 60, 300, 300};
    r.section(SectionKind::PageFooter).add(count);
    return r;
}

// What differs between two laid-out documents: pages, bands, moved
// controls, totals (empty when they print alike).
QString differences(const ReportDocument& a, const ReportDocument& b)
{
    // Reports the first difference it meets. Sizes are compared before contents at each level, so
    // the indexes used on b stay within its lists.
    if (a.pageCount() != b.pageCount())
        return QStringLiteral("%1 pages against %2").arg(a.pageCount()).arg(b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        const QVector<Band>& x = a.pages[p].bands;
        const QVector<Band>& y = b.pages[p].bands;
        if (x.size() != y.size())
            return QStringLiteral("page %1: %2 bands against %3").arg(p + 1).arg(x.size()).arg(y.size());
        // firstPlaced and placedCount point into the document's common list of moved controls.
        // Comparing them along with the positions shows that both documents also filled that list
        // in the same order.
        for (int i = 0; i < x.size(); ++i)
            if (x[i].section != y[i].section || x[i].row != y[i].row || x[i].left != y[i].left || x[i].top != y[i].top
                || x[i].height != y[i].height || x[i].firstPlaced != y[i].firstPlaced
                || x[i].placedCount != y[i].placedCount)
                return QStringLiteral("page %1: band %2 differs").arg(p + 1).arg(i);
    }
    if (a.placed.size() != b.placed.size())
        return QStringLiteral("%1 moved controls against %2").arg(a.placed.size()).arg(b.placed.size());
    for (int i = 0; i < a.placed.size(); ++i)
        if (a.placed[i].control != b.placed[i].control || a.placed[i].top != b.placed[i].top
            || a.placed[i].height != b.placed[i].height)
            return QStringLiteral("moved control %1 differs").arg(i);
    // The function texts are set from all rows, so they can differ even where every band has the
    // same place.
    if (a.functionText != b.functionText)
        return QStringLiteral("the totals differ");
    return {};
}

// A page as it prints, drawn at 30 dots to the inch.
QImage pagePicture(const ReportDocument& doc, int page)
{
    const QSize paper = doc.report.pageSize();
    // The page size is in twips, and 1440 / 30 = 48 twips make one dot. A letter page of 12240 x
    // 15840 becomes 255 x 330 dots.
    QImage image(paper / 48, QImage::Format_RGB32);
    // A new QImage has undefined content. Without the fill, two pictures of the same page could
    // differ in places where nothing is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    // paintPage() draws in twips, so the painter is scaled by the same 48 that sized the image.
    p.scale(1 / 48.0, 1 / 48.0);
    paintPage(p, doc, page);
    return image;
}

// The white sheet of the page on view, as the preview's page area shows it
// (the area's background and the sheet's shadow are not white).
QRect drawnSheet(ReportPreview* preview)
{
    // Measures the picture instead of asking the preview for its numbers. grab() renders the
    // viewport right away, so no event has to be processed first.
    const QImage shot = preview->findChild<QScrollArea*>()->viewport()->grab().toImage();
    QRect sheet;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(255, 255, 255))
                sheet |= QRect(x, y, 1, 1);
    return sheet;
}

// What keeps the page on view from filling the room of the preview's page
// area (its viewport less the margins around the sheet) as the fitting zoom
// asks; empty when it fills it.
QString fitProblem(ReportPreview* preview)
{
    // The 24 pixels are the margins of both sides together.
    const QSize room = preview->findChild<QScrollArea*>()->viewport()->size() - QSize(24, 24);
    const QRect sheet = drawnSheet(preview);
    // One pixel of tolerance allows for rounding when the scaled page is set to whole pixels.
    const bool widthFills = qAbs(sheet.width() - room.width()) <= 1;
    const bool heightFills = qAbs(sheet.height() - room.height()) <= 1;
    const bool inside = sheet.width() <= room.width() + 1 && sheet.height() <= room.height() + 1;
    // With a negative zoom() the width alone has to fit, since the page may be taller than the
    // room and scroll. Otherwise the sheet must lie inside the room and touch it in at least one
    // direction, as a page rarely has the shape of the window.
    const bool fits = preview->zoom() < 0 ? widthFills : inside && (widthFills || heightFills);
    if (fits)
        return {};
    return QStringLiteral("sheet %1x%2 in a room of %3x%4")
        .arg(sheet.width()).arg(sheet.height()).arg(room.width()).arg(room.height());
}

} // namespace

// Layout is tested on the document's bands and texts, output on PDFs read back, and the preview
// through its own window. Previews are kept by report name, and showing "rptTest" again reuses the
// open window. A test that opens one must therefore close it, or the next would start with its
// state.
class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void sectionsAndPages();
    void growingBoxPushesWhatFollows();
    void labelSheetPlacesAtPitch_data();
    void labelSheetPlacesAtPitch();
    void controlsByName();
    void fieldTheRowsLackRefusesTheLayout();
    void twoPageReportToPdf();
    void barCodeMatchesLibzint();
    void previewDrawsOnlyThePageOnView();
    void previewSavesPdfAndPrints();
    void previewFitsThePageToItsRoom_data();
    void previewFitsThePageToItsRoom();
    void closingThePreviewWhileItsDialogIsOpenIsSafe_data();
    void closingThePreviewWhileItsDialogIsOpenIsSafe();
    void unwritablePdfIsReported();
    void pdfOnAFullDiskLeavesNothing();
    void layoutInSharesGivesTheSamePages_data();
    void layoutInSharesGivesTheSamePages();
    void previewShowsFirstPageWhileLayingOut();
    void closingThePreviewWhileLayingOutIsSafe();
};

void TestReportEngine::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    // The formats travel as int, a type QFETCH handles without the enum being registered;
    // formats() turns them back.
    const int cur = int(FormatKind::Currency), num = int(FormatKind::Number2), whole = int(FormatKind::Whole),
              tf = int(FormatKind::TrueFalse), date = int(FormatKind::DateRule), bar = int(FormatKind::BarCodeRule),
              plain = int(FormatKind::AsStored);
    QTest::newRow("currency") << QVariant(1234567.891) << cur << "$1,234,567.89";
    QTest::newRow("currency negative") << QVariant(-5) << cur << "-$5.00";
    // A number stored as text is formatted like a number. The null in the next case gives an empty
    // text, not $0.00.
    QTest::newRow("currency text number") << QVariant(QStringLiteral("12.5")) << cur << "$12.50";
    QTest::newRow("currency null") << QVariant() << cur << "";
    QTest::newRow("number2") << QVariant(1000) << num << "1,000.00";
    QTest::newRow("whole") << QVariant(qint64(42)) << whole << "42";
    // Both -1 and 1 count as true, and null counts as false rather than printing empty.
    QTest::newRow("true -1") << QVariant(-1) << tf << "True";
    QTest::newRow("true 1") << QVariant(1) << tf << "True";
    QTest::newRow("false 0") << QVariant(0) << tf << "False";
    QTest::newRow("false null") << QVariant() << tf << "False";
    // A null date and an empty text both print N/A, so a blank column does not look like a lost
    // value.
    QTest::newRow("date null") << QVariant() << date << "N/A";
    QTest::newRow("date empty") << QVariant(QString("")) << date << "N/A";
    QTest::newRow("date with time") << QVariant(QStringLiteral("2005-06-30 14:25:00")) << date << "6/30/2005";
    QTest::newRow("date only") << QVariant(QStringLiteral("1999-01-02")) << date << "1/2/1999";
    QTest::newRow("bar code") << QVariant(qint64(123)) << bar << "*123*";
    // Without a format, text in the stored date form still prints as a date, and a whole amount
    // loses its decimals, as the next case shows. Other text is left alone.
    QTest::newRow("plain date") << QVariant(QStringLiteral("2001-02-03 00:00:00")) << plain << "2/3/2001";
    QTest::newRow("plain money") << QVariant(1500.0) << plain << "1500";
    QTest::newRow("plain text") << QVariant(QStringLiteral("Colt")) << plain << "Colt";
}

void TestReportEngine::formats()
{
    QFETCH(QVariant, value);
    QFETCH(int, format);
    QFETCH(QString, text);
    ValueFormat f;
    f.kind = FormatKind(format);
    QCOMPARE(formatValue(value, f), text);
}

void TestReportEngine::sectionsAndPages()
{
    // The date is fixed, because the header prints it and the text is compared below.
    const auto doc = layoutReport(testReport(), testRows(30), QDate(2026, 12, 14));
    QCOMPARE(doc->pageCount(), 2);
    const Page& first = doc->pages[0];
    // Report header, then page header, then the rows; page footer at the bottom.
    QCOMPARE(first.bands[0].section, int(SectionKind::ReportHeader));
    QCOMPARE(first.bands[0].top, kTop);
    QCOMPARE(first.bands[1].section, int(SectionKind::PageHeader));
    QCOMPARE(first.bands[1].top, kTop + kHeader);
    QCOMPARE(first.bands[2].row, qint64(0));
    QCOMPARE(first.bands.last().section, int(SectionKind::PageFooter));
    // The page is 15840 twips high, 11 inches. Less the bottom margin of 720 and the footer's 400,
    // the page footer starts at 14720, and this is also the limit for the rows.
    QCOMPARE(first.bands.last().top, 15840 - 720 - kFooter);
    // Page 2 starts with the page header; the report footer follows the last row.
    const Page& second = doc->pages[1];
    QCOMPARE(second.bands[0].section, int(SectionKind::PageHeader));
    QCOMPARE(second.bands[0].top, kTop);
    // The last band is the page footer at its fixed place, so the report footer is the one before
    // it.
    QCOMPARE(second.bands[second.bands.size() - 2].section, int(SectionKind::ReportFooter));
    // Every row once, in order, none below the page footer.
    qint64 next = 0;
    for (const Page& p : doc->pages)
        for (const Band& b : p.bands)
            if (b.section == int(SectionKind::Detail)) {
                // The counter runs on over both pages. A row printed twice, left out or out of
                // order breaks the comparison at once.
                QCOMPARE(b.row, next++);
                QVERIFY(b.top + b.height <= 15840 - 720 - kFooter);
            }
    QCOMPARE(next, qint64(30));
    // Field codes and functions.
    QCOMPARE(doc->controlText(int(SectionKind::PageFooter), 0, -1, 1), QStringLiteral("Page 2 of 2"));
    QCOMPARE(doc->controlText(int(SectionKind::ReportHeader), 2, -1, 0), QStringLiteral("Monday, December 14, 2026"));
    QCOMPARE(doc->controlText(int(SectionKind::ReportFooter), 1, -1, 1), QStringLiteral("29"));   // one Name empty
    QCOMPARE(doc->controlText(int(SectionKind::ReportFooter), 2, -1, 1), QStringLiteral("$37,035.25"));
}

void TestReportEngine::growingBoxPushesWhatFollows()
{
    // Four rows fit on page 1. After the two headers, bands 2 to 5 are rows 0 to 3, so the long
    // notes of row 2 are in band 4.
    const auto doc = layoutReport(testReport(), testRows(4));
    const Page& page = doc->pages[0];
    const Band& plain = page.bands[3];   // row 1
    const Band& grown = page.bands[4];   // row 2, long notes
    QCOMPARE(plain.row, qint64(1));
    QCOMPARE(grown.row, qint64(2));
    QCOMPARE(plain.height, kDetail);
    QVERIFY2(grown.height > kDetail + 200, qPrintable(QString::number(grown.height)));
    // The next row starts below the grown one.
    QCOMPARE(page.bands[5].top, grown.top + grown.height);
    // The tag moved down by as much as the notes grew; the name stayed.
    bool tagMoved = false;
    // The list holds controls that do not stand as designed. Control 0, the name, must not be in
    // it; control 2 is the tag.
    for (int i = 0; i < grown.placedCount; ++i) {
        const PlacedControl& pc = doc->placed[grown.firstPlaced + i];
        QVERIFY(pc.control != 0);
        if (pc.control == 2) {
            tagMoved = true;
            // The detail is designed 600 high and the tag at 300. If the band grew to 1100, the
            // tag would have to be at 300 + 500 = 800.
            QCOMPARE(pc.top, 300 + (grown.height - kDetail));
        }
    }
    QVERIFY(tagMoved);
}

// The number per page follows from the room between the margins. For "2163" it is 15840 - 720 -
// 9360 = 5760, two labels of 2880. For "05444" it is 9720, where three labels take 8760 and a
// fourth does not fit.
void TestReportEngine::labelSheetPlacesAtPitch_data()
{
    QTest::addColumn<int>("labelHeight");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("perPage");
    QTest::newRow("2163") << 2840 << 2880 << 720 << 9360 << 2;
    QTest::newRow("8163") << 2840 << 2880 << 720 << 720 << 5;
    QTest::newRow("05444") << 2920 << 2920 << 20 << 6100 << 3;
    QTest::newRow("5961") << 1440 << 1440 << 720 << 720 << 10;
}

void TestReportEngine::labelSheetPlacesAtPitch()
{
    QFETCH(int, labelHeight);
    QFETCH(int, pitch);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, perPage);
    Report r(QStringLiteral("rptLabels"));
    r.width = 5760;
    r.setMargins(top, bottom, 6300, 180);
    r.labelSheet.pitch = pitch;
    // If this header did take room, the first label would start 90 twips too low and miss its
    // place on the sheet.
    r.section(SectionKind::PageHeader).height = 90;   // takes no room on a sheet
    r.section(SectionKind::Detail).height = labelHeight;
    r.section(SectionKind::Detail).add(textBox(QStringLiteral("txtName"), QStringLiteral("Name"), {0, 100, 2000, 280}));
    // Two full pages and one label over: at two a page, five rows give 2, 2 and 1. This also
    // checks that a page filled exactly does not hold one label too many.
    const auto doc = layoutReport(r, testRows(perPage * 2 + 1));
    QCOMPARE(doc->pageCount(), 3);
    for (int p = 0; p < 2; ++p) {
        // Counts all bands of the page, so neither the header nor a footer may add one to a label
        // sheet.
        QCOMPARE(doc->pages[p].bands.size(), perPage);
        for (int i = 0; i < perPage; ++i) {
            QCOMPARE(doc->pages[p].bands[i].top, top + i * pitch);
            QCOMPARE(doc->pages[p].bands[i].left, 6300);
        }
    }
    QCOMPARE(doc->pages[2].bands.size(), 1);
}

void TestReportEngine::controlsByName()
{
    Report r = testReport();
    QVERIFY(r.section(QStringLiteral("CmdCR_Detail")));
    QCOMPARE(r.section(QStringLiteral("CmdCR_Detail"))->kind, SectionKind::Detail);
    QVERIFY(!r.section(QStringLiteral("Nowhere")));
    // control() gives access to the report's own control, so a caption or visibility set here
    // before the layout reaches the print, which the PDF text below confirms.
    r.control(QStringLiteral("lblRegisteredTo"))->setCaption(QStringLiteral("Jane Owner"));
    r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblTitle"))->visible = false;
    // A search with a section name stays inside that section: the title exists, but in the report
    // header.
    QVERIFY(!r.control(QStringLiteral("PageHeader"), QStringLiteral("lblTitle")));
    // Fields come in the order of the controls. Name and Amount are also bound by the count and
    // the sum in the footer, yet appear once.
    QCOMPARE(r.boundFields(), (QStringList{"Name", "Notes", "Tag", "Amount", "Key"}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("names.pdf"));
    QVERIFY(writePdf(*layoutReport(r, testRows(2)), pdf));
    const QString text = arqtest::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Jane Owner")));
    QVERIFY(!text.contains(QStringLiteral("Collection for")));
}

void TestReportEngine::fieldTheRowsLackRefusesTheLayout()
{
    // The rows lack Tag and Key, which the detail prints.
    auto rows = std::make_shared<ReportTable>(QStringList{"Name", "Notes", "Amount"});
    rows->addRow({QStringLiteral("Item0"), QStringLiteral("short"), 1.5});
    QString error;
    // A missing column gives no document at all, rather than a report with empty boxes.
    QVERIFY(!layoutReport(testReport(), rows, QDate(2026, 12, 14), &error));
    // All missing fields are named at once, in the order in which the report prints them, so one
    // message is enough to correct the rows.
    QCOMPARE(error, QStringLiteral("The report \"rptTest\" prints the fields Tag, Key, which its rows do not hold."));
    // Every bound column present: laid out.
    QVERIFY(layoutReport(testReport(), testRows(1), QDate(2026, 12, 14), &error));
}

void TestReportEngine::twoPageReportToPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    QString error;
    QVERIFY2(writePdf(*layoutReport(testReport(), testRows(30), QDate(2026, 12, 14)), pdf, &error), qPrintable(error));
    QCOMPARE(arqtest::pdfPageCount(pdf), 2);
    // The PDF helpers count pages from 1, unlike currentPage() and controlText().
    const QString page1 = arqtest::pdfPageText(pdf, 1);
    const QString page2 = arqtest::pdfPageText(pdf, 2);
    QVERIFY2(page1.contains(QStringLiteral("Page 1 of 2")), qPrintable(page1));
    QVERIFY(page2.contains(QStringLiteral("Page 2 of 2")));
    QVERIFY(page1.contains(QStringLiteral("Monday, December 14, 2026")));
    QVERIFY(page1.contains(QStringLiteral("$1,234.50")));
    QVERIFY(page2.contains(QStringLiteral("$37,035.25")));
    // The total belongs to the report footer and thus to the last page. Its absence from page 1
    // shows that it is not repeated or printed early.
    QVERIFY(!page1.contains(QStringLiteral("$37,035.25")));
    QVERIFY(page2.contains(QStringLiteral("Total for")));
    QVERIFY(page2.contains(QStringLiteral("Item29")));
    // The grown notes push the tag of their row down; other rows keep 300 twips.
    const QList<PdfWord> words = arqtest::pdfWords(pdf);
    // Gives the top edge of the first word found, in points, or -1 if the word is missing.
    auto top = [&words](const QString& t) {
        const auto found = arqtest::findWords(words, t);
        return found.isEmpty() ? -1.0 : found.first().box.top();
    };
    const double plainGap = top(QStringLiteral("TAG1")) - top(QStringLiteral("Item1"));
    const double grownGap = top(QStringLiteral("TAG2")) - top(QStringLiteral("Item2"));
    // Name and tag are designed 300 twips apart, which is 15 points; the tolerance of one point
    // covers rounding in the PDF.
    QVERIFY(qAbs(plainGap - toPoints(300)) < 1.0);
    QVERIFY2(grownGap > plainGap + 10, qPrintable(QStringLiteral("%1 %2").arg(plainGap).arg(grownGap)));
    // The word "narrow" comes late in the long note, so the tag has to be below its later lines
    // and not just below the first one.
    QVERIFY(top(QStringLiteral("TAG2")) > top(QStringLiteral("narrow")));
    // The row after the grown one starts further down by the same amount.
    QVERIFY(top(QStringLiteral("Item3")) - top(QStringLiteral("Item2")) > toPoints(kDetail) + 10);
}

void TestReportEngine::barCodeMatchesLibzint()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bars.pdf"));
    QVERIFY(writePdf(*layoutReport(testReport(), testRows(3)), pdf));
    // At 600 dots to the inch the narrow bars are several pixels wide and can be told apart.
    const int dpi = 600;
    const QImage page = arqtest::pdfPageImage(pdf, 1, dpi);
    QVERIFY(!page.isNull());
    // Row 0's bar code: the detail starts under both headers.
    auto px = [dpi](int twips) { return int(twips * dpi / 1440.0); };
    // Aims at the middle of the bars: 225 is half the box height of 450. The line is at 720 + 600
    // + 300 + 225 = 1845 twips, or pixel 768.
    const int y = px(kTop + kHeader + kPageHeader + 225);
    // The box starts 7200 twips right of the left margin of 720, at pixel 3300, and ends at 4550.
    // Two more pixels on either side keep the outer bars from being cut off.
    const int x0 = px(720 + 7200) - 2, x1 = px(720 + 7200 + 3000) + 2;
    const QString printed = arqtest::barPattern(page, y, x0, x1);
    // Row 0 has the key 1000, and the asterisks are the ones the report's format adds. The symbol
    // drawn on its own serves as the standard for the one in the PDF.
    const QImage own = arq::renderCode39(QStringLiteral("*1000*"), false);
    const QString expected = arqtest::barPattern(own, own.height() / 2);
    // Two images without bars would both give an empty pattern and compare equal, so the standard
    // must not be empty.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(printed, expected);
    // A different key gives a different symbol.
    QVERIFY(arqtest::barPattern(arq::renderCode39(QStringLiteral("*1001*"), false), own.height() / 2) != printed);
}

void TestReportEngine::previewDrawsOnlyThePageOnView()
{
    QElapsedTimer timer;
    // Started before the layout, so the limit covers laying out 100000 rows as well as opening the
    // window.
    timer.start();
    const auto doc = layoutReport(testReport(), testRows(100000));
    QVERIFY(doc->pageCount() > 4000);
    auto* preview = ReportPreview::showDocument(doc);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCoreApplication::processEvents();
    QVERIFY2(timer.elapsed() < 10000 * arqtest::kTimeScale, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(preview->windowTitle(), QStringLiteral(" Test Report"));
    QCOMPARE(preview->lblPageCount->text(), QStringLiteral("of %1").arg(doc->pageCount()));
    // The counter grows with each page painted. A few repaints while the window appears are
    // allowed, but over 4000 pages must not be drawn.
    QVERIFY(preview->pagesDrawn() >= 1 && preview->pagesDrawn() <= 3);
    QVERIFY(!preview->cmdPrevious->isEnabled());
    preview->cmdLast->click();
    QCOMPARE(preview->currentPage(), doc->pageCount() - 1);
    QVERIFY(!preview->cmdNext->isEnabled());
    preview->txtPage->setValue(10);
    // The box shows pages from 1 and currentPage() counts from 0, so 10 becomes 9.
    QCOMPARE(preview->currentPage(), 9);
    preview->cmbZoom->setCurrentIndex(preview->cmbZoom->findText(QStringLiteral("200%")));
    // The scale is in pixels per twip. At 96 dots to the inch, 200% gives 2 x 96 / 1440, about
    // 0.133.
    QVERIFY(qAbs(preview->effectiveScale() - 2.0 * preview->logicalDpiX() / 1440.0) < 1e-9);
    // Showing the same report again reuses its window.
    QCOMPARE(ReportPreview::showDocument(layoutReport(testReport(), testRows(3))), preview);
    QCOMPARE(preview->lblPageCount->text(), QStringLiteral("of 1"));
    preview->close();
    // The window goes away through the event loop after close(), so the check has to wait for it.
    QTRY_VERIFY(!ReportPreview::openPreview(QStringLiteral("rptTest")));
}

void TestReportEngine::previewSavesPdfAndPrints()
{
    QTemporaryDir dir;
    // Answers the file and printer questions from a queue in place of dialogs. An answer must be
    // queued before the call that asks, since that call does not return without one.
    arq::ScriptedPrompts prompts;
    auto* preview = ReportPreview::showDocument(layoutReport(testReport(), testRows(30)));
    const QString path = dir.filePath(QStringLiteral("saved"));
    prompts.queueFile(path);
    QVERIFY(preview->saveAsPdf());
    QCOMPARE(prompts.last().kind, QStringLiteral("saveFile"));
    // The chosen name had no extension; the file is found under the name with .pdf added.
    QCOMPARE(arqtest::pdfPageCount(path + QStringLiteral(".pdf")), 2);
    // Cancel in the print dialog prints nothing.
    prompts.queuePrinter(false);
    QVERIFY(!preview->printReport());
    QCOMPARE(prompts.last().kind, QStringLiteral("printer"));
    // A printer set to a file receives the chosen page range.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    // The range counts only together with setFromTo(). Page 2 alone is asked for, so the result
    // has one page, which still reads "Page 2 of 2" because the total is that of the report.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    QVERIFY(printPages(preview->document(), printer));
    QCOMPARE(arqtest::pdfPageCount(dir.filePath(QStringLiteral("printed.pdf"))), 1);
    QVERIFY(arqtest::pdfText(dir.filePath(QStringLiteral("printed.pdf"))).contains(QStringLiteral("Page 2 of 2")));
    preview->close();
}

void TestReportEngine::previewFitsThePageToItsRoom_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("Page Width") << "Page Width" << false;
    QTest::newRow("Page Width, landscape") << "Page Width" << true;
    QTest::newRow("Whole Page") << "Whole Page" << false;
    QTest::newRow("Whole Page, landscape") << "Whole Page" << true;
}

// A fitting zoom fills the room the shown window gives the page: at once
// when the preview opens (at Page Width) or the zoom is chosen, and after
// every change of the window's size.
void TestReportEngine::previewFitsThePageToItsRoom()
{
    QFETCH(QString, zoom);
    QFETCH(bool, landscape);
    Report r = testReport();
    r.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // A QPointer turns null when the window is destroyed, which the last line waits for; a plain
    // pointer would dangle.
    const QPointer<ReportPreview> preview = ReportPreview::showDocument(layoutReport(r, testRows(30)));
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCOMPARE(preview->cmbZoom->currentText(), QStringLiteral("Page Width"));
    // Measured before any zoom is chosen or the size changed, so the first fit must already use
    // the real size of the shown window.
    QCOMPARE(fitProblem(preview), QString());
    preview->cmbZoom->setCurrentIndex(preview->cmbZoom->findText(zoom));
    QCOMPARE(fitProblem(preview), QString());
    // The steps enlarge the window, then make it narrower but taller, then mainly lower. This way
    // each direction gets to be the one that limits the page.
    for (const QSize grow : {QSize(313, 41), QSize(-517, 203), QSize(-50, -400)}) {
        const QSize before = preview->findChild<QScrollArea*>()->viewport()->size();
        preview->resize(preview->size() + grow);
        // The resize may reach the page area later. Without this wait the old sheet in the old
        // room would pass the check before anything had changed.
        QTRY_VERIFY(preview->findChild<QScrollArea*>()->viewport()->size() != before);
        QTRY_COMPARE(fitProblem(preview), QString());
    }
    preview->close();
    QTRY_VERIFY(!preview);
}

void TestReportEngine::closingThePreviewWhileItsDialogIsOpenIsSafe_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Save as PDF") << "cmdSavePdf";
    QTest::newRow("Print") << "cmdPrint";
}

// The preview is closed and destroyed (the application quitting) while its
// real dialog is open: the dialog goes with it, nothing is written and
// nothing touches the window that is gone.
void TestReportEngine::closingThePreviewWhileItsDialogIsOpenIsSafe()
{
    // The value is the object name of the button, by which findChild() looks it up.
    QFETCH(QString, button);
    QTemporaryDir dir;
    const arqtest::RealDialogs dialogs;
    const QPointer<ReportPreview> preview = ReportPreview::showDocument(layoutReport(testReport(), testRows(30)));
    QVERIFY(QTest::qWaitForWindowActive(preview));
    // Has to exist before the click, because the click does not return while the dialog is open.
    // The file dialog is given a name in the temporary folder, so a save carried out by mistake
    // would leave a file there; the print dialog needs no preparation.
    arqtest::CloseWhileModal closer(preview, [&](QWidget* modal) {
        if (auto* d = qobject_cast<QFileDialog*>(modal))
            d->selectFile(dir.filePath(QStringLiteral("closed.pdf")));
        return true;
    });
    preview->findChild<QToolButton*>(button)->click();
    QVERIFY(closer.dialogWentWithWindow());
    // The slot that opened the dialog ran on after the window was gone. Getting here with the
    // pointer null shows that it came back without using the window.
    QVERIFY(!preview);
    QVERIFY(!ReportPreview::openPreview(QStringLiteral("rptTest")));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestReportEngine::unwritablePdfIsReported()
{
    QString error;
    QVERIFY(!writePdf(*layoutReport(testReport(), testRows(1)), QStringLiteral("/nonexistent-folder/x.pdf"), &error));
    QVERIFY(error.contains(QStringLiteral("cannot be written")));
}

// A disk that takes only part of the PDF: the failure names the system's
// cause and the file, and no truncated file is left under the name.
void TestReportEngine::pdfOnAFullDiskLeavesNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("full.pdf"));
    // Laid out before the limit is set, so writing the PDF is the step that meets it.
    const auto doc = layoutReport(testReport(), testRows(30));
    QString error;
    bool written = true;
    {
        // The limit is tied to this block, so the checks after it can use files normally. 2048
        // bytes must stay below the size of the PDF, or the write would succeed and the test would
        // fail.
        arqtest::FileSizeLimit disk(2048);
        QVERIFY(disk.ok());
        written = writePdf(*doc, pdf, &error);
    }
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("The file \"%1\" cannot be written: File too large.").arg(pdf));
    // Hidden files are listed too, so a leftover temporary file would be found as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The shares are chosen around page ends. Labels stand five to a page: shares of three stop in the
// middle of a sheet, shares of five exactly at its end. 200 rows in sevens leave a last share of
// four.
void TestReportEngine::layoutInSharesGivesTheSamePages_data()
{
    QTest::addColumn<int>("kind");   // 0 the test report, 1 labels, 2 a growing count in the page footer
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("share");
    QTest::newRow("report, one row at a time") << 0 << 200 << 1;
    QTest::newRow("report, seven rows at a time") << 0 << 200 << 7;
    QTest::newRow("report without rows") << 0 << 0 << 5;
    QTest::newRow("labels, three at a time") << 1 << 23 << 3;
    QTest::newRow("labels, a sheet at a time") << 1 << 20 << 5;
    QTest::newRow("count in the page footer") << 2 << 90 << 4;
}

void TestReportEngine::layoutInSharesGivesTheSamePages()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QFETCH(int, share);
    const Report r = kind == 0 ? testReport() : kind == 1 ? labelReport() : countInPageFooter();
    const auto data = testRows(rows);
    const QDate day(2026, 12, 14);
    const auto whole = layoutReport(r, data, day);
    auto layout = ReportLayout::start(r, data, day);
    QVERIFY(layout);
    // The document exists from the start and is filled by advance(); it is the same object all the
    // way, not a copy for each share.
    const auto doc = layout->document();
    int shares = 0;
    // advance() returns true when the layout has ended. With no rows at all the first call must do
    // so, since the body expects full shares to have been placed.
    while (!layout->advance(share)) {
        ++shares;
        QVERIFY(!doc->complete);
        // An unfinished step has placed exactly its share: three steps of seven make 21 rows.
        // Fewer would mean that it stopped early, for example at a page end.
        QCOMPARE(layout->rowsPlaced(), qint64(shares) * share);
        // Until the layout ends, the number of pages and the totals print empty.
        if (kind == 0) {
            QCOMPARE(doc->controlText(int(SectionKind::ReportFooter), 2, -1, 0), QString());
            QCOMPARE(doc->controlText(int(SectionKind::PageFooter), 0, -1, 0), QStringLiteral("Page 1 of "));
        }
    }
    QVERIFY(doc->complete);
    QCOMPARE(doc->finishedPages(), doc->pageCount());
    // Compares with the layout made in one go. For the growing count this means that its height,
    // which depends on the total, was settled again at the end.
    QCOMPARE(differences(*doc, *whole), QString());
    // Every page prints the same, with its number of pages and totals.
    for (int page = 0; page < doc->pageCount(); ++page)
        QVERIFY2(pagePicture(*doc, page) == pagePicture(*whole, page), qPrintable(QString::number(page + 1)));
    QTemporaryDir dir;
    QVERIFY(writePdf(*doc, dir.filePath(QStringLiteral("shares.pdf"))));
    QVERIFY(writePdf(*whole, dir.filePath(QStringLiteral("whole.pdf"))));
    // Compares the text of the two files and not their bytes, since a PDF may also record such
    // things as its time of creation.
    QCOMPARE(arqtest::pdfText(dir.filePath(QStringLiteral("shares.pdf"))),
             arqtest::pdfText(dir.filePath(QStringLiteral("whole.pdf"))));
}

void TestReportEngine::previewShowsFirstPageWhileLayingOut()
{
    const QDate day(2026, 12, 14);
    // So many rows that the layout cannot end before the checks below; with a few,
    // layoutComplete() would already be true.
    const auto rows = testRows(100000);
    auto layout = ReportLayout::start(testReport(), rows, day);
    QVERIFY(layout);
    auto* preview = ReportPreview::showDocument(std::move(layout));
    // Page 1 is on view and drawn while most rows are still to be laid out.
    QVERIFY(!preview->layoutComplete());
    QCOMPARE(preview->currentPage(), 0);
    QCOMPARE(preview->lblPageCount->text(), QStringLiteral("of ..."));
    // The number of pages is still open, but Next and Last must work all the same: they lead to
    // pages that are yet to be laid out.
    QVERIFY(preview->cmdNext->isEnabled());
    QVERIFY(preview->cmdLast->isEnabled());
    QVERIFY(!preview->cmdPrevious->isEnabled());
    // Paints the window without running the event loop, so no further rows are laid out in
    // between.
    preview->grab();
    QVERIFY(preview->pagesDrawn() >= 1);
    QVERIFY(!preview->layoutComplete());
    // Page 2 is at hand as soon as it is laid out.
    preview->cmdNext->click();
    QCOMPARE(preview->currentPage(), 1);
    QVERIFY(!preview->layoutComplete());
    // The rest is laid out while the window runs; then the number of pages shows.
    QTRY_VERIFY_WITH_TIMEOUT(preview->layoutComplete(), 60000 * arqtest::kTimeScale);
    const auto whole = layoutReport(testReport(), rows, day);
    QCOMPARE(preview->lblPageCount->text(), QStringLiteral("of %1").arg(whole->pageCount()));
    QCOMPARE(differences(preview->document(), *whole), QString());
    // Page 1 was drawn with an empty total at first. Its text must now hold the number of pages.
    QCOMPARE(preview->document().controlText(int(SectionKind::PageFooter), 0, -1, 0),
             QStringLiteral("Page 1 of %1").arg(whole->pageCount()));
    QCOMPARE(pagePicture(preview->document(), 0), pagePicture(*whole, 0));
    QCOMPARE(pagePicture(preview->document(), whole->pageCount() - 1), pagePicture(*whole, whole->pageCount() - 1));
    preview->cmdLast->click();
    QCOMPARE(preview->currentPage(), whole->pageCount() - 1);
    QVERIFY(!preview->cmdNext->isEnabled());
    // The last page, asked for while rows are left, waits for the layout.
    auto again = ReportLayout::start(testReport(), testRows(3000), day);
    // The report has the same name, so the window is reused and the pointer from above stays
    // valid.
    ReportPreview::showDocument(std::move(again));
    QVERIFY(!preview->layoutComplete());
    preview->cmdLast->click();
    // No event loop runs between the click and this check, so the click itself has to finish the
    // layout before it can know the last page.
    QVERIFY(preview->layoutComplete());
    QCOMPARE(preview->currentPage(), preview->document().pageCount() - 1);
    // 3000 rows less the one without a name.
    QCOMPARE(preview->document().controlText(int(SectionKind::ReportFooter), 1, -1, 0), QStringLiteral("2999"));
    // Saving waits for the layout too: every page with its number of pages.
    auto third = ReportLayout::start(testReport(), testRows(300), day);
    ReportPreview::showDocument(std::move(third));
    QVERIFY(!preview->layoutComplete());
    QTemporaryDir dir;
    arq::ScriptedPrompts prompts;
    prompts.queueFile(dir.filePath(QStringLiteral("saved.pdf")));
    QVERIFY(preview->saveAsPdf());
    QVERIFY(preview->layoutComplete());
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    const int pages = arqtest::pdfPageCount(saved);
    QCOMPARE(pages, layoutReport(testReport(), testRows(300), day)->pageCount());
    // arg() replaces both places marked %1 with the same number, so the text reads, for example,
    // "Page 14 of 14".
    QVERIFY(arqtest::pdfPageText(saved, pages).contains(QStringLiteral("Page %1 of %1").arg(pages)));
    preview->close();
}

void TestReportEngine::closingThePreviewWhileLayingOutIsSafe()
{
    auto layout = ReportLayout::start(testReport(), testRows(100000));
    // A weak pointer watches the document without keeping it alive; a shared one would make the
    // checks of expired() fail.
    const std::weak_ptr<ReportDocument> doc = layout->document();
    QPointer<ReportPreview> preview = ReportPreview::showDocument(std::move(layout));
    // Lets the event loop run for a moment, so that the window is closed in the midst of its work
    // and not before it began. The check after it makes sure that rows are still left.
    QTest::qWait(30);
    QVERIFY(!preview->layoutComplete());
    preview->close();
    QTRY_VERIFY(!preview);
    QVERIFY(!ReportPreview::openPreview(QStringLiteral("rptTest")));
    // The window took its layout and rows with it; the event loop runs on.
    QVERIFY(doc.expired());
    // Gives a share that might still be waiting in the event loop the time to run; it would then
    // meet a window that no longer exists.
    QTest::qWait(30);
    // Another report shown into a preview mid-layout drops the first layout.
    auto first = ReportLayout::start(testReport(), testRows(100000));
    const std::weak_ptr<ReportDocument> firstDoc = first->document();
    preview = ReportPreview::showDocument(std::move(first));
    QVERIFY(!preview->layoutComplete());
    // The finished document goes into the window that is still laying out the first report, and
    // the same window must come back.
    QCOMPARE(ReportPreview::showDocument(layoutReport(testReport(), testRows(3))), preview.data());
    // The replaced layout must release its document at once, without waiting for the window to
    // close.
    QVERIFY(firstDoc.expired());
    QVERIFY(preview->layoutComplete());
    QCOMPARE(preview->lblPageCount->text(), QStringLiteral("of 1"));
    // A share left over from the first layout would run now and disturb the new document. After
    // this wait the window must still close normally.
    QTest::qWait(30);
    preview->close();
    QTRY_VERIFY(!preview);
}

// Creates the application object that the preview windows and fonts need before any test runs, and
// calls the test slots in the order of their declaration.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"

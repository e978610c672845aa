// The HTML report from the fixture collection, read back with libxml2's
// HTML parser: its structure, colour, heading-tag and size tables, the
// escaping of texts, pictures as file URLs, and a failed write that leaves
// no file.
#include "app/run_session.h"
#include "platform/databases.h"
#include "platform/db/recordset.h"
#include "report_wizard/rules/html_report.h"
#include "report_wizard/rules/query_guard.h"
#include "report_wizard/rules/report_format.h"
#include "report_wizard/rules/report_query.h"
#include "report_wizard/rules/row_source.h"
#include "report_wizard/rules/wizard_context.h"
#include "support/file_faults.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QtTest>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

using namespace arq::wizard;

namespace {

// The parsed page: elements by tag (lower case) in document order.
struct Page {
    // Owned by the page and freed in the destructor. The nodes in the list belong to this tree, so
    // they are valid only as long as the page lives.
    htmlDocPtr doc = nullptr;
    QList<xmlNodePtr> all;
    ~Page() { xmlFreeDoc(doc); }
    // Compares without regard to case, so the writer's "TR" and the parser's "tr" are the same to
    // a caller.
    QList<xmlNodePtr> byTag(const char* tag) const
    {
        QList<xmlNodePtr> out;
        for (xmlNodePtr n : all)
            if (xmlStrcasecmp(n->name, BAD_CAST tag) == 0)
                out << n;
        return out;
    }
    static QString attr(xmlNodePtr n, const char* name)
    {
        // libxml2 returns a copy that the caller must free, so the text is converted first. A
        // missing attribute gives a null pointer and from it a null string.
        xmlChar* v = xmlGetProp(n, BAD_CAST name);
        const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
        xmlFree(v);
        return s;
    }
    // The text of the node and everything below it, with entities resolved: "Smith &amp; Wesson"
    // in the page reads "Smith & Wesson" here.
    static QString text(xmlNodePtr n)
    {
        xmlChar* v = xmlNodeGetContent(n);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return s;
    }
};

// Adds a node before its children and the children before the next sibling, which is document
// order: a row with two cells, then another row, gives row, cell, cell, row. A null node ends the
// recursion, so leaves and an empty document need no check.
void collect(xmlNodePtr n, QList<xmlNodePtr>& out)
{
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            out << n;
        collect(n->children, out);
    }
}

// Fills the page and returns false only when there is no document at all. The HTML parser repairs
// faulty markup and goes on, so a true result does not mean a correct page; a caller that cares
// passes errors, which receives the parser's last error if it is more than a warning.
bool parse(const QByteArray& html, Page& page, QStringList* errors)
{
    // The encoding is given, so the parser need not guess it. The options forbid network access
    // and drop text nodes that are only blanks.
    page.doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                              HTML_PARSE_NONET | HTML_PARSE_NOBLANKS);
    if (!page.doc)
        return false;
    collect(xmlDocGetRootElement(page.doc), page.all);
    if (errors) {
        const xmlError* e = xmlGetLastError();
        if (e && e->level >= XML_ERR_ERROR)
            *errors << QString::fromUtf8(e->message).trimmed();
    }
    return true;
}

// A complete format the writer accepts; the tests take a copy and change the one or two fields
// they are about. The three pure colours differ, so a mix-up of title, header row and header text
// would show.
classReportFormat format()
{
    classReportFormat f;
    // Holds the characters that HTML text must escape.
    f.title = QStringLiteral("Guns & <Gear>");
    f.bgColor = 0xFFFFFF;
    f.titleFontType = QStringLiteral("Arial");
    f.titleFontSize = QStringLiteral("12");
    f.titleFontBold = true;
    f.titleFontItalic = true;
    f.titleFontUnderline = true;
    f.titleTextColor = 255;
    f.tableBorderThickness = 1;
    f.tableBorderColor = 0;
    f.tableHeaderColor = 65280;
    // The writer puts the face between single quotes, so a quote within the name would end the
    // attribute early if it were not escaped.
    f.headerFontType = QStringLiteral("Times 'New' Roman");
    f.headerFontSize = QStringLiteral("10");
    f.headerFontBold = true;
    f.headerTextColor = 16711680;
    f.tableBodyColor = 0xFFFFFF;
    f.FontType = QStringLiteral("Arial");
    f.fontSize = QStringLiteral("12");
    f.textColor = 0;
    return f;
}

} // namespace

class TestHtmlReport : public QObject {
    Q_OBJECT
private slots:
    // The libxml2 parser is initialised once, before the first page is parsed.
    void initTestCase() { xmlInitParser(); }
    void colourTable_data();
    void colourTable();
    void headingTagTable_data();
    void headingTagTable();
    void sizeTable_data();
    void sizeTable();
    void reportOfTheFixtureCollection();
    void picturesAsFileUrls();
    void pageReadStraightFromTheQuery();
    void unreadPicturesStopThePage();
    void refusedFormats();
    void unwritablePathLeavesNothing();
    void shortWriteLeavesNothing();
    void pageIsTheOwnersAlone();

private:
    void openRows(arqtest::CollectionFixture& fx, const QStringList& columns, arq::db::Recordset& rs,
                  const QString& where = {});
};

void TestHtmlReport::colourTable_data()
{
    QTest::addColumn<qint64>("colour");
    QTest::addColumn<QString>("text");
    // Red is the lowest byte of the number and the first pair of the text, so the bytes are
    // written in reverse order: 0x123456 becomes 563412. For -1 only the low 24 bits count, giving
    // FFFFFF.
    QTest::newRow("black") << qint64(0) << "000000";
    QTest::newRow("red") << qint64(255) << "FF0000";
    QTest::newRow("green") << qint64(65280) << "00FF00";
    QTest::newRow("blue") << qint64(16711680) << "0000FF";
    QTest::newRow("white") << qint64(16777215) << "FFFFFF";
    QTest::newRow("mixed") << qint64(0x123456) << "563412";
    QTest::newRow("negative") << qint64(-1) << "FFFFFF";
}

void TestHtmlReport::colourTable()
{
    QFETCH(qint64, colour);
    QFETCH(QString, text);
    QCOMPARE(htmlColour(colour), text);
}

void TestHtmlReport::headingTagTable_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("tag");
    // The sizes stand at the edges of each band: 7 is H6, 8 and 9 are H5, 10 to 15 H4, 16 to 19
    // H3, 20 to 23 H2, and from 24 on H1. Fractions go to the nearest whole size first, so 7.5
    // counts as 8 and 9.5 as 10. A text that is no number gives no tag.
    const char* rows[][2] = {{"7", "H6"},  {"8", "H5"},  {"9", "H5"},   {"10", "H4"}, {"15", "H4"},
                             {"16", "H3"}, {"19", "H3"}, {"20", "H2"},  {"23", "H2"}, {"24", "H1"},
                             {"72", "H1"}, {"8.5", "H5"}, {"9.5", "H4"}, {"7.5", "H5"}, {"x", ""}};
    for (auto& r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestHtmlReport::headingTagTable()
{
    QFETCH(QString, size);
    QFETCH(QString, tag);
    QCOMPARE(titleHeadingTag(size), tag);
}

void TestHtmlReport::sizeTable_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("attribute");
    // Sizes 12 and 13 are the base and give a lone blank. Above them each pair of sizes is one
    // step more, up to +4 from 20 on; below them the pairs 10 and 11, then 8 and 9, are one step
    // less each, and from 7 down to 4 every size is a step. The leading blank separates the
    // attribute from the one before it in the font tag.
    const char* rows[][2] = {{"4", " size = -6"},  {"5", " size = -5"},  {"6", " size = -4"},  {"7", " size = -3"},
                             {"8", " size = -2"},  {"9", " size = -2"},  {"10", " size = -1"}, {"11", " size = -1"},
                             {"12", " "},          {"13", " "},          {"14", " size = +1"}, {"15", " size = +1"},
                             {"16", " size = +2"}, {"17", " size = +2"}, {"18", " size = +3"}, {"19", " size = +3"},
                             {"20", " size = +4"}, {"36", " size = +4"}, {"12.5", " "}};
    for (auto& r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestHtmlReport::sizeTable()
{
    QFETCH(QString, size);
    QFETCH(QString, attribute);
    QCOMPARE(fontSizeAttribute(size), attribute);
}

// Opens the fixture's connections and runs the wizard's own query for the given columns into rs,
// so the tests read rows as a real report would. The where text includes the word Where, and
// without it all items are read. Callers declare fx before rs, so the rows go before the
// connection they came from.
void TestHtmlReport::openRows(arqtest::CollectionFixture& fx, const QStringList& columns, arq::db::Recordset& rs,
                              const QString& where)
{
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    ReportDescription r;
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(Profile::Program, {});
    r.colReportColumns = columns;
    r.strReportWhere = where;
    QString error;
    QVERIFY2(openReportQuery(*fx.databases().adoMainConn, buildReportSQL(r), rs, &error), qPrintable(error));
}

void TestHtmlReport::reportOfTheFixtureCollection()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    openRows(fx, {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Manufacturer As Manufacturer"),
                  QStringLiteral("Firearm.Importer As Importer"), QStringLiteral("viewReceipts.Date As RecDate")},
             rs);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    // An empty picture lookup is accepted here because the format does not ask for pictures.
    QVERIFY2(writeHtmlReport(format(), rs, out, {}, &error), qPrintable(error));
    const QByteArray bytes = out.data();
    QVERIFY(bytes.startsWith("<html> <head> "));
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(!bytes.contains("\n\n"));
    QVERIFY(bytes.contains("<TABLE border = 1 bordercolor='000000'>"));
    // Follows from the format: size 12 falls in the H4 band, colour 255 is FF0000, and bold,
    // italic and underline nest in this order. The raw bytes are compared because the parser would
    // resolve the escapes.
    QVERIFY(bytes.contains("<p><center><H4><font face='Arial' color='FF0000'><Strong><I><U>Guns &amp; &lt;Gear&gt;"
                           "</U></I></Strong></font></H4></center><p>"));

    Page page;
    QStringList errors;
    QVERIFY(parse(bytes, page, &errors));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('|')));
    QCOMPARE(Page::text(page.byTag("title").first()), QStringLiteral("Guns & <Gear>"));
    QCOMPARE(Page::attr(page.byTag("body").first(), "bgcolor"), QStringLiteral("FFFFFF"));
    const QList<xmlNodePtr> trs = page.byTag("tr");
    // The header row and one row for each of the five items.
    QCOMPARE(trs.size(), 6);
    QCOMPARE(Page::attr(trs.first(), "bgcolor"), QStringLiteral("00FF00"));
    QStringList headers;
    // The children of a row can include text nodes, so only elements are taken as cells.
    for (xmlNodePtr td = trs.first()->children; td; td = td->next)
        if (td->type == XML_ELEMENT_NODE)
            headers << Page::text(td);
    QCOMPARE(headers, (QStringList{"BarCodeValue", "Manufacturer", "Importer", "RecDate"}));
    // Header cells: the header font with its quote escaped, bold only.
    const QList<xmlNodePtr> fonts = page.byTag("font");
    // Font 0 is that of the title, so font 1 belongs to the first header cell.
    QCOMPARE(Page::attr(fonts.at(1), "face"), QStringLiteral("Times 'New' Roman"));
    QCOMPARE(Page::attr(fonts.at(1), "color"), QStringLiteral("0000FF"));
    // Header size 10 is one step below the base.
    QCOMPARE(Page::attr(fonts.at(1), "size"), QStringLiteral("-1"));
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(fonts.at(1)->children->name)), QStringLiteral("strong"));
    // Body cells: size 12 gives no size attribute; the rows hold the items.
    QVERIFY(bytes.contains("<TD><font face='Arial' color='000000' >"));
    QStringList manufacturers;
    // Starts at 1 to pass over the header row.
    for (int i = 1; i < trs.size(); ++i) {
        QStringList cells;
        for (xmlNodePtr td = trs.at(i)->children; td; td = td->next)
            if (td->type == XML_ELEMENT_NODE)
                cells << Page::text(td);
        QCOMPARE(cells.size(), 4);
        manufacturers << cells.at(1);
        if (cells.at(1) == QLatin1String("Colt")) {
            QCOMPARE(cells.at(2), QString());   // an empty value: an empty cell
            QCOMPARE(cells.at(3), QStringLiteral("5/1/2010"));   // as the export writers write it
        }
    }
    // Sorted so that the check does not depend on the order in which the query yields the items.
    manufacturers.sort();
    QCOMPARE(manufacturers, (QStringList{"Colt", "Leupold", "Remington", "Smith & Wesson", "Winchester"}));
    QVERIFY(bytes.contains("Smith &amp; Wesson"));
}

void TestHtmlReport::picturesAsFileUrls()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    // Three items, two of which have pictures: with the header row that makes the six table rows
    // counted below.
    openRows(fx, {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Model AS Model")}, rs,
             QStringLiteral("Where Firearm.Manufacturer In ('Colt', 'Winchester', 'Remington')"));
    classReportFormat f = format();
    f.blnShowPictures = true;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(writeHtmlReport(f, rs, out, pictureLookup(*fx.databases().adoMainConn), &error), qPrintable(error));
    Page page;
    QVERIFY(parse(out.data(), page, nullptr));
    QStringList sources;
    for (xmlNodePtr img : page.byTag("img"))
        sources << Page::attr(img, "src");
    QStringList expected;
    // The expected addresses are built by Qt from the fixture's paths, in the order in which the
    // report lists the items.
    for (const QString& p : fx.data.picturePaths)
        expected << QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded);
    QCOMPARE(sources, expected);
    // One picture row per item with pictures, its cell spanning both columns.
    QCOMPARE(page.byTag("tr").size(), 1 + 3 + 2);
    // The parent of the image is its table cell.
    QCOMPARE(Page::attr(page.byTag("img").first()->parent, "colspan"), QStringLiteral("2"));
    // A Windows path must give the same address on every platform: backslashes become slashes, and
    // each blank becomes %20.
    QCOMPARE(pictureUrl(QStringLiteral("C:\\Photos 2\\a b.jpg")), QStringLiteral("file:///C:/Photos%202/a%20b.jpg"));
    // A bare # would start the fragment of the address and cut the file name short, so it is
    // written %23; the double quote becomes %22.
    QCOMPARE(pictureUrl(QStringLiteral("/home/me/gun \"1\" #2.png")),
             QStringLiteral("file:///home/me/gun%20%221%22%20%232.png"));
}

// The page of rows read straight from the query, one at a time, with each
// item's pictures read while the query is open, is the page of the same
// rows read ahead into a recordset, byte for byte.
void TestHtmlReport::pageReadStraightFromTheQuery()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    openRows(fx, {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Manufacturer As Manufacturer"),
                  QStringLiteral("viewReceipts.Date As RecDate"), QStringLiteral("viewReceipts.purchPrice As PurchPrice"),
                  QStringLiteral("(Firearm.curValue - viewReceipts.purchPrice) As netValue")},
             rs);
    classReportFormat f = format();
    f.blnShowPictures = true;
    // Rows and pictures are read over the same connection, so in the second page each picture
    // lookup runs while the report's query is still open.
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    QBuffer ahead;
    ahead.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(writeHtmlReport(f, rs, ahead, pictureLookup(conn), &error), qPrintable(error));
    // Makes sure that pictures are on the page, or the comparison at the end would say nothing
    // about them.
    QVERIFY(ahead.data().contains("<img src="));
    QBuffer streamed;
    streamed.open(QIODevice::WriteOnly);
    // Set inside the callback, because readReportQuery reports on the reading of the query and
    // writeHtmlReport on the page; both have to succeed.
    bool written = false;
    // The query is taken from rs, so both pages come from the same statement.
    QVERIFY2(readReportQuery(conn, rs.source(),
                             [&](RowSource& rows) { written = writeHtmlReport(f, rows, streamed, pictureLookup(conn), &error); },
                             &error),
             qPrintable(error));
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(streamed.data(), ahead.data());
}

// Pictures that could not be read (the user stopped the reading) stop the
// page with the reason: the rows are not read on without them.
void TestHtmlReport::unreadPicturesStopThePage()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    openRows(fx, {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Model AS Model")}, rs);
    classReportFormat f = format();
    f.blnShowPictures = true;
    // Counts the lookups, to show that the writer does not ask for the next item after the first
    // failure.
    int asked = 0;
    const PictureLookup stopped = [&](qint64, QStringList*, QString* why) {
        ++asked;
        *why = QStringLiteral("interrupted");
        // False with a reason in why means that the pictures could not be read. The writer has to
        // pass that reason on unchanged.
        return false;
    };
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY(!writeHtmlReport(f, rs, out, stopped, &error));
    QCOMPARE(error, QStringLiteral("interrupted"));
    QCOMPARE(asked, 1);
    // An item's row is written before its pictures are looked up, so the first row is out when the
    // lookup fails and the second never follows. The header row has another colour and is not
    // counted.
    QCOMPARE(out.data().count("<TR bgcolor='FFFFFF'>"), 1);
}

void TestHtmlReport::refusedFormats()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    // The BarCodeValue column is left out, and pictures are looked up by it.
    openRows(fx, {QStringLiteral("Firearm.Model AS Model")}, rs);
    QString error;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    classReportFormat f = format();
    f.blnShowPictures = true;
    QVERIFY(!writeHtmlReport(f, rs, out, {}, &error));
    QCOMPARE(error, QStringLiteral("Pictures need the BarCodeValue field among the report's fields."));
    // Back to the accepted format, so that the empty font size is the only reason left to refuse.
    f = format();
    f.fontSize.clear();
    QVERIFY(!writeHtmlReport(f, rs, out, {}, &error));
    QCOMPARE(error, QStringLiteral("The body font size \"\" is not a number."));
    // Both calls wrote to this buffer, so its being empty shows that a format is checked before
    // the first byte goes out.
    QCOMPARE(out.data(), QByteArray());
}

void TestHtmlReport::unwritablePathLeavesNothing()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    openRows(fx, {QStringLiteral("Firearm.Model AS Model")}, rs);
    QString error;
    const QString missing = fx.file(QStringLiteral("no/such/folder/test.htm"));
    QVERIFY(!writeHtmlReportFile(format(), rs, missing, {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(missing));
    // A failed page leaves an earlier file as it was and no temporary file.
    const QString path = fx.file(QStringLiteral("test.htm"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    // Closed so that the text is on disk before the writer works on the same path; the object is
    // opened again below to read it back.
    earlier.close();
    classReportFormat f = format();
    // Not a number, so the page is refused although the path itself can be written.
    f.titleFontSize = QStringLiteral("huge");
    QVERIFY(!writeHtmlReportFile(f, rs, path, {}, &error));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // The pattern also matches names that continue after test.htm, as those of temporary files
    // beside the target do.
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("test.htm*")}, QDir::Files), QStringList{"test.htm"});
}

// A disk that takes only part of the page: the failure names the system's
// cause and the file, and no truncated page is left under the name.
void TestHtmlReport::shortWriteLeavesNothing()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    openRows(fx, {QStringLiteral("Firearm.Model AS Model"), QStringLiteral("Firearm.Manufacturer As Manufacturer")}, rs);
    const QString path = fx.file(QStringLiteral("test.htm"));
    QString error;
    // Starts as true, so the check below passes only if the call itself reported the failure.
    bool written = true;
    {
        // 512 bytes are less than the page needs, so the write breaks off partway. The block ends
        // the limit before the checks.
        arqtest::FileSizeLimit disk(512);
        QVERIFY(disk.ok());
        written = writeHtmlReportFile(format(), rs, path, {}, &error);
    }
    QVERIFY(!written);
    // The first part is the system's own text for a file that exceeds the size limit.
    QCOMPARE(error, QStringLiteral("File too large (") + path + u')');
    QVERIFY(!QFile::exists(path));
    // Hidden files are listed too, so a leftover with a leading dot in its filter's reach would
    // not go unnoticed.
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("test.htm*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A written page holds the owner's data: the owner alone may read it, also
// where it replaces a page others could read.
void TestHtmlReport::pageIsTheOwnersAlone()
{
    arqtest::CollectionFixture fx;
    arq::db::Recordset rs;
    openRows(fx, {QStringLiteral("Firearm.Model AS Model")}, rs);
    const QString path = fx.file(QStringLiteral("test.htm"));
    QString error;
    // The first pass writes a new file and then opens it to the group and others; the second
    // replaces that file and must take those rights away again.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY2(writeHtmlReportFile(format(), rs, path, {}, &error), qPrintable(error));
        // The mask is hexadecimal, as Qt's permission flags are: 0x0070 covers read, write and
        // execute for the group and 0x0007 for others.
        QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
}

QTEST_MAIN(TestHtmlReport)
#include "tst_html_report.moc"

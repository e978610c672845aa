// formatGrid and its rules, barCodeText, blankNullFields.
#include "app/run_session.h"
#include "platform/widgets/grid_format.h"
#include "platform/databases.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/widgets/recordset_model.h"
#include "support/fixtures.h"
#include "support/locale_guard.h"

#include <QFile>
#include <QCryptographicHash>
#include <QLocale>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

using arq::GridColumnFormat;

// Makes the enum known to the meta-type system, through which addColumn and QFETCH carry it in the
// data tables.
Q_DECLARE_METATYPE(GridColumnFormat)

namespace {

// A grid whose columns carry the given captions, with one row of values.
struct Grid {
    // Declared before the view, so it is destroyed after it and the view does not outlive its
    // model.
    QStandardItemModel model;
    QTableView view;
    // An empty row adds no line at all, which is enough for the tests that look only at columns.
    // The name becomes the view's object name, which the width rules take into account.
    Grid(const QStringList& captions, const QString& name, const QVariantList& row = {})
    {
        model.setColumnCount(int(captions.size()));
        model.setHorizontalHeaderLabels(captions);
        if (!row.isEmpty()) {
            QList<QStandardItem*> items;
            for (const QVariant& v : row) {
                auto* item = new QStandardItem;
                // The value is stored as a variant, not as text, so numbers and empty values reach
                // the formatting with their type.
                item->setData(v, Qt::DisplayRole);
                items << item;
            }
            // The model takes ownership of the items, so nothing here deletes them.
            model.appendRow(items);
        }
        view.setObjectName(name);
        view.setModel(&model);
        // A marker width: a column still at 77 after formatting was not resized by it.
        for (int c = 0; c < model.columnCount(); ++c)
            view.setColumnWidth(c, 77);
    }
    QString shownText(int column) const { return arq::gridShownText(&view, 0, column); }
};

// A file that cannot be opened gives an empty array instead of the 32 bytes of a SHA-256 hash.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Tests the grid rules in two layers. The table-driven tests check one rule at a time (hidden
// captions, widths, formats, shown texts), then whole grids go through formatGrid, over a plain
// item model and over a recordset of the fixture database.
class TestGridFormat : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default locale for the run, so that the outcome does not hang on the settings of
    // the machine. The locale test replaces it with a guard object of its own.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void hiddenColumns_data();
    void hiddenColumns();
    void widths_data();
    void widths();
    void formats_data();
    void formats();
    void shownValues_data();
    void shownValues();
    void formatGridOnAGrid();
    void rebindingKeepsNoStaleFormat();
    void recordsetGridUnderLocales_data();
    void recordsetGridUnderLocales();
    void addLineShowsNothingUntilItsRowExists();
    void barCode_data();
    void barCode();
    void blankNullFieldsWritesNothing();
};

// Near misses stand beside the hits, because the match depends on case and on the exact number:
// "ammoID" is hidden and "ammoid" is not, "general4" is hidden and "general5" is not.
void TestGridFormat::hiddenColumns_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("ammoID") << "ammoID" << true;
    QTest::newRow("itemID") << "itemID" << true;
    QTest::newRow("nonLicenseID") << "nonLicenseID" << true;
    QTest::newRow("seqKey1") << "seqKey1" << true;
    QTest::newRow("general3") << "general3" << true;
    QTest::newRow("general4") << "general4" << true;
    QTest::newRow("lower-case id stays") << "ammoid" << false;
    QTest::newRow("Identity stays (no ID)") << "Identity" << false;
    QTest::newRow("SeqKey other case stays") << "SeqKey" << false;
    QTest::newRow("general5 stays") << "general5" << false;
    QTest::newRow("Notes stays") << "Notes" << false;
}

void TestGridFormat::hiddenColumns()
{
    QFETCH(QString, caption);
    QFETCH(bool, hidden);
    QCOMPARE(arq::isKeyColumnCaption(caption), hidden);
    // Column 0 is the control: it must stay visible whatever happens to column 1, so a rule that
    // hid too much would be noticed.
    Grid g({QStringLiteral("Model"), caption}, QStringLiteral("DataGrid1"));
    arq::hideKeyColumns(&g.view);
    QCOMPARE(g.view.isColumnHidden(1), hidden);
    QVERIFY(!g.view.isColumnHidden(0));
}

// The width follows from caption, form and grid together. Notes on frmMaintGridArray3 is 4000
// twips wide in DataGrid2 but 2000 in DataGrid1, while AmmoFieldNotes stays at 2000 even where
// Notes would get 4000.
void TestGridFormat::widths_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<int>("twips");   // -1: none set; the column keeps its width or widens to its caption
    QTest::newRow("Notes maint") << "Notes" << "frmMaintGridArray" << "DataGrid2" << 4000;
    QTest::newRow("Notes maint print") << "Notes" << "frmMaintGridArrayPrint" << "x" << 4000;
    QTest::newRow("Notes ammo DataGrid2") << "Notes" << "frmMaintGridArray3" << "DataGrid2" << 4000;
    QTest::newRow("Notes ammo DataGrid1") << "Notes" << "frmMaintGridArray3" << "DataGrid1" << 2000;
    QTest::newRow("Notes elsewhere") << "Notes" << "" << "DataGrid1" << 2000;
    QTest::newRow("AmmoFieldNotes maint") << "AmmoFieldNotes" << "frmMaintGridArray" << "DataGrid1" << 2000;
    QTest::newRow("AmmoFieldNotes ammo") << "AmmoFieldNotes" << "frmMaintGridArray3" << "DataGrid2" << 2000;
    QTest::newRow("Results") << "TestResults" << "" << "g" << 2000;
    QTest::newRow("DataSheetTemplate") << "DataSheetTemplate" << "" << "g" << 8000;
    QTest::newRow("DataSheet") << "DataSheet" << "" << "g" << 12000;
    QTest::newRow("OperationDescription maint grid1")
        << "OperationDescription" << "frmMaintGridArray" << "DataGrid1" << 4000;
    QTest::newRow("OperationDescription print grid1")
        << "OperationDescription" << "frmMaintGridArrayPrint" << "DataGrid1" << 4000;
    QTest::newRow("OperationDescription maint grid2")
        << "OperationDescription" << "frmMaintGridArray" << "DataGrid2" << -1;
    QTest::newRow("OperationDescription elsewhere") << "OperationDescription" << "" << "DataGrid1" << -1;
    QTest::newRow("notes lower case") << "notes" << "" << "g" << -1;
    QTest::newRow("Model") << "Model" << "frmMaintGridArray" << "DataGrid1" << -1;
}

void TestGridFormat::widths()
{
    QFETCH(QString, caption);
    QFETCH(QString, formName);
    QFETCH(QString, gridName);
    QFETCH(int, twips);
    // The rule comes back as an optional; having none is turned into the -1 that the table uses.
    const auto rule = arq::columnWidthTwips(caption, formName, gridName);
    QCOMPARE(rule.value_or(-1), twips);
    // The row is now checked a second time on a real column, where the twips (1440 to the inch)
    // become pixels at the view's resolution.
    Grid g({caption}, gridName);
    arq::setColumnWidths(&g.view, formName);
    // Without a rule the wider of the old width and the caption's size hint counts: a hint of 60
    // pixels leaves the column at 77, a hint of 150 widens it to 150.
    QCOMPARE(g.view.columnWidth(0),
             twips < 0 ? qMax(77, g.view.horizontalHeader()->sectionSizeHint(0)) : arq::twipsToPixels(twips, &g.view));
    if (twips < 0 && caption == QLatin1String("OperationDescription"))
        QVERIFY(g.view.columnWidth(0) > 77);   // a caption wider than the column widens it
}

// Part of a caption is enough for a date, as in "OperationDate" and "dateCurValue", but "DATE" in
// capitals is not matched. "DateManufactured" holds "Date" as well and must still come out as
// MonthYear, so that caption has to take precedence over the general date rule.
void TestGridFormat::formats_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<GridColumnFormat>("format");
    QTest::newRow("CandR") << "CandR" << GridColumnFormat::YesNo;
    QTest::newRow("Accessory") << "Accessory" << GridColumnFormat::YesNo;
    QTest::newRow("Cleaned") << "Cleaned" << GridColumnFormat::YesNo;
    QTest::newRow("Corrosive") << "Corrosive" << GridColumnFormat::YesNo;
    QTest::newRow("candr other case") << "candr" << GridColumnFormat::None;
    QTest::newRow("OperationDate") << "OperationDate" << GridColumnFormat::Date;
    QTest::newRow("dateCurValue") << "dateCurValue" << GridColumnFormat::Date;
    QTest::newRow("DateManufactured") << "DateManufactured" << GridColumnFormat::MonthYear;
    QTest::newRow("DATE upper case") << "DATE" << GridColumnFormat::None;
    QTest::newRow("curValue") << "curValue" << GridColumnFormat::Currency;
    QTest::newRow("InsuredValue") << "InsuredValue" << GridColumnFormat::Currency;
    QTest::newRow("salePrice") << "salePrice" << GridColumnFormat::Currency;
    QTest::newRow("purchPrice") << "purchPrice" << GridColumnFormat::Currency;
    QTest::newRow("PurchPrice other case") << "PurchPrice" << GridColumnFormat::None;
    QTest::newRow("CurValue other case") << "CurValue" << GridColumnFormat::None;
    QTest::newRow("Model") << "Model" << GridColumnFormat::None;
}

void TestGridFormat::formats()
{
    QFETCH(QString, caption);
    QFETCH(GridColumnFormat, format);
    // The grid has no rows: the format is found from the caption and kept for the column, so no
    // value is needed to read it back.
    Grid g({caption}, QStringLiteral("DataGrid1"));
    arq::formatGrid(&g.view, QString());
    QCOMPARE(arq::gridColumnFormat(&g.view, 0), format);
}

// An empty value is treated differently by each format: a flag column shows "No", while a date or
// a sum of money shows nothing.
void TestGridFormat::shownValues_data()
{
    QTest::addColumn<GridColumnFormat>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("yes") << GridColumnFormat::YesNo << QVariant(1) << "Yes";
    // A true flag may be 1 or -1, and both must read "Yes".
    QTest::newRow("yes -1") << GridColumnFormat::YesNo << QVariant(-1) << "Yes";
    QTest::newRow("no") << GridColumnFormat::YesNo << QVariant(0) << "No";
    QTest::newRow("empty is No") << GridColumnFormat::YesNo << QVariant() << "No";
    QTest::newRow("bool") << GridColumnFormat::YesNo << QVariant(true) << "Yes";
    // The month has no leading zero but the day has two digits: 4 March 2021 becomes "3/04/2021".
    QTest::newRow("date") << GridColumnFormat::Date << QVariant(QDate(2021, 3, 4)) << "3/04/2021";
    // The time of day is dropped: 13:05 leaves no trace in the shown text.
    QTest::newRow("datetime") << GridColumnFormat::Date << QVariant(QDateTime(QDate(2021, 11, 24), QTime(13, 5)))
                              << "11/24/2021";
    // Dates also arrive as ISO text, and must look the same as real date values once shown.
    QTest::newRow("iso text") << GridColumnFormat::Date << QVariant(QStringLiteral("2020-01-09 00:00:00"))
                              << "1/09/2020";
    QTest::newRow("empty date") << GridColumnFormat::Date << QVariant() << "";
    QTest::newRow("month year") << GridColumnFormat::MonthYear << QVariant(QStringLiteral("1943-06-01"))
                                << "6/1943";
    // Text that is no date passes through unchanged, so what the user wrote instead of a date
    // stays readable.
    QTest::newRow("month year free text") << GridColumnFormat::MonthYear << QVariant(QStringLiteral("circa 1900"))
                                          << "circa 1900";
    QTest::newRow("money") << GridColumnFormat::Currency << QVariant(1234.5) << "$1,234.50";
    QTest::newRow("money empty") << GridColumnFormat::Currency << QVariant() << "";
}

void TestGridFormat::shownValues()
{
    QFETCH(GridColumnFormat, format);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(arq::formatGridValue(format, value), shown);
}

// One row with a column of each kind shows that a single formatGrid call hides, sizes and formats
// together, without one step undoing another.
void TestGridFormat::formatGridOnAGrid()
{
    Grid g({QStringLiteral("ammoID"), QStringLiteral("Notes"), QStringLiteral("CandR"),
            QStringLiteral("DateManufactured"), QStringLiteral("curValue"), QStringLiteral("Model")},
           QStringLiteral("DataGrid2"),
           {7, QStringLiteral("n"), 0, QStringLiteral("1943-06-01"), 99.5, QStringLiteral("M1")});
    arq::formatGrid(&g.view, QStringLiteral("frmMaintGridArray3"));
    QVERIFY(g.view.isColumnHidden(0));
    // The form and grid names passed here select the wider Notes rule; 4000 twips are about 267
    // pixels at 96 dpi.
    QCOMPARE(g.view.columnWidth(1), arq::twipsToPixels(4000, &g.view));
    QCOMPARE(g.shownText(2), QStringLiteral("No"));
    QCOMPARE(g.shownText(3), QStringLiteral("6/1943"));
    QCOMPARE(g.shownText(4), QStringLiteral("$99.50"));
    QCOMPARE(g.shownText(5), QStringLiteral("M1"));
    // Model has no width rule, so it keeps its starting width as long as the caption fits into it.
    QCOMPARE(g.view.columnWidth(5), 77);
}

// A second formatGrid must drop what the first one left on a column whose caption has changed
// since. Column 0 holds 1, which reads "Yes" as CandR but must read "1" as Model; column 1 holds 0
// and goes the other way, from plain text to "No".
void TestGridFormat::rebindingKeepsNoStaleFormat()
{
    Grid g({QStringLiteral("CandR"), QStringLiteral("Model")}, QStringLiteral("DataGrid1"), {1, 0});
    arq::formatGrid(&g.view, QString());
    // The grid is bound to other rows whose first column is no flag column.
    g.model.setHorizontalHeaderLabels({QStringLiteral("Model"), QStringLiteral("CandR")});
    arq::formatGrid(&g.view, QString());
    QCOMPARE(arq::gridColumnFormat(&g.view, 0), GridColumnFormat::None);
    QCOMPARE(g.shownText(0), QStringLiteral("1"));
    QCOMPARE(g.shownText(1), QStringLiteral("No"));
}

// German and British dates put the day before the month, so text that followed the default locale
// instead of the fixed patterns would fail the comparison.
void TestGridFormat::recordsetGridUnderLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("en_GB") << "en_GB";
}

// A grid over a recordset shows what formatGrid says, whatever the user's
// locale: dates "M/dd/yyyy", DateManufactured "M/yyyy", flags Yes or No
// (Null as No).
void TestGridFormat::recordsetGridUnderLocales()
{
    QFETCH(QString, locale);
    // The guard has to be a named object: a temporary would be destroyed at the end of this
    // statement, before the grid is built.
    const arqtest::DefaultLocaleGuard localeGuard{QLocale(locale)};
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    // One item gets a Null flag and two spellings of a date, with and without a time, so that all
    // three pass through the recordset into the grid.
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET dateCurValue = '2024-04-20 00:00:00', "
                                        "DateManufactured = '2022-11-25', CandR = NULL WHERE seqKey = ?"),
                         {fx.data.remington}));
    arq::db::Recordset rs;
    // The checks below go by column number: 2 is CandR, 3 dateCurValue, 4 DateManufactured and 5
    // RecDate. The left join keeps items that have no receipt.
    QVERIFY(!rs.open(conn, QStringLiteral("SELECT Firearm.seqKey, Manufacturer, CandR, dateCurValue, DateManufactured, "
                                         "Receipt.\"Date\" AS RecDate FROM Firearm LEFT JOIN Receipt "
                                         "ON Receipt.ItemSeqKey = Firearm.seqKey ORDER BY Firearm.seqKey")).failed());
    // The model is given the recordset by pointer, so the recordset is declared first and outlives
    // it.
    arq::db::RecordsetModel model;
    model.setRecordset(&rs);
    QTableView view;
    model.applyTo(&view);
    // This comes after applyTo because the columns are recognised by their captions, which the
    // view has only once it shows the model.
    arq::formatGrid(&view, QString());
    const QList<qint64> items = fx.data.items;
    // An item's place in the fixture's list serves as its row number. That needs the list to be in
    // the query's seqKey order and the join to give one row per item.
    const int colt = int(items.indexOf(fx.data.colt));
    const int remington = int(items.indexOf(fx.data.remington));
    QCOMPARE(arq::gridShownText(&view, colt, 2), QStringLiteral("Yes"));
    QCOMPARE(arq::gridShownText(&view, colt, 3), QStringLiteral("4/01/2019"));
    // The alias RecDate contains "Date", so the receipt's date is formatted although the column
    // has another name in its table.
    QCOMPARE(arq::gridShownText(&view, colt, 5), QStringLiteral("5/01/2010"));
    QCOMPARE(arq::gridShownText(&view, remington, 2), QStringLiteral("No"));
    QCOMPARE(arq::gridShownText(&view, remington, 3), QStringLiteral("4/20/2024"));
    QCOMPARE(arq::gridShownText(&view, remington, 4), QStringLiteral("11/2022"));
    QCOMPARE(arq::gridShownText(&view, remington, 5), QStringLiteral("1/10/2016"));
}

// The line that adds a row shows no value, not even "No" under the flag
// columns, until its row exists; a row's empty flag shows "No".
void TestGridFormat::addLineShowsNothingUntilItsRowExists()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET CandR = NULL WHERE seqKey = ?"), {fx.data.remington}));
    arq::db::Recordset rs;
    QVERIFY(!rs.open(conn, QStringLiteral("SELECT seqKey, Manufacturer, CandR, Accessory, curValue, dateCurValue "
                                         "FROM Firearm WHERE seqKey = ?"),
                    {fx.data.remington}).failed());
    arq::db::RecordsetModel model;
    model.setRecordset(&rs);
    // Puts the line for adding a row after the stored ones, so the single row of this query gives
    // a row count of 2.
    model.setAllowAddNew(true);
    QTableView view;
    model.applyTo(&view);
    arq::formatGrid(&view, QString());
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.isNewRowLine(1));
    QCOMPARE(arq::gridShownText(&view, 0, 2), QStringLiteral("No"));
    QCOMPARE(arq::gridShownText(&view, 0, 3), QStringLiteral("No"));
    for (int c = 1; c < model.columnCount(); ++c)
        QVERIFY2(arq::gridShownText(&view, 1, c).isEmpty(), qPrintable(arq::gridShownText(&view, 1, c)));
    // Typed into, the line becomes a row and shows its flags.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Sako")));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(arq::gridShownText(&view, 1, 1), QStringLiteral("Sako"));
    // Nothing was typed under CandR, so its value is still empty, but it now belongs to a row and
    // reads "No". The new last line stays blank in the same column.
    QCOMPARE(arq::gridShownText(&view, 1, 2), QStringLiteral("No"));
    QVERIFY(arq::gridShownText(&view, 2, 2).isEmpty());
}

// Two keys are too large for narrower integers: 40000 exceeds 32767 and 5000000000 exceeds
// 4294967295, so a conversion to such a type on the way would change the digits.
void TestGridFormat::barCode_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("text");
    // The casts are needed because QtTest demands that a streamed value has exactly the type
    // declared for its column.
    QTest::newRow("42") << qint64(42) << "*42*";
    QTest::newRow("0") << qint64(0) << "*0*";
    QTest::newRow("negative") << qint64(-5) << "*-5*";
    QTest::newRow("above 16 bits") << qint64(40000) << "*40000*";
    QTest::newRow("above 32 bits") << qint64(5000000000) << "*5000000000*";
}

void TestGridFormat::barCode()
{
    QFETCH(qint64, key);
    QFETCH(QString, text);
    QCOMPARE(arq::barCodeText(key), text);
}

// Shows that blankNullFields leaves the database alone: the file's hash is the same before and
// after, and the recordset stands on its first record when the call returns.
void TestGridFormat::blankNullFieldsWritesNothing()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    // Makes sure that there is at least one Null to blank. It runs before the first hash, so the
    // insert itself is not taken for a change.
    QVERIFY(conn.execute(QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES ('NoDescription', NULL)")));
    const QString path = conn.path();
    const QByteArray before = fileHash(path);
    arq::db::Recordset rs;
    QVERIFY(!rs.open(conn, QStringLiteral("SELECT * FROM Manufacturer ORDER BY MFGCode")).failed());
    arq::blankNullFields(rs);
    QVERIFY(!rs.bof());
    // Positions count from 1, so this is the first record.
    QCOMPARE(rs.absolutePosition(), qint64(1));
    // Closed before the second hash, so that a write made on closing would be noticed too.
    rs.close();
    // The Null must still be in the table, read afresh by a query of its own; the hash then covers
    // the rest of the file.
    QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE Description IS NULL")).value().toLongLong() > 0,
             true);
    QCOMPARE(fileHash(path), before);
}

QTEST_MAIN(TestGridFormat)
#include "tst_grid_format.moc"

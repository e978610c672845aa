// The report rows: base SELECTs of every report command, the field names the
// criteria dialog offers, and the WHERE and ORDER BY clauses, each run on the
// fixture collection to see which items they select.
#include "app/run_session.h"
#include "schema/firearm_extra_fields.h"
#include "platform/db/recordset.h"
#include "reports/rules/report_criteria.h"
#include "support/fixtures.h"

#include <QtTest>

using namespace arq::reports;

namespace {

// Builds eight headings, "Column1 Heading" to "Column8 Heading". The list counts from 0 and the
// names from 1, so index 0 holds the heading of Cust1 and index 2 that of Cust3; the tests that
// replace one heading rely on this shift.
QStringList fixtureHeadings()
{
    QStringList h;
    for (int i = 1; i <= 8; ++i)
        h << QStringLiteral("Column%1 Heading").arg(i);
    return h;
}

// The key matters to the single-item SELECT, which comes back empty without it; the tests of the
// other callers leave it out.
ReportSqlInputs inputs(std::optional<qint64> key = std::nullopt)
{
    ReportSqlInputs in;
    in.firearmExtraFields = arq::firearmExtraFields();
    in.itemHeadings = fixtureHeadings();
    in.currentItemKey = key;
    return in;
}

// One filter row from "field|op|value|joiner".
CriteriaFilterRow filter(const QString& spec)
{
    // Nothing is trimmed, so a value such as " null " keeps its blanks and the code under test has
    // to deal with them. A value holding the bar itself would be cut here.
    const QStringList p = spec.split(u'|');
    // value() gives an empty string for a part that is not there. "Type|=|Shotgun" therefore has
    // an empty joiner, and an empty spec gives a row with all four parts empty.
    return {p.value(0), p.value(1), p.value(2), p.value(3)};
}

// Always delivers four filter rows and four sort rows, filling up with empty ones. With two
// filters given, rows 2 and 3 are empty; a fifth entry would be dropped silently.
CriteriaRows rowsOf(const QStringList& filters, const QStringList& sorts = {})
{
    CriteriaRows r;
    for (int i = 0; i < 4; ++i) {
        r.filters << (i < filters.size() ? filter(filters.at(i)) : CriteriaFilterRow());
        // The split at blanks suits plain field names: "purchPrice DESC" gives the field and the
        // direction. A custom heading contains a blank itself, so a test that sorts by one has to
        // fill the sort rows on its own.
        const QStringList s = i < sorts.size() ? sorts.at(i).split(u' ') : QStringList();
        r.sorts << CriteriaSortRow{s.value(0), s.value(1)};
    }
    return r;
}

} // namespace

// Checks the report queries in two ways: some tests compare the generated clause text and
// parameters, others run the finished query and compare the serial numbers it selects. QtTest
// calls init and cleanup around each data row, so no case sees the database of another. The _data
// functions run outside that pair and must not use the fixture.
class TestReportCriteria : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyBaseSelectRuns_data();
    void everyBaseSelectRuns();
    void singleItemBaseSelect();
    void offeredFieldNames();

    void clausesSelectRows_data();
    void clausesSelectRows();
    void clauseTexts_data();
    void clauseTexts();
    void refusedCriteria_data();
    void refusedCriteria();
    void hostileValuesSelectByText_data();
    void hostileValuesSelectByText();
    void sortOrders_data();
    void sortOrders();
    void customHeadingOutsideCustomSelectIsRejectedByDatabase();

private:
    // Serial numbers of the rows the query selects, in the order delivered.
    QStringList serials(const ReportQuery& q, bool* ok = nullptr);

    // Owns the fixture collection and its connections. It is set from init until cleanup and is
    // null outside that span.
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

// The fixture must have been built without error before its connections are opened. A failed check
// here makes QtTest skip the test function, so the tests use the fixture without checking it
// again.
void TestReportCriteria::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
}

// Closes the connections while the fixture still exists; after reset() there would be no object
// left to close them through.
void TestReportCriteria::cleanup()
{
    m_fx->closeConnections();
    m_fx.reset();
}

// Runs a query with its bound parameters and collects the SerialNo column. A query that fails and
// one that selects nothing both return an empty list, so a test that expects an empty list has to
// pass ok to tell them apart.
QStringList TestReportCriteria::serials(const ReportQuery& q, bool* ok)
{
    arq::db::Recordset rs;
    const bool opened = !rs.open(*m_fx->databases().adoMainConn, q.sql, q.params).failed();
    if (ok)
        *ok = opened;
    if (!opened) {
        // A caller that passes ok judges the failure itself, and one test even wants it. For the
        // others the database's message and the SQL are logged, since the list alone would not
        // show why a comparison failed.
        if (!ok)
            qWarning() << rs.lastError().description << q.sql;
        return {};
    }
    QStringList out;
    // The rows are taken as they come, without sorting. A test that compares whole lists therefore
    // needs an Order By in its query.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text(QStringLiteral("SerialNo"));
    return out;
}

// The listed fields are a sample from each SELECT, not its full set of columns. Names that differ
// between the callers were picked along with shared ones, such as Cust1 and Cust8 for the custom
// report.
void TestReportCriteria::everyBaseSelectRuns_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("someFields");
    QTest::newRow("description") << kCallerDescription << 5
                                 << QStringList{"BarCodeValue", "RecDate", "netValue", "DispDate", "salePrice",
                                                "InsuredValue"};
    QTest::newRow("custom") << kCallerDescriptionCustom << 5
                            << QStringList{"BarCodeValue", "realizedValue", "Cust1", "Cust8", "ConditionCode"};
    QTest::newRow("bound book") << kCallerCandRCriteria << 5
                                << QStringList{"RecName", "DispName", "DispNonLicID", "DispNonLicDOB",
                                               "DispAlienResDoc"};
}

void TestReportCriteria::everyBaseSelectRuns()
{
    QFETCH(QString, caller);
    QFETCH(int, rows);
    QFETCH(QStringList, someFields);
    const ReportQuery q = reportBaseSelect(caller, inputs());
    arq::db::Recordset rs;
    QVERIFY2(!rs.open(*m_fx->databases().adoMainConn, q.sql, q.params).failed(), qPrintable(rs.lastError().description));
    // Five rows for five items means that the joins neither drop nor repeat an item. The filter
    // cases show a disposal date on SW-3003 alone, so an inner join to the disposals would already
    // lose the other four.
    QCOMPARE(rs.recordCount(), rows);
    for (const QString& f : someFields)
        QVERIFY2(rs.fieldIndex(f) >= 0, qPrintable(f));
}

// The single-item SELECT is the one that may deliver an item more than once, so the lists compared
// here count rows, not items.
void TestReportCriteria::singleItemBaseSelect()
{
    // The item once per picture row; once, with empty picture columns, without pictures.
    const auto& d = m_fx->data;
    QCOMPARE(serials(reportBaseSelect(kCallerDescriptionSingle, inputs(d.colt))),
             QStringList({"SAA1001", "SAA1001"}));
    QCOMPARE(serials(reportBaseSelect(kCallerDescriptionSingle, inputs(d.remington))),
             QStringList({"RM-4004"}));
    // Without a key the result is an empty query, not a SELECT over the whole collection. A caller
    // has to test isEmpty() before running it, as it does for the unknown caller name in the next
    // check.
    QVERIFY(reportBaseSelect(kCallerDescriptionSingle, inputs(std::nullopt)).isEmpty());
    QVERIFY(reportBaseSelect(QStringLiteral("mnudescription"), inputs()).isEmpty());
    QVERIFY(!callerShowsCriteria(kCallerDescriptionSingle));
    QVERIFY(callerShowsCriteria(kCallerStatistics));
}

void TestReportCriteria::offeredFieldNames()
{
    QStringList h = fixtureHeadings();
    // The changed third heading proves that Cust3 is translated through the list handed in and not
    // through a fixed name.
    h[2] = QStringLiteral("Caliber Notes");
    const QStringList fields = {"BarCodeValue", "Manufacturer", "netValue", "realizedValue", "Cust1", "Cust3",
                                "DispNonLicDOB"};
    // Order is kept and Cust1 and Cust3 become their headings, while netValue and realizedValue
    // are left out for this caller. The next check shows that the left-out fields depend on the
    // caller: the bound book offers netValue but not DispNonLicDOB, which is offered here.
    QCOMPARE(criteriaFieldNames(kCallerDescriptionCustom, fields, h),
             QStringList({"BarCodeValue", "Manufacturer", "Column1 Heading", "Caliber Notes", "DispNonLicDOB"}));
    QCOMPARE(criteriaFieldNames(kCallerCandRCriteria,
                                {"Manufacturer", "RecName", "DispName", "DispNonLicID", "DispNonLicDOB",
                                 "DispAlienResDoc", "netValue"},
                                h),
             QStringList({"Manufacturer", "RecName", "DispName", "DispNonLicID", "netValue"}));
}

// Most cases pair one kind of field or operator with the serial numbers it must select. The
// expected lists have to stay in key order, because the test sorts by key before comparing.
void TestReportCriteria::clausesSelectRows_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("expected");   // serial numbers, in key order
    const QString A = kCallerDescription, C = kCallerDescriptionCustom, D = kCallerCandRCriteria;
    const QStringList all = {"SAA1001", "W94-2002", "SW-3003", "RM-4004", "LP-5005"};
    QTest::newRow("no row") << A << QStringList() << all;
    // The joiner stands on the row before the link: the And of the first row ties it to the
    // second.
    QTest::newRow("text and number") << A << QStringList{"Manufacturer|=|Colt|And", "curValue|>|500"}
                                     << QStringList{"SAA1001"};
    QTest::newRow("text without letter case") << A << QStringList{"Manufacturer|=|colt"} << QStringList{"SAA1001"};
    QTest::newRow("or") << A << QStringList{"Type|=|Rifle|Or", "Type|=|Shotgun"}
                        << QStringList{"W94-2002", "RM-4004"};
    QTest::newRow("like") << A << QStringList{"Manufacturer|Like|%in%"} << QStringList{"W94-2002", "RM-4004"};
    // The word null is recognised in lower case and with blanks around it, and selects the four
    // items without a disposal date.
    QTest::newRow("held: DispDate = null") << A << QStringList{"DispDate|=| null "}
                                           << QStringList{"SAA1001", "W94-2002", "RM-4004", "LP-5005"};
    QTest::newRow("disposed: DispDate <> NULL") << A << QStringList{"DispDate|<>|NULL"} << QStringList{"SW-3003"};
    // In SQL a comparison with a missing date is not true, so the four items still held fall out
    // and the one disposed item is left.
    QTest::newRow("DispDate before") << A << QStringList{"DispDate|<|1/1/2016"} << QStringList{"SW-3003"};
    // Dates are typed as month/day/year; the ISO form in the next case is accepted as well.
    QTest::newRow("RecDate after") << A << QStringList{"RecDate|>|6/30/2011"}
                                   << QStringList{"W94-2002", "SW-3003", "RM-4004"};
    QTest::newRow("RecDate ISO") << A << QStringList{"RecDate|=|2010-05-01"} << QStringList{"SAA1001"};
    // Repeats a filter of the description report for the bound book, which reads its dates from
    // views instead of the base tables. The same criteria must select the same items in both.
    QTest::newRow("RecDate bound book") << D << QStringList{"RecDate|>|6/30/2011"}
                                        << QStringList{"W94-2002", "SW-3003", "RM-4004"};
    QTest::newRow("bound book held") << D << QStringList{"DispDate|=|Null"}
                                     << QStringList{"SAA1001", "W94-2002", "RM-4004", "LP-5005"};
    QTest::newRow("dateCurValue") << A << QStringList{"dateCurValue|=|4/1/2019"}
                                  << QStringList{"SAA1001", "W94-2002"};
    QTest::newRow("CandR") << A << QStringList{"CandR|=|1"} << QStringList{"SAA1001", "W94-2002"};
    QTest::newRow("Accessory") << A << QStringList{"Accessory|=|1"} << QStringList{"LP-5005"};
    QTest::newRow("purchPrice") << A << QStringList{"purchPrice|<|700"} << QStringList{"W94-2002", "SW-3003"};
    QTest::newRow("salePrice") << A << QStringList{"salePrice|=|450.00"} << QStringList{"SW-3003"};
    QTest::newRow("custom heading") << C << QStringList{"Column1 Heading|=|Nickel"} << QStringList{"SAA1001"};
    // A value that looks like a number is accepted for a custom column without being refused, and
    // the query runs. The empty list means that no item holds exactly that text there.
    QTest::newRow("custom heading, number still text") << C << QStringList{"Column2 Heading|=|5"} << QStringList();
    QTest::newRow("DispNonLicID") << D << QStringList{"DispNonLicID|=|Driver License"}
                                  << QStringList{"W94-2002", "SW-3003"};
    // A person's name is searched in several columns at once. This case finds a surname, the next
    // finds a business through the same field name.
    QTest::newRow("RecName") << D << QStringList{"RecName|=|Smith"} << QStringList{"SAA1001", "SW-3003"};
    QTest::newRow("RecName by business") << D << QStringList{"RecName|Like|Frontier%"} << QStringList{"W94-2002"};
    QTest::newRow("DispName") << D << QStringList{"DispName|=|Jones"} << QStringList{"SW-3003"};
    // The four name comparisons form one group: And binds to all of them.
    QTest::newRow("RecName grouped before And") << D << QStringList{"RecName|=|Smith|And", "Manufacturer|=|Colt"}
                                                << QStringList{"SAA1001"};
    // The group has to hold on its right side too. RecName alone selects SAA1001 and SW-3003, and
    // the And must leave just SW-3003. Without brackets And would bind to the first name
    // comparison, and the others could let SAA1001 through.
    QTest::newRow("And after RecName") << D << QStringList{"Manufacturer|=|Smith & Wesson|And", "RecName|=|Smith"}
                                       << QStringList{"SW-3003"};
    // The Or of the first row reaches over the empty row to the third, giving Colt or Leupold.
    // Neither a dangling joiner nor an empty condition may remain in the clause.
    QTest::newRow("empty middle row skipped") << A
                                              << QStringList{"Manufacturer|=|Colt|Or", "", "Manufacturer|=|Leupold"}
                                              << QStringList{"SAA1001", "LP-5005"};
}

// Goes the whole way of a report: base SELECT, its field names, the names offered from them, the
// clauses, and the joined query run on the database.
void TestReportCriteria::clausesSelectRows()
{
    QFETCH(QString, caller);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, expected);
    const ReportQuery base = reportBaseSelect(caller, inputs());
    // The offered names come from the columns the base SELECT really delivers, so a case fails if
    // its field is missing there.
    const QStringList offered = criteriaFieldNames(caller, [&] {
        arq::db::Recordset rs;
        QStringList f;
        // QVERIFY cannot stand in this lambda, because it returns without a value. The message
        // becomes the sole field name instead; a filter is then refused as not offered, and the
        // check of c.ok fails.
        if (rs.open(*m_fx->databases().adoMainConn, base.sql, base.params).failed())
            return QStringList{QStringLiteral("not read: ") + rs.lastError().description};
        for (int i = 0; i < rs.fieldCount(); ++i)
            f << rs.fieldInfo(i).name;
        return f;
    }(), fixtureHeadings());
    const CriteriaClauses c = buildCriteriaClauses(rowsOf(filters), caller, fixtureHeadings(), offered);
    QVERIFY2(c.ok, qPrintable(c.refusal));
    bool ok = false;
    ReportQuery q = withCriteria(base, c);
    // No sort rows were given, so the query has no Order By yet and this one can simply follow the
    // Where clause. The leading blank keeps it apart from the text before it.
    q.sql += QStringLiteral(" Order By Firearm.seqKey");
    const QStringList got = serials(q, &ok);
    QVERIFY2(ok, qPrintable(q.sql));
    QCOMPARE(got, expected);
}

// Compares the clauses to the letter, including the blank in front of Where and Order By that lets
// them be appended to a SELECT. No value appears in the text: each becomes a question mark and an
// entry in the parameter list, in the same order.
void TestReportCriteria::clauseTexts_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("sorts");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QVariantList>("params");
    const QString A = kCallerDescription, D = kCallerCandRCriteria;
    QTest::newRow("none") << A << QStringList() << QStringList() << QString() << QString() << QVariantList();
    QTest::newRow("two rows") << A << QStringList{"Manufacturer|=|Colt|And", "curValue|>|500"} << QStringList()
                              << " Where \"Manufacturer\" = ? And \"curValue\" > ?" << QString()
                              << QVariantList{"Colt", qint64(500)};
    // Stored dates are compared as text of fixed form, so the typed 1/1/2000 is bound as
    // "2000-01-01 00:00:00" and the column passes through datetime() to have the same form.
    QTest::newRow("date in stored form") << A << QStringList{"DispDate|<|1/1/2000"} << QStringList()
                                         << " Where datetime(Disposition.\"Date\") < ?" << QString()
                                         << QVariantList{"2000-01-01 00:00:00"};
    // A null test takes no value, so it adds no question mark and the parameter list stays empty.
    // A stray entry would shift the parameters that follow.
    QTest::newRow("null test") << D << QStringList{"DispDate|=| null "} << QStringList()
                               << " Where viewDispositions.\"Date\" IS NULL" << QString() << QVariantList();
    // The bar code is not a stored column but the item's key, so the filter works on seqKey and
    // binds the number 17, not its text.
    QTest::newRow("bar code") << A << QStringList{"BarCodeValue|=|17"} << QStringList()
                              << " Where Firearm.seqKey = ?" << QString() << QVariantList{qint64(17)};
    QTest::newRow("sorts") << A << QStringList() << QStringList{"Manufacturer ASC", "purchPrice DESC"} << QString()
                           << " Order By \"Manufacturer\" ASC, Receipt.purchPrice DESC" << QVariantList();
    // One sort row becomes three sort terms. DESC counts just for the term it follows in SQL, so
    // it has to be repeated on each of them.
    QTest::newRow("person sort") << D << QStringList() << QStringList{"RecName DESC"} << QString()
                                 << " Order By viewReceipts.lastName DESC, viewReceipts.firstName DESC, "
                                    "viewReceipts.busName DESC"
                                 << QVariantList();
    QTest::newRow("custom sort") << kCallerDescriptionCustom << QStringList() << QStringList{"Column3 Heading ASC"}
                                 << QString() << " Order By customStatsTable.\"Column3 Heading\" ASC"
                                 << QVariantList();
}

void TestReportCriteria::clauseTexts()
{
    QFETCH(QString, caller);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, sorts);
    QFETCH(QString, where);
    QFETCH(QString, orderBy);
    QFETCH(QVariantList, params);
    // Sort specs with a blank in the field name are split on the last blank.
    CriteriaRows rows = rowsOf(filters);
    for (int i = 0; i < sorts.size(); ++i) {
        const int cut = sorts.at(i).lastIndexOf(u' ');
        // For "Column3 Heading ASC" the last blank is at position 15: the first 15 characters are
        // the field, and the text from position 16 is the direction.
        rows.sorts[i] = {sorts.at(i).left(cut), sorts.at(i).mid(cut + 1)};
    }
    // A fixed list is enough here, since nothing is run on the database. A new case with another
    // field has to add its name, or it is refused.
    const QStringList offered = {"Manufacturer", "curValue", "DispDate", "BarCodeValue", "purchPrice", "RecName",
                                 "Column3 Heading"};
    const CriteriaClauses c = buildCriteriaClauses(rows, caller, fixtureHeadings(), offered);
    QVERIFY2(c.ok, qPrintable(c.refusal));
    QCOMPARE(c.where, where);
    QCOMPARE(c.orderBy, orderBy);
    QCOMPARE(c.params, params);
}

// Each case breaks one rule, named by its row. Criteria are refused as a whole: no part of a
// faulty value is used, so "17 or 1=1" does not become 17.
void TestReportCriteria::refusedCriteria_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("bar code not a number") << QStringList{"BarCodeValue|=|17 or 1=1"};
    QTest::newRow("price not a number") << QStringList{"curValue|>|lots"};
    QTest::newRow("date not a date") << QStringList{"RecDate|>|yesterday"};
    // The value has the shape of a date but names a day that does not exist, so checking the
    // pattern alone would not be enough.
    QTest::newRow("impossible date") << QStringList{"DispDate|=|2/30/2001"};
    // Null goes with = and <>, as the selecting cases show; an order comparison with it has no
    // meaning.
    QTest::newRow("null with <") << QStringList{"DispDate|<|null"};
    QTest::newRow("no operator") << QStringList{"Manufacturer||Colt"};
    QTest::newRow("foreign operator") << QStringList{"Manufacturer|= 1 or|Colt"};
    // The joiner needs a following row that is filled. Here all later rows are empty, so the And
    // would end the clause.
    QTest::newRow("trailing And") << QStringList{"Manufacturer|=|Colt|And"};
    QTest::newRow("field not offered") << QStringList{"Manufacturer = 'x' or 1|=|Colt"};
}

void TestReportCriteria::refusedCriteria()
{
    QFETCH(QStringList, filters);
    // The offered names cover the fields of all cases but the last, so a refusal there comes from
    // the value, operator or joiner and not from an unknown field.
    const CriteriaClauses c = buildCriteriaClauses(rowsOf(filters), kCallerDescription, fixtureHeadings(),
                                                   {"Manufacturer", "curValue", "RecDate", "DispDate", "BarCodeValue"});
    QVERIFY(!c.ok);
    QVERIFY(c.where.isEmpty());
    QVERIFY(!c.refusal.isEmpty());
}

// Values with SQL characters must be compared as plain text. The percent sign appears twice to
// show the difference: with = it is an ordinary character and finds nothing, with Like it matches
// all five items.
void TestReportCriteria::hostileValuesSelectByText_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("quote") << "=" << "O'Brien" << QStringList();
    QTest::newRow("drop table") << "=" << "'; DROP TABLE Firearm; --" << QStringList();
    QTest::newRow("percent is text with =") << "=" << "%" << QStringList();
    QTest::newRow("percent wildcard with Like") << "Like" << "%"
                                               << QStringList{"SAA1001", "W94-2002", "SW-3003", "RM-4004", "LP-5005"};
    QTest::newRow("quote or true") << "=" << "x' or '1'='1" << QStringList();
    QTest::newRow("ampersand") << "=" << "Smith & Wesson" << QStringList{"SW-3003"};
}

void TestReportCriteria::hostileValuesSelectByText()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    CriteriaRows rows = rowsOf({});
    // The row is filled directly, so the value goes in unsplit whatever characters it holds. The
    // empty joiner suits a single row.
    rows.filters[0] = {QStringLiteral("Manufacturer"), op, value, {}};
    const ReportQuery base = reportBaseSelect(kCallerDescription, inputs());
    const CriteriaClauses c = buildCriteriaClauses(rows, kCallerDescription, fixtureHeadings(), {"Manufacturer"});
    QVERIFY(c.ok);
    ReportQuery q = withCriteria(base, c);
    q.sql += QStringLiteral(" Order By Firearm.seqKey");
    bool ok = false;
    QCOMPARE(serials(q, &ok), expected);
    // Four of the six cases expect no rows, and a query that failed would also give an empty list.
    // This check makes sure that the query did run.
    QVERIFY(ok);
    QVERIFY(m_fx->databases().adoMainConn->tableExists(QStringLiteral("Firearm")).found());
    // The table must still exist and hold its five items after the query, so the value was not
    // carried out as a statement.
    QCOMPARE(m_fx->databases().adoMainConn->scalar(QStringLiteral("SELECT COUNT(*) FROM Firearm")).value().toInt(), 5);
}

void TestReportCriteria::sortOrders_data()
{
    QTest::addColumn<QStringList>("sorts");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("manufacturer") << QStringList{"Manufacturer ASC"}
                                  << QStringList{"SAA1001", "LP-5005", "RM-4004", "SW-3003", "W94-2002"};
    QTest::newRow("value descending") << QStringList{"curValue DESC"}
                                      << QStringList{"SAA1001", "W94-2002", "SW-3003", "LP-5005", "RM-4004"};
    // The second sort decides merely among items of equal type; the order of the types comes
    // first.
    QTest::newRow("type then price") << QStringList{"Type ASC", "purchPrice DESC"}
                                     << QStringList{"SAA1001", "SW-3003", "W94-2002", "LP-5005", "RM-4004"};
    QTest::newRow("bar code descending") << QStringList{"BarCodeValue DESC"}
                                         << QStringList{"LP-5005", "RM-4004", "SW-3003", "W94-2002", "SAA1001"};
}

void TestReportCriteria::sortOrders()
{
    QFETCH(QStringList, sorts);
    QFETCH(QStringList, expected);
    const ReportQuery base = reportBaseSelect(kCallerDescription, inputs());
    const CriteriaClauses c = buildCriteriaClauses(rowsOf({}, sorts), kCallerDescription, fixtureHeadings(),
                                                   {"Manufacturer", "curValue", "Type", "purchPrice", "BarCodeValue"});
    QVERIFY(c.ok);
    // The clauses bring their own Order By, so none is appended here. serials() is called without
    // ok, which makes it log the database's message if a sort column is not accepted.
    QCOMPARE(serials(withCriteria(base, c)), expected);
}

void TestReportCriteria::customHeadingOutsideCustomSelectIsRejectedByDatabase()
{
    // A heading equal to a built-in name takes the custom rule; the plain
    // description SELECT does not join the custom statistics table.
    QStringList h = fixtureHeadings();
    h[0] = QStringLiteral("Model");
    // With the first heading set to "Model" the name is both a built-in field and a custom one.
    // The clause is built without refusal, and the conflict shows up only when the database runs
    // it.
    const CriteriaClauses c = buildCriteriaClauses(rowsOf({"Model|=|870"}), kCallerDescription, h, {"Model"});
    QVERIFY(c.ok);
    QCOMPARE(c.where, QStringLiteral(" Where customStatsTable.\"Model\" = ?"));
    // Starts as true, so that the final check can pass only if serials() really reported a
    // failure.
    bool ok = true;
    serials(withCriteria(reportBaseSelect(kCallerDescription, inputs()), c), &ok);
    QVERIFY(!ok);
}

// Supplies main(). The moc file has to be included after it in this source, because the Q_OBJECT
// class is declared here and not in a header.
QTEST_MAIN(TestReportCriteria)
#include "tst_report_criteria.moc"

// The reader of SELECT statements: which tables a FROM clause names (joins
// in parentheses too, as the program's statistics and report SELECTs write
// them), which sources are no table, and how they are joined.
#include "custom_fields/rules/statistics_headings.h"
#include "platform/db/select_parser.h"
#include "reports/rules/report_criteria.h"
#include "schema/firearm_extra_fields.h"

#include <QtTest>

using arq::db::detail::FromTable;
using arq::db::detail::ParsedSelect;
using arq::db::detail::parseSelect;

// Qt Test pairs fromClause() with fromClause_data() by the _data suffix and runs it once for each
// row; selectListEnd() has no table and runs once.
class TstSelectParser : public QObject {
    Q_OBJECT
private slots:
    void fromClause_data();
    void fromClause();
    void selectListEnd();
};

namespace {

// A table as "name", "name AS alias", in parentheses "(name)".
QStringList tablesOf(const ParsedSelect& p)
{
    QStringList shown;
    for (const FromTable& f : p.from) {
        // An alias equal to the table's name in any letter case is left out, so a source written
        // without one must come back with its table's name as alias: an empty alias would show as
        // "Item AS ".
        QString t = f.alias.compare(f.table, Qt::CaseInsensitive) == 0 ? f.table : f.table + QStringLiteral(" AS ") + f.alias;
        shown << (f.grouped ? u'(' + t + u')' : t);
    }
    return shown;
}

} // namespace

void TstSelectParser::fromClause_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("tables");
    // The count takes in sources that are no table, so it can be greater than the size of
    // "tables".
    QTest::addColumn<int>("sources");
    QTest::addColumn<bool>("commaJoin");

    // The text comes from the program's own builder, so a change in how it nests its joins shows
    // up here.
    arq::AuxHeadings headings;
    headings[0] = QStringLiteral("Barrel Length");
    const QString statistics = arq::buildCustomStatsSQL(headings, arq::firearmExtraFields());
    QTest::newRow("statistics SELECT") << statistics << true
                                       << QStringList{"(Firearm)", "(customStatsTable)", "(Receipt)", "Disposition"}
                                       << 4 << false;
    // Criteria with unbound placeholders must neither add a source nor hide one: the same four as
    // in the row before.
    QTest::newRow("statistics SELECT with criteria")
        << statistics + QStringLiteral("WHERE (Firearm.Manufacturer = ?) Or (Receipt.purchPrice > ?)") << true
        << QStringList{"(Firearm)", "(customStatsTable)", "(Receipt)", "Disposition"} << 4 << false;
    arq::reports::ReportSqlInputs in;
    in.firearmExtraFields = arq::firearmExtraFields();
    in.currentItemKey = 7;
    QTest::newRow("description report")
        << arq::reports::reportBaseSelect(arq::reports::kCallerDescription, in).sql << true
        << QStringList{"(Firearm)", "(Receipt)", "Disposition"} << 3 << false;
    // With Picture joined last, Disposition moves inside the parentheses; in the row before it was
    // the last join and stood outside.
    QTest::newRow("single-item report")
        << arq::reports::reportBaseSelect(arq::reports::kCallerDescriptionSingle, in).sql << true
        << QStringList{"(Firearm)", "(Receipt)", "(Disposition)", "Picture"} << 4 << false;

    // The schema prefix "main." is dropped from the table's name, and an alias counts with or
    // without AS.
    QTest::newRow("no parentheses") << "SELECT a.x FROM main.Item AS a LEFT JOIN Buy b USING (ItemId) WHERE a.x > 1"
                                    << true << QStringList{"Item AS a", "Buy AS b"} << 2 << false;
    // The same table twice gives two entries, told apart by alias, one in the group and one
    // outside.
    QTest::newRow("aliases inside") << "SELECT * FROM (Item i INNER JOIN Buy AS b ON b.ItemId = i.id) "
                                       "INNER JOIN Item AS j ON j.id = b.ItemId"
                                    << true << QStringList{"(Item AS i)", "(Buy AS b)", "Item AS j"} << 3 << false;
    QTest::newRow("group on the right")
        << "SELECT * FROM (Trip INNER JOIN Visit ON Trip.id = Visit.tripId) INNER JOIN (Load INNER JOIN Shot ON "
           "Load.id = Shot.loadId) ON Trip.id = Shot.tripId"
        << true << QStringList{"(Trip)", "(Visit)", "(Load)", "(Shot)"} << 4 << false;
    // Parentheses after ON hold a condition and make no group, so Sale stays ungrouped; the comma
    // in IN (1, 2) is no comma join.
    QTest::newRow("ON in parentheses") << "SELECT * FROM (Item LEFT JOIN Buy ON (Buy.ItemId = Item.id)) LEFT JOIN "
                                          "Sale ON (Sale.ItemId = Item.id AND Sale.x IN (1, 2))"
                                       << true << QStringList{"(Item)", "(Buy)", "Sale"} << 3 << false;
    // The sub-query counts as a source but the Item it reads is not listed: two sources, one
    // table.
    QTest::newRow("sub-query") << "SELECT * FROM (SELECT * FROM Item) AS s JOIN Buy ON Buy.ItemId = s.id" << true
                               << QStringList{"Buy"} << 2 << false;
    QTest::newRow("sub-query in a group")
        << "SELECT * FROM ((SELECT id FROM Item) s JOIN Buy ON Buy.ItemId = s.id) JOIN Sale ON Sale.ItemId = s.id"
        << true << QStringList{"(Buy)", "Sale"} << 3 << false;
    // The commas inside the quoted argument do not make a comma join.
    QTest::newRow("table-valued function") << "SELECT value FROM json_each('[1,2]')" << true << QStringList{} << 1
                                           << false;
    QTest::newRow("comma join") << "SELECT * FROM Item, Buy WHERE Buy.ItemId = Item.id" << true
                                << QStringList{"Item", "Buy"} << 2 << true;
    // A comma inside the parentheses sets the flag for the whole FROM, though the outer join is an
    // ordinary one.
    QTest::newRow("comma in a group") << "SELECT * FROM (Item, Buy) JOIN Sale ON Sale.ItemId = Item.id" << true
                                      << QStringList{"(Item)", "(Buy)", "Sale"} << 3 << true;
    QTest::newRow("grouped") << "SELECT Maker, count(*) FROM Item GROUP BY Maker" << false << QStringList{} << 0
                             << false;
    // A number where a source is due makes the whole statement refused, although the group before
    // it can be read.
    QTest::newRow("no source") << "SELECT * FROM (Item JOIN Buy ON 1) JOIN 5" << false << QStringList{} << 0
                               << false;
}

void TstSelectParser::fromClause()
{
    QFETCH(QString, sql);
    QFETCH(bool, ok);
    QFETCH(QStringList, tables);
    QFETCH(int, sources);
    QFETCH(bool, commaJoin);
    const ParsedSelect p = parseSelect(sql);
    QCOMPARE(p.ok, ok);
    // For a refused statement the remaining columns of the row are not compared; their empty
    // values are fillers.
    if (!ok)
        return;
    QCOMPARE(tablesOf(p), tables);
    QCOMPARE(p.sources, sources);
    QCOMPARE(p.commaJoin, commaJoin);
}

// Hidden columns go at the end of the outer select list, before its FROM.
void TstSelectParser::selectListEnd()
{
    // The first FROM in the text belongs to the sub-query, so a plain search for the word would
    // end the list too early.
    const QString sql = QStringLiteral("SELECT (SELECT 1 FROM Buy) AS one, Item.x FROM (Item JOIN Buy ON 1) JOIN Sale ON 1");
    const ParsedSelect p = parseSelect(sql);
    QVERIFY(p.ok);
    // The offset is that of the F of the outer FROM, here 42, so the space before it still belongs
    // to the left part.
    QCOMPARE(sql.left(p.selectListEnd), QStringLiteral("SELECT (SELECT 1 FROM Buy) AS one, Item.x "));
    // The sub-query with its alias is one item, and Item.x the second.
    QCOMPARE(p.items.size(), 2);
    QCOMPARE(p.items.at(1).qualifier, QStringLiteral("Item"));
}

QTEST_GUILESS_MAIN(TstSelectParser)
#include "tst_select_parser.moc"

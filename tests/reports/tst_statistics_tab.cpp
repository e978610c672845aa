// The Statistics tab: totals, sort, go-to, criteria, report and repair, on
// the real main window over the fixture collection; and the totals rules.
#include "app/startup.h"
#include "platform/prompts_about.h"
#include "app/run_session.h"
#include "platform/db/schema_registry.h"
#include "platform/widgets/grid_format.h"
#include "platform/widgets/interruptible_query.h"
#include "schema/firearm_extra_fields.h"
#include "core/rules/field_writes.h"
#include "custom_fields/rules/statistics_headings.h"
#include "main_window/editing_harness.h"
#include "main_window/tab_switch.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_preview.h"
#include "reports/statistics_page.h"
#include "reports/statistics_model.h"
#include "reports/frmReportCriteria.h"
#include "reports/report_recordset.h"
#include "reports/rules/statistics_totals.h"
#include "support/file_bytes.h"
#include "support/locale_guard.h"
#include "platform/session.h"
#include "support/outside_sqlite.h"
#include "support/own_writes.h"
#include "support/shell_controls.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace arq::reports;
using editingtest::EditingHarness;

namespace {

// The totals of a recordset's rows summed one by one, as a reference for
// the totals SQLite takes: a row is disposed of when DispDate holds a date,
// an empty or unreadable amount counts 0, the current row is the last of
// the key.
StatisticsTotals referenceTotals(const arq::db::Recordset& rs, const QString& currentItemKey)
{
    auto money = [&](qint64 r, const char* field) {
        const int f = rs.fieldIndex(QLatin1String(field));
        const QVariant v = f >= 0 ? rs.valueAt(r, f) : QVariant();
        bool ok = false;
        const double d = v.toDouble(&ok);
        return arq::db::isNullValue(v) || v.toString().isEmpty() || !ok ? arq::Money() : arq::Money::fromAmount(d);
    };
    StatisticsTotals t;
    t.rows = rs.recordCount();
    const int disp = rs.fieldIndex(QStringLiteral("DispDate"));
    const int key = rs.fieldIndex(QStringLiteral("BarCodeValue"));
    for (qint64 r = 0; r < t.rows; ++r) {
        const QVariant k = rs.valueAt(r, key);
        if (!currentItemKey.isEmpty() && !arq::db::isNullValue(k) && k.toString() == currentItemKey)
            t.currentRow = r;
        const QVariant d = disp >= 0 ? rs.valueAt(r, disp) : QVariant();
        if (arq::db::isNullValue(d) || d.toString().isEmpty()) {
            t.heldCost += money(r, "purchPrice");
            t.heldValue += money(r, "curValue");
        } else {
            t.disposedCost += money(r, "purchPrice");
            t.proceeds += money(r, "salePrice");
        }
    }
    return t;
}

void choose(QComboBox* c, const QString& text)
{
    c->setCurrentIndex(c->findText(text));
}

std::function<int(QDialog*)> criteria(const QString& field, const QString& op, const QString& value,
                                      const QString& sortField = {})
{
    return [=](QDialog* d) {
        auto* f = qobject_cast<frmReportCriteria*>(d);
        if (!field.isEmpty()) {
            choose(f->cmbFilterField[0], field);
            choose(f->cmbCompOp[0], op);
            f->txtFltrBy[0]->setText(value);
        }
        if (!sortField.isEmpty()) {
            choose(f->cmbSortField[0], sortField);
            choose(f->cmbSortOrder[0], QStringLiteral("DESC"));
        }
        f->OKButton->click();
        return 1;
    };
}

// Adds count items whose statistics rows tie and hold Nulls in the sorted
// columns, with money of 19.99 and 0.07, some disposed of (one with an empty
// date), every 97th with a second receipt (two rows of one item).
bool addItems(arq::db::Connection& conn, int count)
{
    const QString counter = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                .arg(count);
    const QStringList steps = {
        counter + QStringLiteral(
            "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer, CandR, curValue) "
            "SELECT CASE WHEN i % 4 = 0 THEN NULL WHEN i % 5 = 0 THEN 'maker ' || (i % 3) ELSE 'Maker ' || (i % 3) END, "
            "'M' || (i % 7), 'Rifle', '.22', 'W' || (i % 50), CASE WHEN i % 3 = 0 THEN NULL ELSE 'Imp' || (i % 2) END, "
            "i % 2, CASE i % 3 WHEN 0 THEN 19.99 WHEN 1 THEN 0.07 END FROM n"),
        QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                       "SELECT seqKey, 1, CASE WHEN seqKey % 6 <> 0 THEN date('2000-01-01', '+' || (seqKey % 40) || ' days') END, "
                       "CASE seqKey % 4 WHEN 0 THEN NULL WHEN 1 THEN 0.07 ELSE 19.99 END "
                       "FROM Firearm WHERE Type = 'Rifle' AND CalOrGauge = '.22'"),
        QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                       "SELECT seqKey, 1, '1999-12-31', 0.07 FROM Firearm WHERE CalOrGauge = '.22' AND seqKey % 97 = 0"),
        QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) "
                       "SELECT seqKey, 2, CASE WHEN seqKey % 25 = 0 THEN '' ELSE '2020-02-02' END, 19.99 "
                       "FROM Firearm WHERE CalOrGauge = '.22' AND seqKey % 5 = 0"),
        QStringLiteral("INSERT INTO customStatsTable (seqKey, \"Column1 Heading\") "
                       "SELECT seqKey, 'Nickel ' || (seqKey % 4) FROM Firearm WHERE CalOrGauge = '.22' AND seqKey % 6 = 0"),
    };
    for (const QString& sql : steps)
        if (!conn.execute(sql))
            return false;
    return true;
}

// One text per statistics row: the item, its price and the receipt's date
// tell apart the rows of an item.
QString rowText(const QVariant& key, const QVariant& price, const QVariant& date)
{
    return key.toString() + u'|' + price.toString() + u'|' + date.toString();
}

} // namespace

class TestStatisticsTab : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The rules
    void totalsOfThePartsExample();
    void totalsAreExactInMoney();
    void totalText_data();
    void totalText();
    void headerSortAndGoToTab();

    // The tab on the main window
    void fillShowsCountTotalsAndDefaultOrder();
    void gridShowsCentsFlagsAndDates_data();
    void gridShowsCentsFlagsAndDates();
    void headerClickSortsAscendingThenDescending();
    void goToLandsOnItemAndTab();
    void criteriaNarrowAndKeepTheirOrder();
    void criteriaThatFail();
    void criteriaThatMatchNothingSaySo();
    void endlessCriteriaQueryIsCancelled();
    void reportSortDoesNotLeakIntoTheTab();
    void renamedHeadingIsTheColumnTitle();
    void repairBringsTheTableInLine();
    void openedUnderAHoldRepairsNothing_data();
    void openedUnderAHoldRepairsNothing();
    void reportWithoutRows();
    // Many rows, read as the grid shows them
    void rowsBeyondTheFirstWindowKeepTheOrder_data();
    void rowsBeyondTheFirstWindowKeepTheOrder();
    void totalsAndCurrentRowCoverEveryRow();

private:
    bool openOnStatistics();
    bool openOnManyItems(int count);
    // The rows of the shown statistics SELECT in the recordset's Sort, read in full.
    QStringList recordsetRows(arq::reports::StatisticsTotals* totals = nullptr, const QString& currentKey = {}) const;
    // The same of the grid's row.
    QString gridRow(int row) const;
    QStringList gridColumn(const QString& field) const;
    QString box(QLineEdit* e) const { return e->text(); }
    // The rows the tab shows (nullptr while it shows none).
    const arq::db::Recordset* shownRows() const { return h->w()->tabStatistics->statisticsRows(); }

    std::unique_ptr<EditingHarness> h;
};

void TestStatisticsTab::init()
{
    h = std::make_unique<EditingHarness>();
    QVERIFY(h->fx->ok());
    h->fx->session().setFirearmExtraFields(arq::firearmExtraFields());
}

void TestStatisticsTab::cleanup()
{
    h.reset();
}

bool TestStatisticsTab::openOnStatistics()
{
    if (!(arq::loadedMainWindow() != nullptr) || !h->w()->isVisible())
        if (!h->openShown())
            return false;
    h->w()->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    return h->w()->tabStatistics->DataGridStatistics->isVisible() && h->w()->tabStatistics->DataGridStatistics->updatesEnabled();
}

QStringList TestStatisticsTab::gridColumn(const QString& field) const
{
    QTableView* grid = h->w()->tabStatistics->DataGridStatistics;
    QAbstractItemModel* m = grid->model();
    int column = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == field)
            column = c;
    QStringList out;
    for (int r = 0; column >= 0 && r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

// ---- rules

void TestStatisticsTab::totalsOfThePartsExample()
{
    QVERIFY(h->fx->openConnections());
    arq::db::Recordset rs;
    QVERIFY(!rs.open(*h->fx->databases().adoMainConn,
                    "SELECT 1 AS BarCodeValue, 100 AS purchPrice, 150 AS curValue, NULL AS salePrice, NULL AS DispDate "
                    "UNION ALL SELECT 2, 200, 260, 999, NULL "            // a held item's sale price is ignored
                    "UNION ALL SELECT 3, 50, 777, 80, '2015-07-04' "      // a disposed item's value is ignored
                    "UNION ALL SELECT 4, NULL, NULL, NULL, NULL").failed());       // empty prices count 0, the row counts
    const auto read = totalStatistics(rs, nullptr, QStringLiteral("3"));
    QVERIFY(read.found());
    const StatisticsTotals t = read.value();
    QCOMPARE(t.rows, 4);
    QCOMPARE(t.currentRow, 2);
    const QChar dot(u'.');
    QCOMPARE(t.totalCost().text(dot), QStringLiteral("350"));
    QCOMPARE(t.cumulativeValue().text(dot), QStringLiteral("490"));
    QCOMPARE(t.cumulativeNetValue().text(dot), QStringLiteral("140"));
    QCOMPARE(t.totalValue().text(dot), QStringLiteral("410"));
    QCOMPARE(t.netValue().text(dot), QStringLiteral("110"));
    QCOMPARE(t.totalProceeds().text(dot), QStringLiteral("80"));
    QCOMPARE(t.netProceeds().text(dot), QStringLiteral("30"));
}

void TestStatisticsTab::totalsAreExactInMoney()
{
    QVERIFY(h->fx->openConnections());
    // Ten held items worth 0.10 and one of 0.20 (0.1 summed in doubles gives 0.9999999999999999).
    QString sql = QStringLiteral("SELECT 0 AS BarCodeValue, 0.2 AS purchPrice, 0.2 AS curValue, NULL AS salePrice, "
                                 "NULL AS DispDate");
    for (int i = 1; i <= 10; ++i)
        sql += QStringLiteral(" UNION ALL SELECT %1, 0.1, 0.1, NULL, NULL").arg(i);
    arq::db::Recordset rs;
    QVERIFY(!rs.open(*h->fx->databases().adoMainConn, sql).failed());
    StatisticsTotals t = totalStatistics(rs, nullptr, QString()).value();
    QCOMPARE(t.totalValue().text(u'.'), QStringLiteral("1.2"));
    QCOMPARE(t.netValue().text(u'.'), QStringLiteral("0"));
    // Amounts a double does not hold: three items bought for 19.99, worth 0.07,
    // one sold for 19.99 that cost 0.07.
    for (int i = 11; i <= 13; ++i)
        sql += QStringLiteral(" UNION ALL SELECT %1, 19.99, 0.07, NULL, NULL").arg(i);
    sql += QStringLiteral(" UNION ALL SELECT 14, 0.07, NULL, 19.99, '2020-01-02'");
    QVERIFY(!rs.open(*h->fx->databases().adoMainConn, sql).failed());
    t = totalStatistics(rs, nullptr, QString()).value();
    QCOMPARE(t.totalValue().text(u'.'), QStringLiteral("1.41"));
    QCOMPARE(t.totalCost().text(u'.'), QStringLiteral("61.24"));
    QCOMPARE(t.netValue().text(u'.'), QStringLiteral("-59.76"));
    QCOMPARE(t.netProceeds().text(u'.'), QStringLiteral("19.92"));
    QCOMPARE(t.cumulativeNetValue().text(u'.'), QStringLiteral("-39.84"));
    QCOMPARE(t.currentRow, 0);
}

void TestStatisticsTab::totalText_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << qint64(3500000) << "." << "350";
    QTest::newRow("half") << qint64(12345000) << "." << "1234.5";
    QTest::newRow("negative") << qint64(-2500000) << "." << "-250";
    QTest::newRow("negative cents") << qint64(-500) << "." << "-0.05";
    QTest::newRow("zero") << qint64(0) << "." << "0";
    QTest::newRow("four places") << qint64(12345) << "." << "1.2345";
    QTest::newRow("decimal comma") << qint64(10250) << "," << "1,025";
    QTest::newRow("beyond 32 bits") << qint64(123456789012340000) << "." << "12345678901234";
}

void TestStatisticsTab::totalText()
{
    QFETCH(qint64, amount);
    QFETCH(QString, point);
    QFETCH(QString, text);
    QCOMPARE(arq::Money::fromTenThousandths(amount).text(point.at(0)), text);
}

void TestStatisticsTab::headerSortAndGoToTab()
{
    QCOMPARE(nextHeaderSort(QString(), "Model"), QStringLiteral("Model ASC"));
    QCOMPARE(nextHeaderSort("Model ASC", "Model"), QStringLiteral("Model DESC"));
    QCOMPARE(nextHeaderSort("Model DESC", "Model"), QStringLiteral("Model ASC"));
    QCOMPARE(nextHeaderSort("Model ASC", "Type"), QStringLiteral("Type ASC"));
    QCOMPARE(nextHeaderSort(kDefaultStatisticsSort, "Manufacturer"), QStringLiteral("Manufacturer ASC"));
    QCOMPARE(goToTabIndex("Pictures"), 0);
    QCOMPARE(goToTabIndex("Description"), 1);
    QCOMPARE(goToTabIndex("Receipt"), 2);
    QCOMPARE(goToTabIndex("Disposition"), 3);
    QCOMPARE(goToTabIndex("pictures"), 1);
}

// ---- the tab

void TestStatisticsTab::fillShowsCountTotalsAndDefaultOrder()
{
    QVERIFY(h->openShown());
    QVERIFY(h->selectItem(h->fx->data.remington));
    QVERIFY(openOnStatistics());
    frmCollection* w = h->w();
    QCOMPARE(h->prompts.texts(), QStringList());
    QCOMPARE(box(w->tabStatistics->txtItemCount), QStringLiteral("5"));
    // Held: Colt 1800/2500, Winchester (disposition without a date) 650/900,
    // Remington -/350, scope -/400; disposed: Smith & Wesson 300, sold for 450.
    QCOMPARE(box(w->tabStatistics->txtTotalCost), QStringLiteral("2750"));
    QCOMPARE(box(w->tabStatistics->txtTotCumValue), QStringLiteral("4600"));
    QCOMPARE(box(w->tabStatistics->txtTotCumNetValue), QStringLiteral("1850"));
    QCOMPARE(box(w->tabStatistics->txtTotalValue), QStringLiteral("4150"));
    QCOMPARE(box(w->tabStatistics->txtNetValue), QStringLiteral("1700"));
    QCOMPARE(box(w->tabStatistics->txtTotalProceeds), QStringLiteral("450"));
    QCOMPARE(box(w->tabStatistics->txtNetProceeds), QStringLiteral("150"));
    QCOMPARE(gridColumn("Manufacturer"),
             QStringList({"Colt", "Leupold", "Remington", "Smith & Wesson", "Winchester"}));
    // The grid stands on the current item's row.
    QCOMPARE(w->tabStatistics->DataGridStatistics->currentIndex().row(), 2);
    // Flags show as Yes or No, dates as "M/dd/yyyy" as every grid shows them.
    QCOMPARE(arq::gridShownText(w->tabStatistics->DataGridStatistics, 0, w->tabStatistics->DataGridStatistics->model()->columnCount() > 8 ? 8 : 0),
             QStringLiteral("Yes"));
    QCOMPARE(arq::gridShownText(w->tabStatistics->DataGridStatistics, 0, shownRows()->fieldIndex("RecDate")),
             QStringLiteral("5/01/2010"));
}

// The grid shows what its rows hold whatever the first row holds: the
// computed money columns keep their cents, a Null flag shows No, dates
// show "M/dd/yyyy" in any locale.
void TestStatisticsTab::gridShowsCentsFlagsAndDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("en_GB") << "en_GB";
}

void TestStatisticsTab::gridShowsCentsFlagsAndDates()
{
    QFETCH(QString, locale);
    const arqtest::DefaultLocaleGuard localeGuard{QLocale(locale)};
    QVERIFY(h->openShown());
    arq::db::Connection& conn = *h->fx->databases().adoMainConn;
    const arqtest::FixtureData& d = h->fx->data;
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET curValue = 850.07 WHERE seqKey = ?"), {d.winchester}));
    QVERIFY(conn.execute(QStringLiteral("UPDATE Disposition SET salePrice = 669.99 WHERE ItemSeqKey = ?"),
                         {d.winchester}));
    QVERIFY(conn.execute(QStringLiteral("UPDATE Receipt SET purchPrice = 349.93 WHERE ItemSeqKey = ?"),
                         {d.remington}));
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET CandR = NULL, dateCurValue = '2024-04-20 00:00:00' "
                                        "WHERE seqKey = ?"), {d.scope}));
    QVERIFY(openOnStatistics());
    QCOMPARE(h->prompts.texts(), QStringList());
    QTableView* grid = h->w()->tabStatistics->DataGridStatistics;
    auto shown = [&](const char* field) {
        const int column = shownRows()->fieldIndex(QLatin1String(field));
        QStringList out;
        for (int r = 0; column >= 0 && r < grid->model()->rowCount(); ++r)
            out << arq::gridShownText(grid, r, column);
        return out;
    };
    // Colt, Leupold, Remington, Smith & Wesson, Winchester.
    QCOMPARE(shown("netValue"), QStringList({"$700.00", "", "$0.07", "$150.00", "$200.07"}));
    QCOMPARE(shown("realizedValue"), QStringList({"", "", "", "$150.00", "$19.99"}));
    QCOMPARE(shown("CandR"), QStringList({"Yes", "No", "No", "No", "Yes"}));
    QCOMPARE(shown("dateCurValue"), QStringList({"4/01/2019", "4/20/2024", "", "", "4/01/2019"}));
    QCOMPARE(shown("RecDate"), QStringList({"5/01/2010", "", "1/10/2016", "9/20/2014", "3/15/2012"}));
    QCOMPARE(box(h->w()->tabStatistics->txtNetValue), QStringLiteral("1300.14"));
    QCOMPARE(box(h->w()->tabStatistics->txtTotalProceeds), QStringLiteral("450"));
}

void TestStatisticsTab::headerClickSortsAscendingThenDescending()
{
    QVERIFY(openOnStatistics());
    QHeaderView* header = h->w()->tabStatistics->DataGridStatistics->horizontalHeader();
    const int modelColumn = 2;
    QCOMPARE(h->w()->tabStatistics->DataGridStatistics->model()->headerData(modelColumn, Qt::Horizontal).toString(),
             QStringLiteral("Model"));
    emit header->sectionClicked(modelColumn);
    QCOMPARE(shownRows()->sort(), QStringLiteral("Model ASC"));
    QCOMPARE(gridColumn("Model").first(), QStringLiteral("1894"));
    emit header->sectionClicked(modelColumn);
    QCOMPARE(shownRows()->sort(), QStringLiteral("Model DESC"));
    QCOMPARE(gridColumn("Model").first(), QStringLiteral("VX-3"));
    // A heading with blanks sorts too.
    emit header->sectionClicked(shownRows()->fieldIndex("Column1 Heading"));
    QCOMPARE(shownRows()->sort(), QStringLiteral("Column1 Heading ASC"));
    QCOMPARE(box(h->w()->tabStatistics->txtItemCount), QStringLiteral("5"));
    QCOMPARE(h->prompts.texts(), QStringList());
}

void TestStatisticsTab::goToLandsOnItemAndTab()
{
    QVERIFY(openOnStatistics());
    frmCollection* w = h->w();
    // Winchester is the fifth row in the default order.
    w->tabStatistics->DataGridStatistics->setCurrentIndex(w->tabStatistics->DataGridStatistics->model()->index(4, 0));
    choose(w->tabStatistics->comboItemSelection, "Receipt");
    w->tabStatistics->Command3->click();
    QApplication::processEvents();
    QCOMPARE(w->SSTab1->currentIndex(), int(arq::TabReceipt));
    QCOMPARE(h->currentKey(), h->fx->data.winchester);
    QVERIFY(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentText().contains(QStringLiteral("W94-2002")));
    QCOMPARE(h->prompts.texts(), QStringList());

    // A double click goes the same way, to the chosen tab.
    w->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    choose(w->tabStatistics->comboItemSelection, "Pictures");
    const QModelIndex colt = w->tabStatistics->DataGridStatistics->model()->index(0, 1);
    w->tabStatistics->DataGridStatistics->setCurrentIndex(colt);
    emit w->tabStatistics->DataGridStatistics->doubleClicked(colt);
    QApplication::processEvents();
    QCOMPARE(w->SSTab1->currentIndex(), int(arq::TabPictures));
    QCOMPARE(h->currentKey(), h->fx->data.colt);
}

void TestStatisticsTab::criteriaNarrowAndKeepTheirOrder()
{
    QVERIFY(openOnStatistics());
    frmCollection* w = h->w();
    h->prompts.queueDialog(criteria("CandR", "=", "1", "Manufacturer"));
    w->tabStatistics->cmdCriteria->click();
    QCOMPARE(h->prompts.texts(), QStringList({QString()}));
    QCOMPARE(box(w->tabStatistics->txtItemCount), QStringLiteral("2"));
    QCOMPARE(gridColumn("Manufacturer"), QStringList({"Winchester", "Colt"}));
    QCOMPARE(box(w->tabStatistics->txtTotalCost), QStringLiteral("2450"));
    // The next selection of the tab opens the same rows, in the criteria's order.
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    w->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    QCOMPARE(w->tabStatistics->shownStatisticsSql(), w->tabStatistics->statisticsSql());
    QCOMPARE(gridColumn("Manufacturer"), QStringList({"Winchester", "Colt"}));
    // A custom heading filters by its text.
    h->prompts.queueDialog(criteria("Column1 Heading", "=", "Nickel"));
    w->tabStatistics->cmdCriteria->click();
    QCOMPARE(gridColumn("Manufacturer"), QStringList({"Colt"}));
}

void TestStatisticsTab::criteriaThatFail()
{
    QVERIFY(openOnStatistics());
    frmCollection* w = h->w();
    h->prompts.queueDialog(criteria("curValue", ">", "a lot"));
    w->tabStatistics->cmdCriteria->click();
    QCOMPARE(h->prompts.texts(), QStringList({QString(), kInvalidCriteria,
                                              QStringLiteral("Invalid criteria entered.  Please try again.")}));
    // The statistics shown before are opened again.
    QVERIFY(shownRows());
    QCOMPARE(shownRows()->recordCount(), 5);
    QCOMPARE(box(w->tabStatistics->txtItemCount), QStringLiteral("5"));
}

void TestStatisticsTab::criteriaThatMatchNothingSaySo()
{
    QVERIFY(openOnStatistics());
    frmCollection* w = h->w();
    h->prompts.queueDialog(criteria("Manufacturer", "=", "Nobody"));
    w->tabStatistics->cmdCriteria->click();
    QCOMPARE(h->prompts.texts(), QStringList({QString(), QStringLiteral("No data to display")}));
    QCOMPARE(shownRows()->recordCount(), 5);
    QCOMPARE(gridColumn("Manufacturer").size(), 5);
    // The criteria stay: the next selection of the tab tells again.
    h->prompts.clear();
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    w->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    QCOMPARE(h->prompts.texts(), QStringList({QStringLiteral("No data to display.  Please adjust criteria.")}));
    QVERIFY(w->tabStatistics->DataGridStatistics->isVisible());
    QVERIFY(w->tabStatistics->DataGridStatistics->updatesEnabled());
}

void TestStatisticsTab::endlessCriteriaQueryIsCancelled()
{
    QVERIFY(openOnStatistics());
    frmCollection* w = h->w();
    const QString shownSQL = w->tabStatistics->shownStatisticsSql();
    const QString statisticsSQL = w->tabStatistics->statisticsSql();
    // The tab's criteria read the environment the shell handed the page.
    auto& env = w->tabStatistics->reportEnvironment();
    QVERIFY(env.session == &h->w()->session());
    QVERIFY(env.statisticsSQL.isEmpty());   // the tab's own statistics SELECT
    const QString original = w->tabStatistics->defaultStatisticsSql();
    QVERIFY(!original.isEmpty());
    env.statisticsSQL = QStringLiteral("SELECT * FROM (") + original
                        + QStringLiteral(") WHERE BarCodeValue IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
                                         "SELECT x FROM c)");
    h->prompts.clear();
    arq::ScriptedProgress progress;
    progress.queueCancel();   // Cancel in the progress window
    w->tabStatistics->cmdCriteria->click();
    QCOMPARE(progress.shown(), QStringList{arq::kQueryRunning});
    QCOMPARE(h->prompts.texts(), QStringList{"The query was cancelled."});
    // The tab shows its rows again, and its next selection does not run the query.
    QVERIFY(shownRows());
    QCOMPARE(shownRows()->recordCount(), 5);
    QCOMPARE(gridColumn("Manufacturer").size(), 5);
    QCOMPARE(w->tabStatistics->shownStatisticsSql(), shownSQL);
    QCOMPARE(w->tabStatistics->statisticsSql(), statisticsSQL);
    // The tab stays usable: criteria work as before.
    env.statisticsSQL.clear();
    h->prompts.clear();
    h->prompts.queueDialog(criteria("CandR", "=", "1", "Manufacturer"));
    w->tabStatistics->cmdCriteria->click();
    QCOMPARE(h->prompts.texts(), QStringList({QString()}));
    QCOMPARE(gridColumn("Manufacturer"), QStringList({"Winchester", "Colt"}));
    QCOMPARE(progress.shown().size(), 1);
}

void TestStatisticsTab::reportSortDoesNotLeakIntoTheTab()
{
    // A report command's criteria with a sort row.
    QVERIFY(h->openShown());
    arq::db::Recordset report;
    h->prompts.queueDialog(criteria({}, {}, {}, "Model"));
    arq::ReportEnvironment env;
    env.session = &h->fx->session();
    env.customHeadings = &h->w()->customHeadings();
    const arq::ReportRecordsetResult sorted = arq::openReportRecordset(report, kCallerDescription, env);
    QVERIFY(sorted.opened);
    QVERIFY(!sorted.orderBy.isEmpty());
    QVERIFY(openOnStatistics());
    QCOMPARE(gridColumn("Manufacturer"),
             QStringList({"Colt", "Leupold", "Remington", "Smith & Wesson", "Winchester"}));
}

void TestStatisticsTab::renamedHeadingIsTheColumnTitle()
{
    QVERIFY(h->openShown());
    QString refusal;
    QVERIFY2(h->w()->customHeadings().headings().setColumnHeading(1, QStringLiteral("Grip Finish"), &refusal), qPrintable(refusal));
    QVERIFY(openOnStatistics());
    QCOMPARE(gridColumn("Grip Finish"), QStringList({"Nickel", "", "", "", ""}));
    QCOMPARE(gridColumn("Column1 Heading"), QStringList());
}

void TestStatisticsTab::repairBringsTheTableInLine()
{
    QVERIFY(h->openShown());
    // The statistics table no longer matches the headings: its SELECT fails.
    QVERIFY(h->conn().execute("ALTER TABLE customStatsTable RENAME COLUMN \"Column2 Heading\" TO \"Barrel\""));
    QVERIFY(openOnStatistics());
    QCOMPARE(h->prompts.texts().value(0),
             QStringLiteral("Inconsistent custom field values detected.  Please be patient as repair proceeds."));
    QVERIFY(h->prompts.texts().contains("Inconsistent custom field values repair successful."));
    QCOMPARE(box(h->w()->tabStatistics->txtItemCount), QStringLiteral("5"));
    QCOMPARE(gridColumn("Column2 Heading").first(), QStringLiteral("Ivory grips"));
    QCOMPARE(h->count("SELECT COUNT(*) FROM pragma_table_info('customStatsTable') WHERE name = 'Barrel'"), 0);

    // A repair that fails says so and shows no rows.
    h->prompts.clear();
    QVERIFY(h->conn().execute("DROP TABLE customStatsTable"));
    h->w()->SSTab1->setCurrentIndex(arq::TabDescription);
    h->w()->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    QCOMPARE(h->prompts.texts().size(), 2);
    QVERIFY(h->prompts.texts().last().startsWith(
        QStringLiteral("Inconsistent custom field values repair failed.  Please send ")));
    QCOMPARE(h->w()->tabStatistics->DataGridStatistics->model()->rowCount(), 0);
}

void TestStatisticsTab::openedUnderAHoldRepairsNothing_data()
{
    QTest::addColumn<bool>("shownBefore");   // the tab showed its rows before the hold
    QTest::newRow("first look") << false;
    QTest::newRow("rows shown before") << true;
}

// The Statistics tab chosen while another program holds the collection's
// write lock (BEGIN EXCLUSIVE, where reads wait too): its figures could not
// be read, which it says once, and it repairs nothing; Go To Item still
// goes to the items of the rows it shows. Once that program has finished
// the next look fills the tab; nothing was written.
void TestStatisticsTab::openedUnderAHoldRepairsNothing()
{
    QFETCH(bool, shownBefore);
    frmCollection* w = h->w();
    if (shownBefore) {
        QVERIFY(openOnStatistics());
        QCOMPARE(box(w->tabStatistics->txtItemCount), QStringLiteral("5"));
    } else {
        QVERIFY(h->openShown());
    }
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QApplication::processEvents();
    const QString writes = arqtest::ownWrites(h->conn());
    const qint64 shownItem = h->currentKey();
    h->prompts.clear();

    auto other = std::make_unique<arqtest::OutsideHold>(h->fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(other->holding());
    w->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    QCOMPARE(h->prompts.texts(), QStringList{QStringLiteral("The statistics could not be read.\n"
                                                            "The collection is in use by another program.\n"
                                                            "Nothing was changed. They are read when you choose this "
                                                            "tab again.")});
    // The notice is the main window's, which is on top after OK.
    QCOMPARE(arq::shownOn(h->prompts).value(0).data(), static_cast<QObject*>(w));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // The update log says it in the same words, as no error line.
    const QString log = QString::fromUtf8(arqtest::readAll(h->fx->session().logFile()));
    QVERIFY2(log.contains(QStringLiteral("The statistics could not be read. The collection is in use by another "
                                         "program. Nothing was changed. They are read when you choose this tab "
                                         "again.")),
             qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("Error, fillStatistics")), qPrintable(log));
    QVERIFY(w->tabStatistics->lblNotRead->isVisible());
    QCOMPARE(w->tabStatistics->DataGridStatistics->model() ? w->tabStatistics->DataGridStatistics->model()->rowCount() : 0,
             shownBefore ? 5 : 0);
    if (shownBefore) {
        // Go To Item on a row shown goes to its item, which the hold keeps
        // from being read: the item shown stays, as any move says.
        QTableView* grid = w->tabStatistics->DataGridStatistics;
        grid->setCurrentIndex(grid->model()->index(4, 0));
        w->tabStatistics->Command3->click();
        QApplication::processEvents();
        QCOMPARE(h->prompts.shown().size(), 2);
        QComboBox* selector = arqtest::shellControl<QComboBox>(w, "comboItemSelect");
        const auto caption = [&](qint64 key) { return selector->itemText(w->itemSelectEntryOfKey(key)); };
        QCOMPARE(h->prompts.last().text,
                 arq::itemNotReadNotice(caption(h->fx->data.winchester), h->fx->data.winchester,
                                        {arq::db::ErrInUse, arq::db::kInUseByAnotherProgram}, caption(shownItem))
                     .text);
        QCOMPARE(h->currentKey(), shownItem);
    }
    // One notice for the tab (and one for the item Go To Item went to).
    const int told = shownBefore ? 2 : 1;
    QVERIFY(other->end());
    other.reset();
    QApplication::processEvents();
    QCOMPARE(h->prompts.shown().size(), told);
    QCOMPARE(arqtest::ownWrites(h->conn()), writes);

    if (shownBefore) {
        // Go To Item on a row shown, Winchester's (the fifth in the default order).
        QTableView* grid = w->tabStatistics->DataGridStatistics;
        grid->setCurrentIndex(grid->model()->index(4, 0));
        choose(w->tabStatistics->comboItemSelection, "Receipt");
        w->tabStatistics->Command3->click();
        QApplication::processEvents();
        QCOMPARE(w->SSTab1->currentIndex(), int(arq::TabReceipt));
        QCOMPARE(h->currentKey(), h->fx->data.winchester);
        QCOMPARE(h->prompts.shown().size(), told);
    }
    // The next look fills the tab, with the item the other program saved.
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QVERIFY(openOnStatistics());
    QVERIFY(!w->tabStatistics->lblNotRead->isVisible());
    QCOMPARE(box(w->tabStatistics->txtItemCount), QStringLiteral("6"));
    QVERIFY(gridColumn("SerialNo").contains(QStringLiteral("HELD")));
    QCOMPARE(gridColumn("Column2 Heading").first(), QStringLiteral("Ivory grips"));
    QCOMPARE(h->prompts.shown().size(), told);
    QCOMPARE(arqtest::ownWrites(h->conn()), writes);
}

void TestStatisticsTab::reportWithoutRows()
{
    QVERIFY(openOnStatistics());
    h->w()->tabStatistics->cmdPrintRpt->click();
    auto* preview = arq::report::ReportPreview::openPreview(QStringLiteral("rptStatistics"));
    QVERIFY(preview);
    QCOMPARE(preview->document().data->rowCount(), qint64(5));
    delete preview;
    h->w()->tabStatistics->closeRecordsets();
    h->w()->tabStatistics->cmdPrintRpt->click();
    QCOMPARE(h->prompts.texts(), QStringList({QStringLiteral("No data to display")}));
}

// ---- many rows

bool TestStatisticsTab::openOnManyItems(int count)
{
    return h->fx->openConnections() && addItems(*h->fx->databases().adoMainConn, count) && h->openShown();
}

QStringList TestStatisticsTab::recordsetRows(StatisticsTotals* totals, const QString& currentKey) const
{
    arq::db::Recordset rs;
    const arq::StatisticsPage* page = h->w()->tabStatistics;
    const QVariantList params = page->statisticsSql().isEmpty() ? QVariantList() : page->statisticsParams();
    if (rs.open(*h->fx->databases().adoMainConn, page->shownStatisticsSql(), params).failed())
        return {};
    rs.setSort(shownRows()->sort());
    QStringList rows;
    for (qint64 r = 0; r < rs.recordCount(); ++r)
        rows << rowText(rs.valueAt(r, rs.fieldIndex("BarCodeValue")), rs.valueAt(r, rs.fieldIndex("purchPrice")),
                        rs.valueAt(r, rs.fieldIndex("RecDate")));
    if (totals)
        *totals = referenceTotals(rs, currentKey);
    return rows;
}

QString TestStatisticsTab::gridRow(int row) const
{
    const QAbstractItemModel* m = h->w()->tabStatistics->DataGridStatistics->model();
    const arq::db::Recordset& rs = *shownRows();
    auto cell = [&](const char* field) { return m->index(row, rs.fieldIndex(field)).data(Qt::EditRole); };
    return rowText(cell("BarCodeValue"), cell("purchPrice"), cell("RecDate"));
}

// The rows in the default order and after header clicks, read from the
// end first (as after scrolling to the last row) and then from the start,
// are the rows of the statistics recordset in its Sort: ties in their
// order of reading, Nulls first, text without letter case.
void TestStatisticsTab::rowsBeyondTheFirstWindowKeepTheOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("sort");
    QTest::newRow("default") << "" << 0 << kDefaultStatisticsSort;
    QTest::newRow("ties ascending") << "Model" << 1 << "Model ASC";
    QTest::newRow("ties descending") << "Model" << 2 << "Model DESC";
    QTest::newRow("Nulls and letter case") << "Manufacturer" << 1 << "Manufacturer ASC";
    QTest::newRow("Nulls descending") << "Importer" << 2 << "Importer DESC";
    QTest::newRow("heading with blanks") << "Column1 Heading" << 2 << "Column1 Heading DESC";
    QTest::newRow("money") << "purchPrice" << 1 << "purchPrice ASC";
    QTest::newRow("dates") << "RecDate" << 2 << "RecDate DESC";
}

void TestStatisticsTab::rowsBeyondTheFirstWindowKeepTheOrder()
{
    QFETCH(QString, field);
    QFETCH(int, clicks);
    QFETCH(QString, sort);
    QVERIFY(openOnManyItems(700));
    QVERIFY(openOnStatistics());
    QTableView* grid = h->w()->tabStatistics->DataGridStatistics;
    for (int c = 0; c < clicks; ++c)
        emit grid->horizontalHeader()->sectionClicked(shownRows()->fieldIndex(field));
    QCOMPARE(shownRows()->sort(), sort);
    // The tab read no more than it shows.
    QVERIFY(!shownRows()->rowsRead());
    QVERIFY(qobject_cast<arq::StatisticsGridModel*>(grid->model()));
    const QStringList expected = recordsetRows();
    QVERIFY(expected.size() > 2 * arq::StatisticsGridModel::kWindow);
    QAbstractItemModel* m = grid->model();
    QCOMPARE(m->rowCount(), expected.size());
    grid->scrollToBottom();
    QApplication::processEvents();
    QStringList fromTheEnd;
    for (int r = m->rowCount() - 1; r >= 0; --r)
        fromTheEnd.prepend(gridRow(r));
    QCOMPARE(fromTheEnd, expected);
    // Read again from the first row on.
    if (clicks > 0) {
        emit grid->horizontalHeader()->sectionClicked(shownRows()->fieldIndex(field));
        emit grid->horizontalHeader()->sectionClicked(shownRows()->fieldIndex(field));
        QCOMPARE(shownRows()->sort(), sort);
    } else {
        h->w()->SSTab1->setCurrentIndex(arq::TabDescription);
        QVERIFY(openOnStatistics());
    }
    QStringList fromTheStart;
    for (int r = 0; r < m->rowCount(); ++r)
        fromTheStart << gridRow(r);
    QCOMPARE(fromTheStart, expected);
    QCOMPARE(h->prompts.texts(), QStringList());
}

// The count and money totals of more rows than one window are those of
// every row (19.99 and 0.07 summed exactly); the grid stands on the
// current item's last row, and going to a row far from the first window
// chooses its item.
void TestStatisticsTab::totalsAndCurrentRowCoverEveryRow()
{
    QVERIFY(openOnManyItems(700));
    const qint64 deep = h->count("SELECT seqKey FROM Firearm WHERE SerialNo LIKE 'W%' AND Manufacturer = 'Maker 2' "
                                 "ORDER BY seqKey DESC LIMIT 1");
    QVERIFY(h->selectItem(h->count("SELECT seqKey FROM Firearm WHERE seqKey % 97 = 0 AND Manufacturer = 'Maker 1' LIMIT 1")));
    QVERIFY(openOnStatistics());
    arq::StatisticsPage* page = h->w()->tabStatistics;
    StatisticsTotals expected;
    const QStringList rows = recordsetRows(&expected, QString::number(h->currentKey()));
    QVERIFY(expected.currentRow > arq::StatisticsGridModel::kWindow);
    QCOMPARE(page->lastTotals().rows, qint64(rows.size()));
    const QChar dot(u'.');
    QCOMPARE(box(page->txtItemCount), QString::number(rows.size()));
    QCOMPARE(box(page->txtTotalCost), expected.totalCost().text(dot));
    QCOMPARE(box(page->txtTotCumValue), expected.cumulativeValue().text(dot));
    QCOMPARE(box(page->txtTotCumNetValue), expected.cumulativeNetValue().text(dot));
    QCOMPARE(box(page->txtTotalValue), expected.totalValue().text(dot));
    QCOMPARE(box(page->txtNetValue), expected.netValue().text(dot));
    QCOMPARE(box(page->txtTotalProceeds), expected.totalProceeds().text(dot));
    QCOMPARE(box(page->txtNetProceeds), expected.netProceeds().text(dot));
    // The item has two rows: the grid stands on the second.
    QTableView* grid = page->DataGridStatistics;
    QCOMPARE(grid->currentIndex().row(), int(expected.currentRow));
    QCOMPARE(rows.at(expected.currentRow - 1).section(u'|', 0, 0), QString::number(h->currentKey()));
    // The rows around it and after it, read on from its row.
    QStringList shown;
    for (int r = int(expected.currentRow) - 3; r < rows.size(); ++r)
        shown << gridRow(r);
    QCOMPARE(shown, rows.mid(expected.currentRow - 3));
    QVERIFY(!shownRows()->rowsRead());

    // Go to the last row of an item far down the order.
    int last = int(rows.size()) - 1;
    while (last >= 0 && !rows.at(last).startsWith(QString::number(deep) + u'|'))
        --last;
    QVERIFY(last > 2 * arq::StatisticsGridModel::kWindow);
    grid->scrollToBottom();
    QApplication::processEvents();
    grid->setCurrentIndex(grid->model()->index(last, 1));
    choose(page->comboItemSelection, "Receipt");
    page->Command3->click();
    QApplication::processEvents();
    QCOMPARE(h->w()->SSTab1->currentIndex(), int(arq::TabReceipt));
    QCOMPARE(h->currentKey(), deep);
    QCOMPARE(h->prompts.texts(), QStringList());
}

QTEST_MAIN(TestStatisticsTab)
#include "tst_statistics_tab.moc"

// The criteria: the clause table, each run on the fixture collection, the
// refusal of values their form does not admit, and the criteria dialog's
// enabling, OK and Cancel.
#include "report_wizard/report_windows.h"
#include "report_wizard/frmGridArray.h"
#include "app/run_session.h"
#include "wizard_harness.h"

#include "platform/db/recordset.h"
#include "report_wizard/frmXTReportCriteria.h"
#include "report_wizard/rules/criteria.h"
#include "report_wizard/rules/query_guard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace arq::wizard;

// Qt Test keeps the cells of a data table by meta-type, so the row types must be declared to Qt
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(QList<FilterRow>)
Q_DECLARE_METATYPE(QList<SortRow>)
Q_DECLARE_METATYPE(FilterRow)

namespace {
// A fixed locale keeps the expected clauses the same on every machine: read with it, "5/1/2010" is
// the first of May.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
}

// The tests share one wizard context. A test that needs a report opens its own fixture, points
// context.databases at it and calls startNewReport, in that order. The preview grid is declared
// before the wizard holder because the holder is built from it.
class TestCriteria : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void clauseTable_data();
    void clauseTable();
    void refusedValues_data();
    void refusedValues();
    void datesInTheUserLocale();
    void dialogEnablingAndOk();
    void cancelKeepsThePreviousCriteria();
    void emptyColumnListIsRefused();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
    // A member, so that the directory lasts for the whole run; QTemporaryDir removes it when
    // destroyed.
    QTemporaryDir m_settings;
};

void TestCriteria::initTestCase() { wiztest::isolateSettings(m_settings); }

// Qt Test calls this before clauseTable and then runs clauseTable once per row. A filter is field,
// comparison, value and connective to the next filter; the built-in fields carry a leading space
// in their names, the custom heading does not.
void TestCriteria::clauseTable_data()
{
    QTest::addColumn<QList<FilterRow>>("filters");
    QTest::addColumn<QList<SortRow>>("sorts");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<int>("rows");

    // The word null, whatever its case and with spaces around it, turns = into IS NULL and, in the
    // next row, <> into IS NOT NULL.
    QTest::newRow("serial number and still held")
        << QList<FilterRow>{{" SerialNo", "=", "SAA1001", "And"}, {" DispDate", "=", " null ", ""}}
        << QList<SortRow>{} << "Where Firearm.SerialNo = 'SAA1001' And viewDispositions.Date IS NULL" << "" << 1;
    QTest::newRow("disposed of") << QList<FilterRow>{{" DispDate", "<>", "NULL", ""}} << QList<SortRow>{}
                                 << "Where viewDispositions.Date IS NOT NULL" << "" << 1;
    // date() cuts off the time of day, so a receipt later on 1/1/2000 itself does not count as
    // after it. Both sides are then year-month-day text, which sorts in date order.
    QTest::newRow("received after a date")
        << QList<FilterRow>{{" RecDate", ">", "1/1/2000", ""}} << QList<SortRow>{}
        << "Where date(viewReceipts.Date) > '2000-01-01'" << "" << 4;
    QTest::newRow("received on a day") << QList<FilterRow>{{" RecDate", "=", "5/1/2010", ""}} << QList<SortRow>{}
                                       << "Where date(viewReceipts.Date) = '2010-05-01'" << "" << 1;
    // A computed field stands in parentheses, so that the comparison applies to the whole
    // difference; the number is written without quotes.
    QTest::newRow("net value") << QList<FilterRow>{{" netValue", ">", "100", ""}} << QList<SortRow>{}
                               << "Where (Firearm.curValue - viewReceipts.purchPrice) > 100" << "" << 3;
    QTest::newRow("sort") << QList<FilterRow>{}
                          << QList<SortRow>{{" RecLastName", "ASC"}, {" CurValue", "DESC"}} << ""
                          << " Order By viewReceipts.lastName ASC, Firearm.curValue DESC" << 5;
    // The quote is doubled, so the whole value stays one text literal and matches no manufacturer.
    // If it ended the literal early, the rest would be read as SQL.
    QTest::newRow("quote in text") << QList<FilterRow>{{" Manufacturer", "=", "O'Brien) Or (1=1", ""}}
                                   << QList<SortRow>{} << "Where Firearm.Manufacturer = 'O''Brien) Or (1=1'" << "" << 0;
    QTest::newRow("like") << QList<FilterRow>{{" Manufacturer", "Like", "%son", "Or"}, {" Model", "=", "870", ""}}
                          << QList<SortRow>{{" Model", "ASC"}}
                          << "Where Firearm.Manufacturer Like '%son' Or Firearm.Model = '870'"
                          << " Order By Firearm.Model ASC" << 2;
    // The heading holds a space, so the column name needs its square brackets.
    QTest::newRow("custom heading") << QList<FilterRow>{{"Column1 Heading", "=", "Nickel", ""}} << QList<SortRow>{}
                                    << "Where customStatsTable.[Column1 Heading] = 'Nickel'" << "" << 1;
    QTest::newRow("connective after the last row is dropped")
        << QList<FilterRow>{{" CandR", "=", "1", "And"}, {"", "", "", ""}} << QList<SortRow>{}
        << "Where Firearm.CandR = 1" << "" << 2;
    // The connective comes from the last row that was used: the Or of the first row joins it to
    // the third, and the And of the empty row between them is ignored.
    QTest::newRow("skipped empty row") << QList<FilterRow>{{" Type", "=", "Revolver", "Or"}, {"", "", "", "And"},
                                                           {" BarCodeValue", "<", "-1", ""}}
                                       << QList<SortRow>{}
                                       << "Where Firearm.Type = 'Revolver' Or Firearm.seqKey < -1" << "" << 2;
    // An empty first row switches the filter off, even with a filled row after it, so all five
    // items come back. An empty row further down is only skipped.
    QTest::newRow("first row empty: no filter") << QList<FilterRow>{{"", "", "", ""}, {" Type", "=", "Rifle", ""}}
                                                << QList<SortRow>{} << "" << "" << 5;
}

// Checks the clause text first, then runs it in a full report query, which shows that SQLite
// accepts the clause and that it picks the expected number of items.
void TestCriteria::clauseTable()
{
    QFETCH(QList<FilterRow>, filters);
    QFETCH(QList<SortRow>, sorts);
    QFETCH(QString, where);
    QFETCH(QString, orderBy);
    QFETCH(int, rows);
    // Each data row gets a collection of its own, so no row depends on what another left behind.
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    m_wizard.context.databases = &fx.databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    ReportDescription& r = m_wizard.context.report;
    const Criteria c = buildCriteria(filters, sorts, r.objReportFields, kUs);
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    QCOMPARE(c.where, where);
    QCOMPARE(c.orderBy, orderBy);
    // The chosen columns name only Firearm, while the clauses also name viewReceipts,
    // viewDispositions and customStatsTable. The query therefore runs only if buildReportSQL
    // brings those in itself.
    r.colReportColumns = {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Model AS Model")};
    r.strReportWhere = c.where;
    r.strReportOrderBy = c.orderBy;
    arq::db::Recordset rs;
    QString error;
    QVERIFY2(openReportQuery(*fx.databases().adoMainConn, buildReportSQL(r), rs, &error), qPrintable(error));
    QCOMPARE(rs.recordCount(), qint64(rows));
}

// The messages name the field without its leading space and count the filter rows from 1.
void TestCriteria::refusedValues_data()
{
    QTest::addColumn<FilterRow>("row");
    QTest::addColumn<QString>("error");
    QTest::newRow("number") << FilterRow{" CurValue", ">", "100; DROP", ""}
                            << "The value \"100; DROP\" for CurValue in filter row 1 is not a number.";
    QTest::newRow("date with #") << FilterRow{" RecDate", ">", "#1/1/2000#", ""}
                                 << "The value \"#1/1/2000#\" for RecDate in filter row 1 is not a date.";
    // A row with a field but no comparison is refused, not skipped as an empty row is.
    QTest::newRow("no comparison") << FilterRow{" Model", "", "x", ""}
                                   << "Choose a comparison for Model in filter row 1.";
    // Null has a meaning only with = and <>; with < it is read as a date and fails.
    QTest::newRow("DispDate null with <") << FilterRow{" DispDate", "<", "null", ""}
                                          << "The value \"null\" for DispDate in filter row 1 is not a date.";
}

void TestCriteria::refusedValues()
{
    QFETCH(FilterRow, row);
    QFETCH(QString, error);
    classReportFields fields;
    // The sort row is valid on purpose: one refused filter must empty the Order By clause as well
    // as the Where clause.
    const Criteria c = buildCriteria({row}, {{" Model", "ASC"}}, fields, kUs);
    QCOMPARE(c.error, error);
    QVERIFY(c.where.isEmpty() && c.orderBy.isEmpty());
}

// The user's locale decides how dates and numbers are read, but what goes into the SQL has one
// form: ISO dates and a decimal point. "31.12.2011" read as German becomes '2011-12-31'.
void TestCriteria::datesInTheUserLocale()
{
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(readUserDate(QStringLiteral("31.12.2011"), de), QDate(2011, 12, 31));
    QCOMPARE(readUserDate(QStringLiteral("12/31/2011"), kUs), QDate(2011, 12, 31));
    QCOMPARE(readUserDate(QStringLiteral("2011-12-31"), kUs), QDate(2011, 12, 31));
    // There is no month 31, and the reader does not fall back to day-first order.
    QVERIFY(!readUserDate(QStringLiteral("31/31/2011"), kUs).isValid());
    QCOMPARE(readPlainNumber(QStringLiteral(" 12,5 "), de), QStringLiteral("12.5"));
    QCOMPARE(readPlainNumber(QStringLiteral("-3"), kUs), QStringLiteral("-3"));
    // Only plain digits with sign and decimal mark pass; exponent notation gives an empty string,
    // the sign of refusal.
    QVERIFY(readPlainNumber(QStringLiteral("1e5"), kUs).isEmpty());
    classReportFields fields;
    const Criteria c = buildCriteria({{" RecDate", "<", "31.12.2011", ""}}, {}, fields, de);
    QCOMPARE(c.where, QStringLiteral("Where date(viewReceipts.Date) < '2011-12-31'"));
}

void TestCriteria::dialogEnablingAndOk()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    m_wizard.context.databases = &fx.databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    arq::ScriptedPrompts prompts;
    // The queued function runs while setReportCriteria below has the dialog open. Each early
    // return has its own number, which tells the steps apart.
    prompts.queueDialog([](QDialog* d) {
        auto* dlg = qobject_cast<frmXTReportCriteria*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        // The initial enabling: only the first field of each kind.
        if (!dlg->cmbFilterField[0]->isEnabled() || dlg->cmbCompOp[0]->isEnabled() || dlg->txtFltrBy[0]->isEnabled()
            || !dlg->cmbSortField[0]->isEnabled() || dlg->cmbSortField[1]->isEnabled())
            return 99;
        // Index 1 is " Type", the second column handed to setReportCriteria. setCurrentIndex does
        // not emit activated, which Qt keeps for a choice by the user, so the test emits it
        // itself.
        dlg->cmbFilterField[0]->setCurrentIndex(1);
        emit dlg->cmbFilterField[0]->activated(1);
        if (!dlg->cmbCompOp[0]->isEnabled())
            return 98;
        dlg->cmbCompOp[0]->setCurrentIndex(0);
        emit dlg->cmbCompOp[0]->activated(0);
        // Key clicks go through the box's own input handling, as typing does, and must enable the
        // connective.
        QTest::keyClicks(dlg->txtFltrBy[0], QStringLiteral("Revolver"));
        if (!dlg->cmbAndOr[0]->isEnabled())
            return 97;
        dlg->cmbSortField[0]->setCurrentIndex(0);
        emit dlg->cmbSortField[0]->activated(0);
        // Choosing the sort field chose ASC and enabled the next sort row.
        if (dlg->cmbSortOrder[0]->currentText() != QLatin1String("ASC") || !dlg->cmbSortField[1]->isEnabled())
            return 96;
        dlg->ok();
        return dlg->result();
    });
    const auto label = setReportCriteria(m_wizard.context, {QStringLiteral(" Model"), QStringLiteral(" Type")}, nullptr);
    QVERIFY(label);
    // One prompt in all: the dialog itself, with no refusal message after OK.
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.last().kind, QStringLiteral("dialog"));
    const ReportDescription& r = m_wizard.context.report;
    QCOMPARE(r.strReportWhere, QStringLiteral("Where Firearm.Type = 'Revolver'"));
    QCOMPARE(r.strReportOrderBy, QStringLiteral(" Order By Firearm.Model ASC"));
    QCOMPARE(*label, QStringLiteral("Criteria Selected: \r\nWhere Firearm.Type = 'Revolver'\r\n Order By Firearm.Model ASC"));
    // Two spaces stand before Order By: one parts the clauses in the statement, the other begins
    // strReportOrderBy.
    QVERIFY(r.objReportFormat.reportSQL.endsWith(QStringLiteral("Where Firearm.Type = 'Revolver'  Order By Firearm.Model ASC")));
}

// Criteria are set by hand first, so that a cancelled dialog has something it could wrongly
// overwrite.
void TestCriteria::cancelKeepsThePreviousCriteria()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    m_wizard.context.databases = &fx.databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    ReportDescription& r = m_wizard.context.report;
    r.strReportWhere = QStringLiteral("Where Firearm.Type = 'Rifle'");
    r.strReportOrderBy = QStringLiteral(" Order By Firearm.Model ASC");
    arq::ScriptedPrompts prompts;
    prompts.queueDialog([](QDialog* d) {
        auto* dlg = static_cast<frmXTReportCriteria*>(d);
        dlg->cmbFilterField[0]->setCurrentIndex(0);
        dlg->reject();
        return int(QDialog::Rejected);
    });
    QVERIFY(!setReportCriteria(m_wizard.context, {QStringLiteral(" Model")}, nullptr));
    QCOMPARE(r.strReportWhere, QStringLiteral("Where Firearm.Type = 'Rifle'"));
    QCOMPARE(r.strReportOrderBy, QStringLiteral(" Order By Firearm.Model ASC"));

    // A refused value keeps the dialog open and tells why.
    prompts.queueDialog([](QDialog* d) {
        auto* dlg = static_cast<frmXTReportCriteria*>(d);
        dlg->cmbFilterField[0]->setCurrentIndex(0);
        dlg->cmbCompOp[0]->setCurrentIndex(1);
        dlg->txtFltrBy[0]->setText(QStringLiteral("abc"));
        dlg->ok();
        // After a refused OK the result is still 0, which is Rejected, so the dialog ends as
        // cancelled. Had OK accepted the value, its result would be returned instead and the check
        // below would fail.
        return dlg->isVisible() || dlg->result() == 0 ? int(QDialog::Rejected) : dlg->result();
    });
    QVERIFY(!setReportCriteria(m_wizard.context, {QStringLiteral(" CurValue")}, nullptr));
    QCOMPARE(prompts.texts().last(), QStringLiteral("The value \"abc\" for CurValue in filter row 1 is not a number."));
    QCOMPARE(r.strReportWhere, QStringLiteral("Where Firearm.Type = 'Rifle'"));
}

// No dialog is queued and no fixture opened: an empty column list must end in the message alone.
void TestCriteria::emptyColumnListIsRefused()
{
    arq::ScriptedPrompts prompts;
    QVERIFY(!setReportCriteria(m_wizard.context, {}, nullptr));
    QCOMPARE(prompts.texts(), QStringList{"Please back up and select fields to include in the report."});
}

// Makes a QApplication, which the dialogs need, and runs the private slots as tests.
QTEST_MAIN(TestCriteria)
#include "tst_criteria.moc"

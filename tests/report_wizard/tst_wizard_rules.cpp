// The wizard's rules without windows: the field catalogue of both builds,
// the field lists read from it, and composing and splitting the report
// query with hostile headings and values.
#include "custom_fields/rules/aux_recordsets.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/frmGridArray.h"
#include "app/run_session.h"
#include "platform/databases.h"
#include "platform/db/recordset.h"
#include "report_wizard/rules/report_query.h"
#include "report_wizard/rules/sql_scan.h"
#include "report_wizard/rules/wizard_context.h"
#include "platform/prompt.h"
#include "support/file_faults.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

using namespace arq::wizard;

namespace {
const QString kExtra = QStringLiteral(
    "Firearm.MetalFinish As MetalFinish, Firearm.Nationality As Nationality, Firearm.StockOrGripType As "
    "StockOrGripType, Firearm.StorageLocation As StorageLocation, Firearm.CustomTag As CustomTag, Firearm.Accessory "
    "As Accessory, Firearm.DateManufactured As DateManufactured, Firearm.HeadSpace As HeadSpace, "
    "Firearm.InsuredValue As InsuredValue, ");

const QString kFrom = QStringLiteral(
    "FROM ((((Firearm LEFT OUTER JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) LEFT OUTER JOIN "
    "viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey) LEFT OUTER JOIN customStatsTable ON "
    "Firearm.seqKey = customStatsTable.seqKey) LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) LEFT "
    "OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey ");
} // namespace

class TestWizardRules : public QObject {
    Q_OBJECT
private slots:
    void catalogueOfEachBuild_data();
    void catalogueOfEachBuild();
    void headingsFromTheHeadingRows_data();
    void headingsFromTheHeadingRows();
    void fieldListsFromTheCatalogue();
    void duplicateOrEmptyNameEndsTheList();
    void composeAndSplitRoundTrip_data();
    void composeAndSplitRoundTrip();
    void catalogueRunsOnTheCollection();
    void unwrittenLogIsANotice_data();
    void unwrittenLogIsANotice();
    void logLineOnAFullDiskIsTold();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
};

void TestWizardRules::catalogueOfEachBuild_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("hasExtra");
    QTest::newRow("program") << int(Profile::Program) << 57 << true;
    QTest::newRow("server") << int(Profile::Server) << 48 << false;
}

void TestWizardRules::catalogueOfEachBuild()
{
    QFETCH(int, profile);
    QFETCH(int, items);
    QFETCH(bool, hasExtra);
    classReportFields f;
    f.setHeadings({QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"), QStringLiteral("H4"),
                   QStringLiteral("H5"), QStringLiteral("H6"), QStringLiteral("H7"), QStringLiteral("H8")});
    const QString sql = f.updateStrCustomReportSQL(Profile(profile), kExtra);
    QString expected = QStringLiteral(
        "SELECT Firearm.seqKey As BarCodeValue, Firearm.Manufacturer As Manufacturer, Firearm.Importer As Importer, "
        "Firearm.Model AS Model, Firearm.SerialNo AS SerialNo, Firearm.Type As Type, Firearm.CalOrGauge As "
        "CalOrGauge, Firearm.ConditionCode As ConditionCode, Firearm.CondComments As ConditionComments, "
        "Firearm.Comments As Notes, Firearm.CandR As CandR, ");
    if (hasExtra)
        expected += kExtra;
    expected += QStringLiteral(
        "Firearm.curValue As CurValue, Firearm.dateCurValue As DateCurValue, viewReceipts.Date As RecDate, "
        "viewReceipts.purchPrice As PurchPrice, viewReceipts.lastName As RecLastName, viewReceipts.firstName As "
        "RecFirstName, viewReceipts.LicenseNo As RecLicenseNo, viewReceipts.busName As RecBusName, "
        "viewReceipts.Street1 As RecStreet1, viewReceipts.Street2 As RecStreet2, viewReceipts.City As RecCity, "
        "viewReceipts.State As RecState, viewReceipts.Zip As RecZip, viewDispositions.Date As DispDate, "
        "viewDispositions.salePrice As SalePrice, viewDispositions.lastName As DispLastName, "
        "viewDispositions.firstName As DispFirstName, viewDispositions.Street1 As DispStreet1, "
        "viewDispositions.Street2 As DispStreet2, viewDispositions.City As DispCity, viewDispositions.State As "
        "DispState, viewDispositions.Zip As DispZip, viewDispositions.LicenseNo As DispLicNo, "
        "viewDispositions.busName As DispBusName, viewDispositions.nonLicenseID As DispNonLicID, "
        "viewDispositions.nonLicenseDOB As DispNonLicDOB, viewDispositions.AlienResidenceDoc As DispAlienResDoc, "
        "(Firearm.curValue - viewReceipts.purchPrice) As netValue, (viewDispositions.salePrice - "
        "viewReceipts.purchPrice) As realizedValue, customStatsTable.[H1], customStatsTable.[H2], "
        "customStatsTable.[H3], customStatsTable.[H4], customStatsTable.[H5], customStatsTable.[H6], "
        "customStatsTable.[H7], customStatsTable.[H8] ");
    expected += kFrom;
    QCOMPARE(sql, expected);
    QCOMPARE(splitTopLevel(splitQuery(sql).select).size(), items);
}

void TestWizardRules::headingsFromTheHeadingRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("three rows") << QStringList{"Finish", "Grips", "Case"}
                                << QStringList{"Finish", "Grips", "Case", "", "", "", "", ""};
    QTest::newRow("ten rows: the first eight")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
    QTest::newRow("none") << QStringList{} << QStringList{"", "", "", "", "", "", "", ""};
}

void TestWizardRules::headingsFromTheHeadingRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, headings);
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    QVERIFY(conn.execute(QStringLiteral("DELETE FROM auxFirearmHeadings")));
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY(conn.execute(QStringLiteral("INSERT INTO auxFirearmHeadings (columnKey, columnHeading) VALUES (?, ?)"),
                             {QStringLiteral("Column%1").arg(i + 1), rows.at(i)}));
    arq::db::Recordset rs;
    QVERIFY(!rs.open(conn, QStringLiteral("select * from auxFirearmHeadings")).failed());
    classReportFields f;
    f.loadCustomFirearmHeadings(rs);
    QStringList got;
    for (int n = 1; n <= 8; ++n)
        got << f.columnHeading(n);
    QCOMPARE(got, headings);
    // Empty headings give empty bracket items.
    const QString sql = f.updateStrCustomReportSQL(Profile::Program, kExtra);
    QCOMPARE(sql.count(QStringLiteral("customStatsTable.[]")), int(headings.count(QString())));
}

void TestWizardRules::fieldListsFromTheCatalogue()
{
    ReportDescription r;
    r.objReportFields.setHeadings({QStringLiteral("Model"), QStringLiteral("from, order by x"),
                                   QStringLiteral("it's [odd"), QStringLiteral("a]b"), QStringLiteral("Where"),
                                   QStringLiteral("H6"), QStringLiteral("H7"), QStringLiteral("H8")});
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(Profile::Program, kExtra);
    const QStringList names = fillAvailableFields(r);
    QCOMPARE(names.size(), 57);
    QCOMPARE(names.first(), QStringLiteral(" BarCodeValue"));
    QCOMPARE(names.at(3), QStringLiteral(" Model"));
    QCOMPARE(names.at(48), QStringLiteral(" realizedValue"));
    // Headings come back whole, whatever they hold.
    QCOMPARE(names.mid(49, 5), (QStringList{"Model", "from, order by x", "it's [odd", "a]b", "Where"}));
    QCOMPARE(r.colFieldExpressions.value(QStringLiteral("a]b")), QStringLiteral("customStatsTable.\"a]b\""));
    QCOMPARE(r.colFieldExpressions.value(QStringLiteral(" model")), QStringLiteral("Firearm.Model AS Model"));
}

void TestWizardRules::duplicateOrEmptyNameEndsTheList()
{
    ReportDescription r;
    r.objReportFields.setHeadings({QStringLiteral("Grips"), QStringLiteral("GRIPS"), QStringLiteral("Case")});
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(Profile::Server, {});
    const QStringList names = fillAvailableFields(r);
    QCOMPARE(names.size(), 41);   // 40 fixed columns and the first heading
    QCOMPARE(names.last(), QStringLiteral("Grips"));

    ReportDescription none;
    none.objReportFields.strCustomReportSQL = QStringLiteral("SELECT Firearm.Model AS Model");
    QVERIFY(fillAvailableFields(none).isEmpty());   // no FROM: nothing listed
}

void TestWizardRules::composeAndSplitRoundTrip_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("plain") << QStringList{"Firearm.Model AS Model", "Firearm.SerialNo AS SerialNo"} << QString()
                           << QString();
    QTest::newRow("filter and sort") << QStringList{"Firearm.Model AS Model"}
                                     << QStringLiteral("Where Firearm.Model = 'A'")
                                     << QStringLiteral(" Order By Firearm.Model ASC");
    QTest::newRow("hostile values")
        << QStringList{"Firearm.Model AS Model", "customStatsTable.[from x where y order by z, w]"}
        << QStringLiteral("Where Firearm.Model = 'x order by y from z, where' Or Firearm.Type = 'it''s (odd'")
        << QStringLiteral(" Order By customStatsTable.[from x where y order by z, w] DESC");
    QTest::newRow("quoted heading") << QStringList{"customStatsTable.\"a]b \"\"c\"\" from\""}
                                    << QStringLiteral("Where customStatsTable.\"a]b \"\"c\"\" from\" Like '%where%'")
                                    << QString();
}

void TestWizardRules::composeAndSplitRoundTrip()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, where);
    QFETCH(QString, orderBy);
    ReportDescription r;
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(Profile::Program, kExtra);
    r.colReportColumns = columns;
    r.strReportWhere = where;
    r.strReportOrderBy = orderBy;
    const QString sql = buildReportSQL(r);
    QCOMPARE(sql, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + kFrom + QLatin1Char(' ')
                      + where + QLatin1Char(' ') + orderBy);
    QCOMPARE(r.objReportFormat.reportSQL, sql);
    QCOMPARE(getReportWhere(sql).trimmed(), where.trimmed());
    QCOMPARE(getReportOrderBy(sql).trimmed(), orderBy.trimmed());
    // Reopened as a definition: the same FROM clause, columns and clauses.
    ReportDescription again;
    again.objReportFields.strCustomReportSQL = sql;
    QCOMPARE(getReportFromClause(again), kFrom);
    QStringList exprs;
    const QStringList names = fillAvailableFields(again);
    for (const QString& n : names)
        exprs << again.colFieldExpressions.value(n);
    QCOMPARE(exprs, columns);
    again.colReportColumns = exprs;
    again.strReportWhere = getReportWhere(sql);
    again.strReportOrderBy = getReportOrderBy(sql);
    QCOMPARE(buildReportSQL(again).simplified(), sql.simplified());
}

void TestWizardRules::unwrittenLogIsANotice_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("told");
    QTest::newRow("program") << int(Profile::Program) << true;
    QTest::newRow("server") << int(Profile::Server) << false;
}

// A log line that cannot be written comes back as the notice the window
// shows (the file's error) in the program, and as nothing in the library;
// the rule itself shows nothing.
void TestWizardRules::unwrittenLogIsANotice()
{
    QFETCH(int, profile);
    QFETCH(bool, told);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("arqbReportWriter.log")));
    WizardContext& c = m_wizard.context;
    const QString folderBefore = c.folder;
    const Profile profileBefore = c.profile;
    auto restore = [&] {
        c.folder = folderBefore;
        c.profile = profileBefore;
    };
    c.folder = folder.path();
    c.profile = Profile(profile);
    arq::ScriptedPrompts prompts;
    const std::optional<arq::RuleNotice> notice = logWrite(m_wizard.context, QStringLiteral("Error, openXTAuxRecordsets"));
    restore();
    QCOMPARE(prompts.shown().size(), 0);
    QCOMPARE(notice.has_value(), told);
    QFile log(folder.filePath(QStringLiteral("arqbReportWriter.log")));
    QVERIFY(!log.open(QIODevice::WriteOnly | QIODevice::Append));
    if (notice)
        QCOMPARE(notice->text, log.errorString());
    // A log that can be written is written, and nobody is told.
    c.folder = folder.path() + QStringLiteral("/arqbReportWriter.log");
    const bool toldAgain = logWrite(m_wizard.context, QStringLiteral("Error, openXTAuxRecordsets")).has_value();
    restore();
    QVERIFY(!toldAgain);
    QFile written(folder.filePath(QStringLiteral("arqbReportWriter.log/arqbReportWriter.log")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("Error, openXTAuxRecordsets\r\n"));
}

void TestWizardRules::catalogueRunsOnTheCollection()
{
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    m_wizard.context.extraFields = kExtra;
    m_wizard.context.databases = &fx.databases();   // as the program hands it in
    const auto aux = std::make_shared<arq::AuxRecordsets>();
    m_wizard.context.customFields = aux;
    QVERIFY(startNewReport(m_wizard.context));
    const QString catalogue = m_wizard.context.report.objReportFields.strCustomReportSQL;
    QVERIFY(catalogue.contains(QStringLiteral("customStatsTable.[Column1 Heading]")));
    arq::db::Recordset rs;
    QVERIFY2(!rs.open(*fx.databases().adoMainConn, catalogue).failed(), qPrintable(rs.lastError().description));
    QCOMPARE(rs.recordCount(), qint64(5));
    QCOMPARE(rs.fieldCount(), 57);
    // Opening it left the custom-field recordsets open on the one connection.
    QVERIFY(aux->adoAuxFirearmHeadingsRS && aux->adoAuxFirearmHeadingsRS->isOpen());
    QCOMPARE(aux->adoAuxFirearmHeadingsRS->connection(), fx.databases().adoMainConn.get());
}

// A log line the disk takes only in part is a failure the program profile
// tells with the system's cause.
void TestWizardRules::logLineOnAFullDiskIsTold()
{
    QTemporaryDir dir;
    const QString folderBefore = m_wizard.context.folder;
    m_wizard.context.folder = dir.path();
    m_wizard.context.profile = Profile::Program;
    arq::ScriptedPrompts prompts;
    std::optional<arq::RuleNotice> unwritten;
    {
        arqtest::FileSizeLimit disk(4096);
        QVERIFY(disk.ok());
        unwritten = logWrite(m_wizard.context, QString(8000, QLatin1Char('x')));
    }
    m_wizard.context.folder = folderBefore;
    QVERIFY(unwritten);
    QCOMPARE(unwritten->text, QStringLiteral("File too large"));
    QVERIFY(prompts.shown().isEmpty());   // the window side tells it
}

QTEST_MAIN(TestWizardRules)
#include "tst_wizard_rules.moc"

// The wizard's export dialog: formats and separator, the file chosen through
// the save dialog, a completed export, a report without rows, an
// unwritable path that is reported and leaves nothing, and columns read
// through the collection's views or computed by the query, written as the
// user reads them.
#include "report_wizard/report_windows.h"
#include "report_wizard/frmGridArray.h"
#include "app/run_session.h"
#include "wizard_harness.h"

#include "report_wizard/frmExportReport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace arq::wizard;

class TestExportDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { wiztest::isolateSettings(m_settings); }
    void init();
    void cleanup() { m_fx.reset(); }
    void designState();
    void fileChosenOrCancelled();
    void exportsEachFormat_data();
    void exportsEachFormat();
    void reportWithoutRows();
    void viewAndComputedColumns_data();
    void viewAndComputedColumns();
    void unwritablePathLeavesNothing();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
    QTemporaryDir m_settings;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestExportDialog::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    m_wizard.context.databases = &m_fx->databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    m_wizard.context.folder = m_fx->path();
    ReportDescription& r = m_wizard.context.report;
    r.colReportColumns = {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Manufacturer As Manufacturer")};
    r.strReportWhere = QStringLiteral("Where Firearm.Type = 'Revolver'");
    r.strReportOrderBy = QStringLiteral(" Order By Firearm.Manufacturer ASC");
    buildReportSQL(r);
}

void TestExportDialog::designState()
{
    frmExportReport dlg(m_wizard.context);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Export Report"));
    QVERIFY(dlg.optXML->isChecked());
    QVERIFY(dlg.optHTML->isHidden());   // the program's build offers no HTML file here
    QVERIFY(dlg.cmbSeparator->isHidden() && dlg.Label1->isHidden());
    QCOMPARE(dlg.cmbSeparator->currentText(), QStringLiteral(";"));
    QCOMPARE(dlg.cmbSeparator->count(), 11);
    QCOMPARE(dlg.txtFileName->text(), QStringLiteral("Click to select file"));
    QVERIFY(!dlg.Command1->isEnabled());
    dlg.opttxt->setChecked(true);
    QVERIFY(!dlg.cmbSeparator->isHidden());
    dlg.optCSV2->setChecked(true);
    QVERIFY(dlg.cmbSeparator->isHidden());
}

void TestExportDialog::fileChosenOrCancelled()
{
    arq::ScriptedPrompts prompts;
    frmExportReport dlg(m_wizard.context);
    prompts.queueFile(QString());   // cancelled
    dlg.chooseFile();
    QCOMPARE(dlg.txtFileName->text(), QStringLiteral("Click to select file"));
    QVERIFY(!dlg.Command1->isEnabled());
    QCOMPARE(prompts.last().kind, QStringLiteral("saveFile"));
    QCOMPARE(prompts.last().defaultValue, m_fx->file(QStringLiteral("exportReport.xml")));
    const QString path = m_fx->file(QStringLiteral("chosen"));
    prompts.queueFile(path);
    dlg.chooseFile();
    QCOMPARE(dlg.txtFileName->text(), path + QStringLiteral(".xml"));
    QVERIFY(dlg.Command1->isEnabled());
}

void TestExportDialog::exportsEachFormat_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("xml") << "optXML" << "" << QByteArray("<Col0>BarCodeValue</Col0>");
    QTest::newRow("csv") << "optCSV2" << "" << QByteArray("BarCodeValue,Manufacturer\r\n\"1\",\"Colt\"\r\n\"3\",\"Smith & Wesson\"\r\n");
    QTest::newRow("text") << "opttxt" << "||" << QByteArray("BarCodeValue||Manufacturer\r\n1||Colt\r\n3||Smith & Wesson\r\n");
}

void TestExportDialog::exportsEachFormat()
{
    QFETCH(QString, option);
    QFETCH(QString, separator);
    QFETCH(QByteArray, expected);
    arq::ScriptedPrompts prompts;
    frmExportReport dlg(m_wizard.context);
    dlg.findChild<QRadioButton*>(option)->setChecked(true);
    if (!separator.isEmpty())
        dlg.cmbSeparator->setCurrentText(separator);
    const QString path = m_fx->file(QStringLiteral("out.dat"));
    prompts.queueFile(path);
    dlg.chooseFile();
    QVERIFY(dlg.runExport());
    QCOMPARE(prompts.texts().last(), QStringLiteral("Report Export Successful!"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY2(bytes.contains(expected), bytes.constData());
}

void TestExportDialog::viewAndComputedColumns_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("expected");
    // Money in plain decimals to the cent, dates as M/d/yyyy, Yes/No as
    // True or False, Null as nothing; the same through a view, a sum of
    // money and a date function.
    const QList<QByteArrayList> rows = {
        {"Manufacturer", "RecDate", "PurchPrice", "netValue", "Doubled", "NextDay", "Known"},
        {"Colt", "5/1/2010", "1800", "1232767.89", "2469135.78", "4/2/2019", ""},
        {"Smith & Wesson", "9/20/2014", "300", "-280.01", "39.98", "", "False"},
        {"Winchester", "3/15/2012", "650", "250", "1800", "4/2/2019", "True"},
    };
    QByteArray csv;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QByteArrayList cells = rows[r];
        if (r > 0)
            for (QByteArray& c : cells)
                c = '"' + c + '"';
        csv += cells.join(',') + "\r\n";
    }
    QTest::newRow("csv") << "optCSV2" << csv;

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n";
    for (const QByteArrayList& cells : rows) {
        xml += " <row>\n";
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QByteArray col = "Col" + QByteArray::number(c);
            xml += "  <" + col + ">" + QByteArray(cells[c]).replace("&", "&amp;") + "</" + col + ">\n";
        }
        xml += " </row>\n";
    }
    xml += "</document>\n";
    QTest::newRow("xml") << "optXML" << xml;

    const QByteArray font = "<font face='Arial' color='000000' size = -2>";
    QByteArray html = "<html> <head> <meta charset='utf-8'><title>Values</title></head><body bgcolor='FFFFFF'>"
                      "<p><center><H4><font face='Arial' color='000000'><Strong>Values</Strong></font></H4></center><p>"
                      "<TABLE border = 1 bordercolor='000000'><TR bgcolor='FFFFFF'>";
    for (const QByteArray& name : rows[0])
        html += "<TD><font face='Arial' color='000000' >" + name + "</font></TD>";
    html += "</TR>\r\n";
    for (qsizetype r = 1; r < rows.size(); ++r) {
        html += "<TR bgcolor='FFFFFF'>\r\n";
        for (const QByteArray& cell : rows[r])
            html += "<TD>" + font + QByteArray(cell).replace("&", "&amp;") + "</font></TD>";
        html += "\r\n</TR>\r\n";
    }
    html += "</TABLE></body></html>\r\n";
    QTest::newRow("html") << "optHTML" << html;
}

void TestExportDialog::viewAndComputedColumns()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, expected);
    arq::db::Connection& conn = *m_fx->databases().adoMainConn;
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET curValue = 1234567.89 WHERE seqKey = ?"), {m_fx->data.colt}));
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET curValue = 19.99 WHERE seqKey = ?"),
                         {m_fx->data.smithWesson}));
    QVERIFY(conn.execute(QStringLiteral("UPDATE Person SET Known = -1 WHERE seqKey = ?"), {m_fx->data.johnSmith2}));
    ReportDescription& r = m_wizard.context.report;
    r.objReportFormat.reportSQL = QStringLiteral(
        "SELECT Firearm.Manufacturer AS Manufacturer, viewReceipts.Date AS RecDate, "
        "viewReceipts.purchPrice AS PurchPrice, (Firearm.curValue - viewReceipts.purchPrice) AS netValue, "
        "Firearm.curValue * 2 AS Doubled, date(Firearm.dateCurValue, '+1 day') AS NextDay, "
        "viewDispositions.Known AS Known "
        "FROM (Firearm LEFT OUTER JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) "
        "LEFT OUTER JOIN viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey "
        "WHERE Firearm.Type IN ('Revolver', 'Rifle') ORDER BY Firearm.Manufacturer");
    classReportFormat& f = r.objReportFormat;
    f.title = QStringLiteral("Values");
    f.bgColor = f.tableHeaderColor = f.tableBodyColor = 0xFFFFFF;
    f.titleFontType = f.headerFontType = f.FontType = QStringLiteral("Arial");
    f.titleFontSize = f.headerFontSize = QStringLiteral("12");
    f.fontSize = QStringLiteral("8");
    f.titleFontBold = true;
    f.tableBorderThickness = 1;
    arq::ScriptedPrompts prompts;
    frmExportReport dlg(m_wizard.context);
    dlg.findChild<QRadioButton*>(option)->setChecked(true);
    const QString path = m_fx->file(QStringLiteral("values.out"));
    dlg.txtFileName->setText(path);
    QVERIFY(dlg.runExport());
    QCOMPARE(prompts.texts(), QStringList{"Report Export Successful!"});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(written == expected, written.constData());
}

void TestExportDialog::reportWithoutRows()
{
    ReportDescription& r = m_wizard.context.report;
    r.strReportWhere = QStringLiteral("Where Firearm.Type = 'Cannon'");
    buildReportSQL(r);
    arq::ScriptedPrompts prompts;
    frmExportReport dlg(m_wizard.context);
    const QString path = m_fx->file(QStringLiteral("none.xml"));
    prompts.queueFile(path);
    dlg.chooseFile();
    QVERIFY(!dlg.runExport());
    QCOMPARE(prompts.texts().last(), QStringLiteral("No data to export."));
    QVERIFY(!QFile::exists(path));
}

void TestExportDialog::unwritablePathLeavesNothing()
{
    arq::ScriptedPrompts prompts;
    frmExportReport dlg(m_wizard.context);
    dlg.optCSV2->setChecked(true);
    const QString path = m_fx->file(QStringLiteral("no/such/folder/out.csv"));
    prompts.queueFile(path);
    dlg.chooseFile();
    QVERIFY(!dlg.runExport());
    QVERIFY2(prompts.texts().last().endsWith(QStringLiteral(".  Export aborted."))
                 && !prompts.texts().last().startsWith(QStringLiteral("Error"))
                 && !prompts.texts().last().contains(QStringLiteral("occurred")),
             qPrintable(prompts.texts().last()));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_fx->path()).entryList({QStringLiteral("*.csv*")}, QDir::Files), QStringList());
}

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"

// The wizard's export dialog: formats and separator, the file chosen through
// the save dialog, a completed export, a report without rows, and an
// unwritable path that is reported and leaves nothing.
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
    void unwritablePathLeavesNothing();

private:
    QTemporaryDir m_settings;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestExportDialog::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    arq::wizard::wizardContext().state = &arq::app();   // as the program hands it in
    QVERIFY(startNewReport());
    wizardContext().folder = m_fx->path();
    ReportDescription& r = wizardContext().report;
    r.colReportColumns = {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Manufacturer As Manufacturer")};
    r.strReportWhere = QStringLiteral("Where Firearm.Type = 'Revolver'");
    r.strReportOrderBy = QStringLiteral(" Order By Firearm.Manufacturer ASC");
    buildReportSQL(r);
}

void TestExportDialog::designState()
{
    frmExportReport dlg;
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
    frmExportReport dlg;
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
    frmExportReport dlg;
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

void TestExportDialog::reportWithoutRows()
{
    ReportDescription& r = wizardContext().report;
    r.strReportWhere = QStringLiteral("Where Firearm.Type = 'Cannon'");
    buildReportSQL(r);
    arq::ScriptedPrompts prompts;
    frmExportReport dlg;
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
    frmExportReport dlg;
    dlg.optCSV2->setChecked(true);
    const QString path = m_fx->file(QStringLiteral("no/such/folder/out.csv"));
    prompts.queueFile(path);
    dlg.chooseFile();
    QVERIFY(!dlg.runExport());
    QVERIFY2(prompts.texts().last().endsWith(QStringLiteral(" occurred.  Export aborted.")),
             qPrintable(prompts.texts().last()));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_fx->path()).entryList({QStringLiteral("*.csv*")}, QDir::Files), QStringList());
}

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"

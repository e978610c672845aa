// A report whose query never ends (a loaded definition with a recursive
// query without end): the preview, the web page and the export each show
// the progress window after a moment, stop on Cancel with a message, and
// the wizard goes on working; a report of ordinary size shows no window.
#include "app/run_session.h"
#include "wizard_harness.h"

#include "platform/db/recordset.h"
#include "platform/url_opener.h"
#include "platform/widgets/interruptible_query.h"
#include "report_wizard/frmExportReport.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/frmGridArray.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

using namespace arq::wizard;

namespace {
const QString kEndlessWhere = QStringLiteral(
    "WHERE seqKey IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c)");
}

class TestEndlessQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { wiztest::isolateSettings(m_settings); }
    void init();
    void cleanup();
    void endlessReportIsCancelled_data();
    void endlessReportIsCancelled();

private:
    QTemporaryDir m_settings;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestEndlessQuery::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    arq::wizard::wizardContext().state = &arq::app();   // as the program hands it in
    QVERIFY(startNewReport());
    wizardContext().folder = m_fx->path();
}

void TestEndlessQuery::cleanup()
{
    arq::setUrlOpener({});
    wiztest::closeWindows();
    m_fx.reset();
}

void TestEndlessQuery::endlessReportIsCancelled_data()
{
    QTest::addColumn<QString>("site");
    QTest::newRow("preview") << "preview";
    QTest::newRow("web page") << "web page";
    QTest::newRow("export") << "export";
}

void TestEndlessQuery::endlessReportIsCancelled()
{
    QFETCH(QString, site);
    // The definition is opened as a saved one is: its query passes the checks.
    ReportDescription& r = wizardContext().report;
    const QString endless = QStringLiteral("SELECT Firearm.Model AS Model FROM Firearm ") + kEndlessWhere;
    const QString ordinary = QStringLiteral("SELECT Firearm.Model AS Model FROM Firearm");
    {
        classReportFormat f;
        f.reportSQL = endless;
        f.FileName = m_fx->file(QStringLiteral("endless.arq"));
        QVERIFY(f.saveToFile());
        QString error;
        QVERIFY2(openReportDefinition(r, f.FileName, *arq::app().adoMainConn, &error), qPrintable(error));
    }
    r.colReportColumns = {QStringLiteral("Firearm.Model AS Model")};
    arq::setUrlOpener([](const QUrl&) { return true; });
    const QString out = m_fx->file(QStringLiteral("out.csv"));
    // Runs the site on the report's query; true when it produced its output.
    auto run = [&]() -> bool {
        if (site == QLatin1String("preview"))
            return showReportPreview(r.objReportFormat.reportSQL, nullptr);
        if (site == QLatin1String("web page")) {
            frmFormat w(r.objReportFormat);
            return w.viewReport();
        }
        frmExportReport dlg;
        dlg.optCSV2->setChecked(true);
        dlg.txtFileName->setText(out);
        return dlg.runExport();
    };

    arq::ScriptedPrompts prompts;
    arq::ScriptedProgress progress;
    progress.queueCancel();   // Cancel in the progress window
    QVERIFY(!run());
    QCOMPARE(progress.shown(), QStringList{arq::kQueryRunning});
    QCOMPARE(prompts.texts(), QStringList{"The query was cancelled."});
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(m_fx->file(QStringLiteral("test.htm"))));
    // No preview window is left open, empty, after the Cancel.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || w->objectName() != QLatin1String("frmGridArray"), qPrintable(w->windowTitle()));

    // The wizard goes on: an ordinary report runs at once, without the window.
    prompts.clear();
    r.objReportFormat.reportSQL = ordinary;
    QVERIFY(run());
    QCOMPARE(progress.shown().size(), 1);
    if (site == QLatin1String("preview"))
        QCOMPARE(arq::frmGridArray::existing()->rows().rowsKnown(), qint64(5));
    // The connection writes again (its read-only switch was put back).
    QVERIFY(arq::app().adoMainConn->execute(QStringLiteral("UPDATE Firearm SET Model = Model")));
}

QTEST_MAIN(TestEndlessQuery)
#include "tst_endless_query.moc"

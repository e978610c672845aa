// A report whose query never ends (a loaded definition with a recursive
// query without end): the preview, the web page and the export each show
// the progress window after a moment, stop on Cancel with a message, and
// the wizard goes on working; a report of ordinary size shows no window.
// The web page and the HTML export hold no rows while the user waits, and a
// page stopped while it is being written leaves no file.
#include "report_wizard/report_windows.h"
#include "app/run_session.h"
#include "wizard_harness.h"

#include "platform/db/recordset.h"
#include "platform/url_opener.h"
#include "platform/widgets/interruptible_query.h"
#include "report_wizard/frmExportReport.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/frmGridArray.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

#include <unistd.h>

using namespace arq::wizard;

namespace {
const QString kEndlessWhere = QStringLiteral(
    "WHERE seqKey IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c)");

// The bytes of memory the process holds now.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The progress window of a user who waits: the query runs on until
// stopWhen() holds, then Cancel is pressed. Meanwhile it notes how much
// more memory the process holds than when the window showed.
class WaitingProgress : public arq::ProgressWindow {
public:
    explicit WaitingProgress(std::function<bool()> stopWhen) : m_stopWhen(std::move(stopWhen))
    {
        arq::setProgressWindow(this);
    }
    ~WaitingProgress() override { arq::setProgressWindow(nullptr); }
    void show(const QString& text) override
    {
        m_shown << text;
        m_base = residentBytes();
        m_clock.start();
    }
    bool cancelled() override
    {
        m_growth = qMax(m_growth, residentBytes() - m_base);
        m_stopped = m_stopped || m_stopWhen();
        return m_stopped;
    }
    void hide() override {}

    QStringList shown() const { return m_shown; }
    qint64 growth() const { return m_growth; }
    qint64 waited() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    bool stopped() const { return m_stopped; }

private:
    std::function<bool()> m_stopWhen;
    QStringList m_shown;
    QElapsedTimer m_clock;
    qint64 m_base = 0;
    qint64 m_growth = 0;
    bool m_stopped = false;
};
} // namespace

class TestEndlessQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { wiztest::isolateSettings(m_settings); }
    void init();
    void cleanup();
    void endlessReportIsCancelled_data();
    void endlessReportIsCancelled();
    void pageOfAnEndlessJoinHoldsNoRows_data();
    void pageOfAnEndlessJoinHoldsNoRows();
    void pageStoppedWhileWrittenLeavesNoFile_data();
    void pageStoppedWhileWrittenLeavesNoFile();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
    // Writes the report's page as the web page or as the HTML export; true
    // when it was written.
    bool writePage(const QString& site);
    // The page's files in the folder, temporary ones included.
    QStringList pageFiles() const;
    // Whether the process holds a file of the folder open other than the
    // collection's: the page being written (a file without a name yet, on
    // file systems that make one).
    bool writingInFolder() const;

    QTemporaryDir m_settings;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestEndlessQuery::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    m_wizard.context.databases = &m_fx->databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    m_wizard.context.folder = m_fx->path();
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
    ReportDescription& r = m_wizard.context.report;
    const QString endless = QStringLiteral("SELECT Firearm.Model AS Model FROM Firearm ") + kEndlessWhere;
    const QString ordinary = QStringLiteral("SELECT Firearm.Model AS Model FROM Firearm");
    {
        classReportFormat f;
        f.reportSQL = endless;
        f.FileName = m_fx->file(QStringLiteral("endless.arq"));
        QVERIFY(f.saveToFile());
        QString error;
        QVERIFY2(openReportDefinition(r, f.FileName, *m_fx->databases().adoMainConn, &error), qPrintable(error));
    }
    r.colReportColumns = {QStringLiteral("Firearm.Model AS Model")};
    arq::setUrlOpener([](const QUrl&) { return true; });
    const QString out = m_fx->file(QStringLiteral("out.csv"));
    // Runs the site on the report's query; true when it produced its output.
    auto run = [&]() -> bool {
        if (site == QLatin1String("preview"))
            return showReportPreview(m_previewGrid, m_wizard.context, r.objReportFormat.reportSQL, nullptr);
        if (site == QLatin1String("web page")) {
            frmFormat w(m_wizard.context, r.objReportFormat);
            return w.viewReport();
        }
        frmExportReport dlg(m_wizard.context);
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
        QCOMPARE(m_previewGrid.existing()->rows().rowsKnown(), qint64(5));
    // The connection writes again (its read-only switch was put back).
    QVERIFY(m_fx->databases().adoMainConn->execute(QStringLiteral("UPDATE Firearm SET Model = Model")));
}

bool TestEndlessQuery::writePage(const QString& site)
{
    // The format window gives the page its first format, as the user meets it.
    frmFormat w(m_wizard.context, m_wizard.context.report.objReportFormat);
    if (site == QLatin1String("web page"))
        return w.viewReport();
    frmExportReport dlg(m_wizard.context);
    dlg.optHTML->setChecked(true);
    dlg.txtFileName->setText(m_fx->file(QStringLiteral("out.html")));
    return dlg.runExport();
}

QStringList TestEndlessQuery::pageFiles() const
{
    return QDir(m_fx->path()).entryList({QStringLiteral("test.htm*"), QStringLiteral("out.html*")},
                                        QDir::Files | QDir::Hidden);
}

bool TestEndlessQuery::writingInFolder() const
{
    const QString folder = QDir(m_fx->path()).canonicalPath() + u'/';
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder) && !target.contains(QLatin1String(".db")))
            return true;
    }
    return false;
}

void TestEndlessQuery::pageOfAnEndlessJoinHoldsNoRows_data()
{
    QTest::addColumn<QString>("site");
    QTest::newRow("web page") << "web page";
    QTest::newRow("HTML export") << "HTML export";
}

// Every item with every other, fourteen times over (5^14 rows, about six
// thousand million): the user waits two seconds, memory stays where it
// was, and Cancel leaves no page.
void TestEndlessQuery::pageOfAnEndlessJoinHoldsNoRows()
{
    QFETCH(QString, site);
    QString sql = QStringLiteral("SELECT t1.Model AS Model, t14.Manufacturer AS Maker FROM Firearm t1");
    for (int i = 2; i <= 14; ++i)
        sql += QStringLiteral(" CROSS JOIN Firearm t%1").arg(i);
    m_wizard.context.report.objReportFormat.reportSQL = sql;
    arq::setUrlOpener([](const QUrl&) { return true; });
    arq::ScriptedPrompts prompts;
    WaitingProgress* waiting = nullptr;
    WaitingProgress progress([&] { return waiting->waited() >= 2000; });
    waiting = &progress;
    QVERIFY(!writePage(site));
    QCOMPARE(progress.shown(), QStringList{arq::kQueryRunning});
    QVERIFY(progress.stopped());
    QCOMPARE(prompts.texts(), QStringList{"The query was cancelled."});
    QCOMPARE(pageFiles(), QStringList());
    // Rows held while the user waited would take more than 100 MB a second.
    QVERIFY2(progress.growth() < 32 * 1024 * 1024, qPrintable(QString::number(progress.growth())));
}

void TestEndlessQuery::pageStoppedWhileWrittenLeavesNoFile_data() { pageOfAnEndlessJoinHoldsNoRows_data(); }

// Each row is slow to come (a long count ahead of the first), so Cancel is
// pressed while the page is being written: nothing is left in the folder.
void TestEndlessQuery::pageStoppedWhileWrittenLeavesNoFile()
{
    QFETCH(QString, site);
    m_wizard.context.report.objReportFormat.reportSQL = QStringLiteral(
        "SELECT Firearm.Model AS Model FROM Firearm WHERE (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
        "FROM c WHERE x < 10000000) SELECT max(x) FROM c) > 0");
    arq::setUrlOpener([](const QUrl&) { return true; });
    arq::ScriptedPrompts prompts;
    WaitingProgress progress([&] { return writingInFolder(); });
    QVERIFY(!writePage(site));
    QVERIFY(progress.stopped());
    QCOMPARE(prompts.texts(), QStringList{"The query was cancelled."});
    QCOMPARE(pageFiles(), QStringList());
    // The connection writes again (its read-only switch was put back).
    QVERIFY(m_fx->databases().adoMainConn->execute(QStringLiteral("UPDATE Firearm SET Model = Model")));
}

QTEST_MAIN(TestEndlessQuery)
#include "tst_endless_query.moc"

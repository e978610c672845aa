// The wizard window: its steps and buttons, F1 help, and a walk from a new
// report to the last step with its query and preview rows.
#include "report_wizard/report_windows.h"
#include "report_wizard/frmGridArray.h"
#include "app/run_session.h"
#include "wizard_harness.h"

#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "report_wizard/frmExportReport.h"
#include "report_wizard/frmFontDialog.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/frmXTReportCriteria.h"
#include "report_wizard/rules/wizard_strings.h"
#include "report_wizard/wizard_help.h"
#include "support/close_while_modal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBrowser>

using namespace arq::wizard;

// Drives the real wizard window through simulated clicks and keys. Qt Test runs the private slots
// in the order declared here, with init() before and cleanup() after each one, and for a slot with
// a _data partner before and after each row. m_wizard outlives the single tests, while the
// collection behind it is made anew. m_previewGrid has to stay declared before m_wizard, which is
// built from it.
class TestWizardWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonStatesPerStep_data();
    void buttonStatesPerStep();
    void introductionSwitchStartsAtStepOne();
    void f1OpensHelpAtTheStepSection();
    void walkFromNewToPreview();
    void previewWithoutColumnsIsRefused();
    void refusedDefinitionKeepsTheReport();
    void saveWithoutColumnsIsRefused();
    void listButtonsMoveAndOrder();
    void backToStepThreeResetsTheOrder();
    void secondStartBringsTheWindowForward();
    void failedStartTellsTheUnwrittenLog();
    void closingTheWizardWhileItsFileDialogIsOpenIsSafe_data();
    void closingTheWizardWhileItsFileDialogIsOpenIsSafe();
    void closingTheWizardWhileItsOwnDialogIsOpenIsSafe_data();
    void closingTheWizardWhileItsOwnDialogIsOpenIsSafe();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
    // A member and not a local of initTestCase(), because the folder is deleted when this object
    // goes and the settings are needed until the last test.
    QTemporaryDir m_settings;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    // Launches the wizard, or launches it again when a test calls it twice. Returns null when the
    // launch leaves no window.
    frmWizard* start();
    // The wizard started and active on a report of one column, writing to dir.
    frmWizard* startOnOneColumn(const QString& column, const QTemporaryDir& dir);
};

void TestWizardWindow::initTestCase() { wiztest::isolateSettings(m_settings); }

// Both switches are emptied so that each test begins at the introduction, step 0. A value left
// over from introductionSwitchStartsAtStepOne() would start the next wizard at step 1 and put
// every count of Next clicks off by one.
void TestWizardWindow::init()
{
    setWizardSetting(QStringLiteral("IntroductionScreen"), QString());
    setWizardSetting(QStringLiteral("ConfirmScreen"), QString());
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    // Set before any wizard is started, since the custom headings that the walk expects, such as
    // "Column1 Heading", are not among the built-in fields.
    m_fx->session().setFirearmExtraFields(wiztest::extraFields());
}

// The windows go first, while the session and connections they were started on still exist; only
// then is the collection dropped.
void TestWizardWindow::cleanup()
{
    wiztest::closeWindows();
    m_fx.reset();
}

// The window comes from the holder, not from a return value of the launch. The result of the wait
// is ignored, so a caller gets the window even if it was not exposed in time.
frmWizard* TestWizardWindow::start()
{
    launchWizard(arq::runSession(), m_wizard);
    frmWizard* w = m_wizard.window;
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

// Skips the steps: the column goes straight into the report and buildReportSQL() makes the query
// from it, so the wizard's own lists stay unfilled. Returns null when the window does not start or
// does not become active, which callers have to check.
frmWizard* TestWizardWindow::startOnOneColumn(const QString& column, const QTemporaryDir& dir)
{
    frmWizard* w = start();
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    ReportDescription& r = m_wizard.context.report;
    r.colReportColumns = {column};
    buildReportSQL(r);
    // Points the wizard at the test's own temporary folder, so that a file written there by
    // mistake is found by the check that the folder is empty.
    m_wizard.context.folder = dir.path();
    return w;
}

// The step column is both the number of Next clicks and the step expected after them. The two ends
// differ from the middle: Back is off only on the introduction, and on the last step Cancel and
// Next are off while Finish is on.
void TestWizardWindow::buttonStatesPerStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<QString>("caption");
    QTest::newRow("introduction") << 0 << true << false << true << false << "Introduction";
    QTest::newRow("step 1") << 1 << true << true << true << false << "Step 1";
    QTest::newRow("step 2") << 2 << true << true << true << false << "Step 2";
    QTest::newRow("step 3") << 3 << true << true << true << false << "Step 3";
    QTest::newRow("step 4") << 4 << true << true << true << false << "Step 4";
    QTest::newRow("finished") << 5 << false << true << false << true << "Finished!";
}

void TestWizardWindow::buttonStatesPerStep()
{
    QFETCH(int, step);
    QFETCH(bool, cancel);
    QFETCH(bool, back);
    QFETCH(bool, next);
    QFETCH(bool, finish);
    QFETCH(QString, caption);
    frmWizard* w = start();
    QVERIFY(w);
    // Starts from step 0, so the row "step 3" clicks Next three times. Nothing is selected on the
    // way, as the steps themselves let an empty report pass.
    for (int i = 0; i < step; ++i)
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QCOMPARE(w->currentStep(), step);
    QCOMPARE(w->cmdNav[1]->isEnabled(), cancel);
    QCOMPARE(w->cmdNav[2]->isEnabled(), back);
    QCOMPARE(w->cmdNav[3]->isEnabled(), next);
    QCOMPARE(w->cmdNav[4]->isEnabled(), finish);
    QVERIFY(!w->cmdNav[0]->isVisible());   // Help is reached by F1
    QCOMPARE(w->windowTitle(), QStringLiteral("Arquebel Software Report Wizard - ") + caption);
    // Each step has its own frame, and exactly the one of the current step may show. isVisible()
    // also needs the window itself to be shown, so a wizard that never opened fails here.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(w->fraStep[i]->isVisible(), i == step);
    // Back from the last step turns Finish off again.
    if (step == 5) {
        QTest::mouseClick(w->cmdNav[2], Qt::LeftButton);
        QCOMPARE(w->currentStep(), 4);
        QVERIFY(!w->cmdNav[4]->isEnabled());
        QVERIFY(w->cmdNav[1]->isEnabled());
    }
}

void TestWizardWindow::introductionSwitchStartsAtStepOne()
{
    // The comparison is exact: the CR LF pairs and the single spaces before and after the last one
    // are part of the text.
    QCOMPARE(loadResText(3001), QStringLiteral("The Report Wizard is finished collecting information.\r\n\r\n"
                                               "You can now Preview, Print and/or save your report. \r\n Press Finish to exit."));
    // Has to be set between init(), which empties it, and start(). Despite how it reads, the value
    // "ShowIntro" makes the wizard skip the introduction, and the check box on it is then ticked.
    setWizardSetting(QStringLiteral("IntroductionScreen"), QStringLiteral("ShowIntro"));
    frmWizard* w = start();
    QCOMPARE(w->currentStep(), 1);
    QVERIFY(w->chkShowIntro->isChecked());
}

void TestWizardWindow::f1OpensHelpAtTheStepSection()
{
    frmWizard* w = start();
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    // The key goes to the list and not to the window, so this also covers F1 reaching the wizard
    // from a child control. Two Next clicks led to step 2, hence the anchor #step2 below.
    QTest::keyClick(w->listAvailable, Qt::Key_F1);
    // A guarded pointer, because the help window may be destroyed together with the wizard; it
    // then reads as null instead of dangling.
    const QPointer<frmWizardHelp> help = w->helpWindow();
    QVERIFY(help);
    QCOMPARE(help->txtHelp->source().toString(), QStringLiteral("qrc:/wizard_help/wizard.html#step2"));
    QVERIFY(help->txtHelp->toPlainText().contains(QStringLiteral("Available Fields")));
    // Closing the wizard closes its help.
    QTest::mouseClick(w->cmdNav[1], Qt::LeftButton);
    // Windows deleted later are only queued for it. Delivering those events here lets the checks
    // below see the result at once, without a return to the main event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The help may be either gone or merely hidden, but the wizard itself must be destroyed, which
    // empties the holder's pointer.
    QVERIFY(!help || !help->isVisible());
    QVERIFY(!m_wizard.window);
}

void TestWizardWindow::walkFromNewToPreview()
{
    // In place before the wizard starts, so that any message shown on the way is recorded and the
    // check after the preview can demand that there was none.
    arq::ScriptedPrompts prompts;
    frmWizard* w = start();
    QVERIFY(w);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 1: New is chosen
    QVERIFY(w->optNew->isChecked());
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 2
    QCOMPARE(w->listAvailable->count(), 57);
    // The leading space belongs to the text of the built-in fields, while custom headings have
    // none. selectItems() and the comparisons have to spell it the same way.
    QCOMPARE(w->listAvailable->item(0)->text(), QStringLiteral(" BarCodeValue"));
    QCOMPARE(w->listAvailable->item(49)->text(), QStringLiteral("Column1 Heading"));
    wiztest::selectItems(w->listAvailable, {QStringLiteral(" Model"), QStringLiteral(" Manufacturer"),
                                            QStringLiteral("Column1 Heading")});
    QTest::mouseClick(w->cmdSelect, Qt::LeftButton);
    // Moved in the order of the available list, not of the clicks.
    QCOMPARE(wiztest::items(w->listSelected),
             (QStringList{" Manufacturer", " Model", "Column1 Heading"}));
    // Selected fields leave the available list: 57 less the 3 moved gives 54.
    QCOMPARE(w->listAvailable->count(), 54);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 3
    QCOMPARE(wiztest::items(w->listColumnOrder), wiztest::items(w->listSelected));
    // Row 2 is "Column1 Heading". Two clicks on Up take it from row 2 to 1 to 0, which works only
    // because the current row follows the moved entry.
    w->listColumnOrder->setCurrentRow(2);
    QTest::mouseClick(w->cmdUp, Qt::LeftButton);
    QTest::mouseClick(w->cmdUp, Qt::LeftButton);
    QCOMPARE(wiztest::items(w->listColumnOrder),
             (QStringList{"Column1 Heading", " Manufacturer", " Model"}));
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 4
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 5
    QCOMPARE(w->currentStep(), 5);
    // The select list follows the order set in step 3, so the custom heading comes first, in
    // brackets because its name holds a space. The joins are there although no chosen column needs
    // a receipt or disposition, and the three trailing spaces count in the comparison.
    const QString sql = m_wizard.context.report.objReportFormat.reportSQL;
    QCOMPARE(sql, QStringLiteral(
                      "SELECT customStatsTable.[Column1 Heading], Firearm.Manufacturer As Manufacturer, Firearm.Model "
                      "AS Model FROM ((((Firearm LEFT OUTER JOIN viewReceipts ON Firearm.seqKey = "
                      "viewReceipts.ItemSeqKey) LEFT OUTER JOIN viewDispositions ON Firearm.seqKey = "
                      "viewDispositions.ItemSeqKey) LEFT OUTER JOIN customStatsTable ON Firearm.seqKey = "
                      "customStatsTable.seqKey) LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) LEFT "
                      "OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey   "));

    QTest::mouseClick(w->cmdPreview, Qt::LeftButton);
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
    // The preview is a window of its own and no child of the wizard, so it is looked for among the
    // top-level windows. Hidden ones are passed over, as a closed window can still be in that
    // list.
    QTableView* grid = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != w)
            if (auto* g = top->findChild<QTableView*>(QStringLiteral("DataGrid1")))
                grid = g;
    QVERIFY(grid);
    QAbstractItemModel* m = grid->model();
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(m->columnCount(), 3);
    QStringList rows;
    // Each row is joined into one string, so an empty first column shows as a leading bar, as in
    // "|Winchester|1894". Only the Colt has a value under the custom heading; the outer join keeps
    // the other four items in the result.
    for (int r = 0; r < m->rowCount(); ++r)
        rows << QStringList{m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                            m->index(r, 2).data().toString()}
                    .join(QLatin1Char('|'));
    QCOMPARE(rows, (QStringList{"Nickel|Colt|Single Action Army", "|Winchester|1894", "|Smith & Wesson|Model 10",
                                "|Remington|870", "|Leupold|VX-3"}));   // in the order of the items' keys
    // The program's preview grid: its caption, the sort hint, and a header click sorts.
    QWidget* preview = grid->window();
    QCOMPARE(preview->objectName(), QStringLiteral("frmGridArray"));
    QCOMPARE(preview->windowTitle(), QStringLiteral(" Arquebel - Report Wizard Preview Report"));
    QVERIFY(preview->findChild<QLabel*>(QStringLiteral("lblSortMsg"))->isVisible());
    // Emits the header's signal directly, which needs no pixel position for the click. Section 1
    // is the manufacturer, so in ascending order Colt comes first and Winchester last.
    emit grid->horizontalHeader()->sectionClicked(1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Colt"));
    QCOMPARE(grid->model()->index(4, 1).data().toString(), QStringLiteral("Winchester"));
    preview->close();
    // Finish closes the window.
    QTest::mouseClick(w->cmdNav[4], Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_wizard.window);
}

// Five Next clicks reach the last step with no field chosen, so the refusal has to come from the
// preview command. The whole list of texts is compared, which means a second message would fail
// the test as well.
void TestWizardWindow::previewWithoutColumnsIsRefused()
{
    arq::ScriptedPrompts prompts;
    frmWizard* w = start();
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QTest::mouseClick(w->cmdPreview, Qt::LeftButton);
    QCOMPARE(prompts.texts(), QStringList{"No report columns selected.  Please go back and make selections."});
}

void TestWizardWindow::refusedDefinitionKeepsTheReport()
{
    // A definition with two columns, a filter, a sort and a title.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.arq"));
    {
        // A separate report, not the wizard's own, so what the wizard shows later can only have
        // come from the file. Columns, filter and sort are set before buildReportSQL(), which
        // works them into the query that is saved.
        ReportDescription r;
        r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(Profile::Program, {});
        r.colReportColumns = {QStringLiteral("Firearm.Model AS Model"), QStringLiteral("Firearm.Type As Type")};
        r.strReportWhere = QStringLiteral("Where Firearm.Manufacturer Like '%o%' ");
        r.strReportOrderBy = QStringLiteral(" Order By Firearm.Model DESC");
        r.objReportFormat.title = QStringLiteral("Mine");
        r.objReportFormat.FontType = QStringLiteral("Courier");
        buildReportSQL(r);
        QString error;
        QVERIFY2(saveReportDefinition(r, good, &error), qPrintable(error));
    }
    const QString bad = dir.filePath(QStringLiteral("bad.arq"));
    {
        // The block ends the life of the file object, which closes it, so the text is on disk
        // before the wizard reads it.
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Report Properties]\r\nSELECT 1\r\nTitle\r\n");
    }

    arq::ScriptedPrompts prompts;
    frmWizard* w = start();
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 1
    w->chooseExisting(true);
    // The answer is queued before chooseFile() asks for it. Choosing only names the file; the
    // definition is taken up by the Next click that leaves step 1.
    prompts.queueFile(good);
    w->chooseFile();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // to step 5
    // A reference to the wizard's live report, while the query and label below are copies taken
    // now. The later comparisons therefore set the state after the refusal against the state
    // before it.
    const ReportDescription& r = m_wizard.context.report;
    const QString sql = r.objReportFormat.reportSQL;
    const QString label = w->lblCriteria->text();
    QVERIFY(sql.startsWith(QStringLiteral("SELECT Firearm.Model AS Model, Firearm.Type As Type FROM")));
    QVERIFY(label.contains(QStringLiteral("Like '%o%'")));

    // Four steps back from step 5 give step 1, where another file can be chosen.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(w->cmdNav[2], Qt::LeftButton);   // back to step 1
    prompts.clear();
    prompts.queueFile(bad);
    w->chooseFile();
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // step 2: refused
    // Counts what was shown since clear(), that is while choosing the file and pressing Next; the
    // last of the two is the refusal.
    QCOMPARE(prompts.shown().size(), 2);
    QVERIFY(prompts.last().text.endsWith(QStringLiteral("The current report is kept.")));
    // The wizard still moves on to step 2, but with the fields of the good definition. Three more
    // clicks then reach step 5, passing the steps that fill the report again, and query, criteria,
    // title and font must come out unchanged.
    QCOMPARE(wiztest::items(w->listSelected), (QStringList{" Model", " Type"}));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);   // to step 5
    QCOMPARE(r.objReportFormat.reportSQL, sql);
    QCOMPARE(w->lblCriteria->text(), label);
    QCOMPARE(r.objReportFormat.title, QStringLiteral("Mine"));
    QCOMPARE(r.objReportFormat.FontType, QStringLiteral("Courier"));

    // Saved whole.
    const QString saved = dir.filePath(QStringLiteral("saved.arq"));
    prompts.clear();
    prompts.queueFile(saved);
    QTest::mouseClick(w->cmdSaveReport, Qt::LeftButton);
    QCOMPARE(prompts.shown().size(), 1);
    // Reads the file back through a separate object, so the comparison is with what was written
    // and not with the report in memory. FileName has to be set before loadFromFile().
    classReportFormat back;
    back.FileName = saved;
    QVERIFY(back.loadFromFile());
    QCOMPARE(back.reportSQL, sql);
}

void TestWizardWindow::saveWithoutColumnsIsRefused()
{
    QTemporaryDir dir;
    arq::ScriptedPrompts prompts;
    frmWizard* w = start();
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    // A file name is queued although none should be used: if the save went ahead it would have a
    // place to write to, and the last check would find the file.
    prompts.queueFile(dir.filePath(QStringLiteral("empty.arq")));
    QTest::mouseClick(w->cmdSaveReport, Qt::LeftButton);
    QCOMPARE(prompts.texts(), QStringList{"No report columns selected.  Please go back and make selections."});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("empty.arq"))));
}

// Covers the edges of the list buttons: a move with nothing selected, and Up and Down at the ends
// of the list.
void TestWizardWindow::listButtonsMoveAndOrder()
{
    frmWizard* w = start();
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QTest::mouseClick(w->cmdSelect, Qt::LeftButton);   // nothing selected: nothing moves
    QCOMPARE(w->listSelected->count(), 0);
    QTest::mouseClick(w->cmdSelectAll, Qt::LeftButton);
    QCOMPARE(w->listAvailable->count(), 0);
    QCOMPARE(w->listSelected->count(), 57);
    wiztest::selectItems(w->listSelected, {QStringLiteral(" Model")});
    QTest::mouseClick(w->cmdDeselect, Qt::LeftButton);
    QCOMPARE(wiztest::items(w->listAvailable), QStringList{" Model"});
    // The available list holds only " Model" at this point, so the other 56 fields are added after
    // it and " Model" stays in row 0.
    QTest::mouseClick(w->cmdDeselectAll, Qt::LeftButton);
    QCOMPARE(w->listAvailable->count(), 57);
    QCOMPARE(w->listAvailable->item(0)->text(), QStringLiteral(" Model"));   // appended, not re-sorted
    wiztest::selectItems(w->listAvailable, {QStringLiteral(" Type"), QStringLiteral(" Importer")});
    QTest::mouseClick(w->cmdSelect, Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    // The list starts as " Importer", " Type". Up does nothing in row 0, the first Down moves "
    // Importer" to row 1, and the second finds it already last, so the current row ends at 1.
    w->listColumnOrder->setCurrentRow(0);
    QTest::mouseClick(w->cmdUp, Qt::LeftButton);   // at the top: no change
    QTest::mouseClick(w->cmdDown, Qt::LeftButton);
    QTest::mouseClick(w->cmdDown, Qt::LeftButton);   // at the bottom: no change
    QCOMPARE(wiztest::items(w->listColumnOrder), (QStringList{" Type", " Importer"}));
    QCOMPARE(w->listColumnOrder->currentRow(), 1);
}

// The order made in step 3 reaches the report when Next is pressed, but the list is filled again
// from the selected fields on the way back.
void TestWizardWindow::backToStepThreeResetsTheOrder()
{
    frmWizard* w = start();
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    wiztest::selectItems(w->listAvailable, {QStringLiteral(" Model"), QStringLiteral(" Type")});
    QTest::mouseClick(w->cmdSelect, Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    w->listColumnOrder->setCurrentRow(1);
    QTest::mouseClick(w->cmdUp, Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    // The report holds SQL expressions where the lists show only the field name with its leading
    // space. The comparison minds the case, so "As" and "AS" have to match each field's own
    // spelling.
    QCOMPARE(m_wizard.context.report.colReportColumns,
             (QStringList{"Firearm.Type As Type", "Firearm.Model AS Model"}));
    QTest::mouseClick(w->cmdNav[2], Qt::LeftButton);   // back to step 3
    // " Type" had been moved above " Model"; coming back shows the order of step 2 again.
    QCOMPARE(wiztest::items(w->listColumnOrder), (QStringList{" Model", " Type"}));
    QTest::mouseClick(w->cmdNav[2], Qt::LeftButton);   // back to step 2 keeps both lists
    QCOMPARE(wiztest::items(w->listSelected), (QStringList{" Model", " Type"}));
    // Going back moves no field between the lists: 57 less the 2 selected leaves 55.
    QCOMPARE(w->listAvailable->count(), 55);
}

// The wizard is left at step 2 on purpose: a restarted one would be back at step 0, so the step
// tells a window brought forward from one begun again. The query is still empty because no step up
// to here builds it.
void TestWizardWindow::secondStartBringsTheWindowForward()
{
    frmWizard* w = start();
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
    QCOMPARE(start(), w);
    QCOMPARE(w->currentStep(), 2);
    QVERIFY(m_wizard.context.report.objReportFormat.reportSQL.isEmpty());
}

// A collection without one of its custom-field tables: the start fails.
// The wizard's log line cannot be written either (a folder stands where the
// log goes): the user is told that first, then that the wizard cannot
// start, and no wizard window opens.
void TestWizardWindow::failedStartTellsTheUnwrittenLog()
{
    // Only this test's collection loses the table, since init() makes a new one for the next test.
    QVERIFY(m_fx->databases().adoMainConn->execute(QStringLiteral("DROP TABLE auxNRACondition")));
    QVERIFY(QDir(arq::dataFolder()).mkdir(QStringLiteral("arqbReportWriter.log")));
    QFile folderAsLog(arq::dataPath(QStringLiteral("arqbReportWriter.log")));
    // Opening the folder as a file has to fail here too. This also yields the system's own error
    // text, with which the first message is compared below, so no wording that depends on the
    // platform is written into the test.
    QVERIFY(!folderAsLog.open(QIODevice::WriteOnly | QIODevice::Append));
    arq::ScriptedPrompts prompts;
    launchWizard(arq::runSession(), m_wizard);
    QVERIFY(!m_wizard.window || !m_wizard.window->isVisible());
    QCOMPARE(prompts.shown().size(), 2);
    QCOMPARE(prompts.shown().at(0).text, folderAsLog.errorString());
    QVERIFY2(prompts.shown().at(1).text.startsWith(QStringLiteral("The Report Wizard cannot start.\r\n")),
             qPrintable(prompts.shown().at(1).text));
    QCOMPARE(prompts.shown().at(1).title, QStringLiteral("ARQB Report Wizard"));
}

// The word in each row picks the wizard method to call and, for "export", tells the test to expect
// a window in between.
void TestWizardWindow::closingTheWizardWhileItsFileDialogIsOpenIsSafe_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Open Report") << "open";
    QTest::newRow("Save Report") << "save";
    QTest::newRow("Export Report") << "export";
}

// The wizard is closed and destroyed (the application quitting) while the
// real file dialog of one of its commands is open (for Export, the file
// dialog of the export window it opened): the dialogs go with it, nothing is
// written and nothing touches the windows that are gone.
void TestWizardWindow::closingTheWizardWhileItsFileDialogIsOpenIsSafe()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    // Guarded, because the window is destroyed while the command called on it is still running;
    // afterwards the pointer may only be tested for null.
    const QPointer<frmWizard> w = startOnOneColumn(QStringLiteral("Firearm.seqKey As BarCodeValue"), dir);
    QVERIFY(w);
    const arqtest::RealDialogs dialogs;
    bool exportOpened = false;
    // The handler is given the modal window that is open. It returns true once the dialog wanted
    // for this row is up, which is the moment to close the wizard, and false to go on waiting.
    arqtest::CloseWhileModal closer(w, [&](QWidget* modal) {
        if (auto* exportWindow = qobject_cast<frmExportReport*>(modal)) {
            // chooseFile() opens a modal dialog and would hold up this handler until that closed,
            // so it is started from the event loop instead. With the export window as context the
            // call is dropped if that window goes first. The flag keeps a repeated visit from
            // asking twice.
            if (!exportOpened)
                QTimer::singleShot(0, exportWindow, [exportWindow] { exportWindow->chooseFile(); });
            exportOpened = true;
            return false;
        }
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        // A name is filled in so that a command carrying on after the close would have a file to
        // write, which the check for an empty folder would show.
        if (fileDialog)
            fileDialog->selectFile(dir.filePath(QStringLiteral("closed.arq")));
        return fileDialog != nullptr;
    });
    // These calls return only when their dialogs have ended, and by then the wizard is gone.
    // Nothing after this point may use w as a window.
    if (command == QLatin1String("open"))
        w->chooseFile();
    else if (command == QLatin1String("save"))
        w->saveReport();
    else
        w->exportReport();
    QVERIFY(closer.dialogWentWithWindow());
    QCOMPARE(exportOpened, command == QLatin1String("export"));
    QVERIFY(!w);
    QVERIFY(!m_wizard.window);
    QVERIFY(QDir(dir.path()).isEmpty());
}

// "format" and "font" enter through the same command; they differ in which dialog is open when the
// wizard is closed.
void TestWizardWindow::closingTheWizardWhileItsOwnDialogIsOpenIsSafe_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Set Criteria") << "criteria";
    QTest::newRow("Format") << "format";
    QTest::newRow("Format's font") << "font";
}

// The wizard is closed and destroyed (the application quitting) while one of
// its own dialogs is open, filled in but not confirmed (for the font, the
// font dialog of the format window it opened): the dialogs go with it, the
// report keeps its criteria and fonts, nothing is written and nothing
// touches the windows that are gone.
void TestWizardWindow::closingTheWizardWhileItsOwnDialogIsOpenIsSafe()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QPointer<frmWizard> w = startOnOneColumn(QStringLiteral("Firearm.Model As Model"), dir);
    QVERIFY(w);
    // The report belongs to the holder's context and not to the window, so this reference can
    // still be read after the wizard is destroyed.
    ReportDescription& r = m_wizard.context.report;
    // Known values that differ from what the handler types into the dialogs, so an unconfirmed
    // entry that got through would show up in the comparisons at the end.
    r.strReportWhere = QStringLiteral("Where Firearm.Model = 'kept'");
    r.strReportOrderBy = QStringLiteral(" Order By Firearm.Model");
    r.objReportFormat.FontType = QStringLiteral("Courier");
    r.objReportFormat.fontSize = QStringLiteral("9");
    buildReportSQL(r);
    const QString sql = r.objReportFormat.reportSQL;
    // startOnOneColumn() does not walk through step 3, so the order list gets its entry by hand,
    // with the same text that the handler looks for in the criteria's field box.
    w->listColumnOrder->addItem(QStringLiteral(" Model"));
    const arqtest::RealDialogs dialogs;
    bool fontOpened = false;
    arqtest::CloseWhileModal closer(w, [&](QWidget* modal) {
        if (auto* criteria = qobject_cast<frmXTReportCriteria*>(modal)) {
            // Fills the first filter line completely, with a field and a value. Had it been
            // applied, the filter would no longer be the one on 'kept'.
            criteria->cmbFilterField[0]->setCurrentIndex(criteria->cmbFilterField[0]->findText(QStringLiteral(" Model")));
            criteria->txtFltrBy[0]->setText(QStringLiteral("typed"));
            return true;
        }
        if (auto* format = qobject_cast<frmFormat*>(modal)) {
            // For the "format" row the format window is the dialog to close on. For "font" it is
            // only the way to the next one, so the handler asks for the font dialog once and waits
            // on.
            if (command != QLatin1String("font"))
                return true;
            if (!fontOpened)
                QTimer::singleShot(0, format, [format] { format->chooseFont(format->txtBodyFont); });
            fontOpened = true;
            return false;
        }
        if (auto* font = qobject_cast<frmFontDialog*>(modal)) {
            // The size is typed but not confirmed; the report has to keep its 9.
            font->Text1->setText(QStringLiteral("40"));
            return true;
        }
        return false;
    });
    if (command == QLatin1String("criteria"))
        w->setCriteria();
    else
        w->webPage();
    QVERIFY(closer.dialogWentWithWindow());
    QCOMPARE(fontOpened, command == QLatin1String("font"));
    QVERIFY(!w);
    QVERIFY(!m_wizard.window);
    QCOMPARE(r.strReportWhere, QStringLiteral("Where Firearm.Model = 'kept'"));
    QCOMPARE(r.strReportOrderBy, QStringLiteral(" Order By Firearm.Model"));
    QCOMPARE(r.objReportFormat.reportSQL, sql);
    QCOMPARE(r.objReportFormat.FontType, QStringLiteral("Courier"));
    QCOMPARE(r.objReportFormat.fontSize, QStringLiteral("9"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

// Supplies a main() with an application object, which widgets need. The moc file is included after
// it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWizardWindow)
#include "tst_wizard_window.moc"

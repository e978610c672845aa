// The report recordset builder with its criteria dialog: what the user is
// told, what stays open, what is remembered between calls.
#include "app/run_session.h"
#include "schema/firearm_extra_fields.h"
#include "custom_fields/rules/statistics_headings.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/widgets/interruptible_query.h"
#include "reports/frmReportCriteria.h"
#include "reports/report_recordset.h"
#include "support/active_opener.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"
#include "support/own_writes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace arq::reports;

namespace {

// Picks an entry by its exact text. A missing text is recorded as a failure, but QVERIFY2 returns
// from this helper alone, so the caller goes on with its next step and the control keeps its
// earlier choice.
void choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
}

// A dialog answer that fills filter rows "field|op|value|joiner" and sort rows "field order", then presses OK.
std::function<int(QDialog*)> answer(const QStringList& filters, const QStringList& sorts = {}, bool ok = true)
{
    // The lists are captured by value because the function runs later, when the queued dialog
    // opens, and by then the arguments of answer() are gone.
    return [=](QDialog* d) {
        auto* f = qobject_cast<frmReportCriteria*>(d);
        if (!f)
            return 0;
        // The parts go in by the order in which the dialog opens its controls. Missing parts read
        // as empty: "CandR|=|1" has no fourth part, so the joiner is left alone, and
        // "Manufacturer||Colt" leaves the operator unchosen while the value is still typed.
        for (int i = 0; i < filters.size(); ++i) {
            const QStringList p = filters.at(i).split(u'|');
            choose(f->cmbFilterField[i], p.value(0));
            if (!p.value(1).isEmpty())
                choose(f->cmbCompOp[i], p.value(1));
            f->txtFltrBy[i]->setText(p.value(2));
            if (!p.value(3).isEmpty())
                choose(f->cmbAndOr[i], p.value(3));
        }
        // The split is at a space, so a sort row can't name a field that has a space in it; filter
        // rows can, as in "Caliber Notes|=|x".
        for (int i = 0; i < sorts.size(); ++i) {
            const QStringList p = sorts.at(i).split(u' ');
            choose(f->cmbSortField[i], p.value(0));
            choose(f->cmbSortOrder[i], p.value(1));
        }
        (ok ? f->OKButton : f->CancelButton)->click();
        // These are the values of QDialog::Accepted and QDialog::Rejected, so the result agrees
        // with the button that was clicked.
        return ok ? 1 : 0;
    };
}

} // namespace

// Most of the tests follow one path: queue a scripted dialog answer, call openReportRecordset with
// a caller name and m_env, then compare the result, the recordset and the list of prompts. The
// prompts are compared as a whole list where an extra message would be as wrong as a missing one.
class TestReportRecordset : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and again for each data row, so
    // every row starts from a newly built collection.
    void init();
    void cleanup();

    void dialogStartsWithOnlyFirstRowsOpen();
    void dialogOpensRowsStepByStep();
    void dialogCloseBoxIsCancel();

    void okWithoutRowsOpensBaseAndClearsOrderBy();
    void criteriaNarrowAndOrder();
    void cancelKeepsOrderByAndOpensBase();
    void invalidCriteriaTellOnlyThePartsMessage_data();
    void invalidCriteriaTellOnlyThePartsMessage();
    void dialogIsFreshAtEveryUse();
    void singleItemShowsNoDialog();
    void customReportOffersHeadings();
    void unreadableRowsSaySo();
    void heldRowsSayWhy_data();
    void heldRowsSayWhy();
    void criteriaOpenedUnderAHoldTellsOnceAndReadsAfter();
    void endlessQueryIsCancelled_data();
    void endlessQueryIsCancelled();

private:
    // Owns the collection and its connections. m_env holds a plain pointer to the session got from
    // it, so m_env has to be emptied before this is reset.
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    arq::ReportEnvironment m_env;   // what the caller hands the builder
    arq::CustomHeadingsKeeper m_headings{arq::runSession()};   // the caller's custom headings
};

// The order matters: the fixture must exist and have its connections open before the session is
// set up and handed to m_env.
void TestReportRecordset::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    // endlessQueryIsCancelled reads this text back and puts an endless column in front of it, so
    // the normal text has to be in place before each test.
    m_fx->session().setFirearmExtraFields(arq::firearmExtraFields());
    // Clears what single tests set, such as currentItemKey, itemHeadings, statisticsSQL or
    // dialogParent, so that none of it reaches the next test.
    m_env = {};
    m_env.session = &m_fx->session();
    m_env.customHeadings = &m_headings;
    m_headings.release();
}

// Takes things down in the reverse of their dependence: first the pointers in m_env, then the
// headings, then the connections, and the fixture last.
void TestReportRecordset::cleanup()
{
    m_env = {};
    m_headings.release();
    m_fx->closeConnections();
    m_fx.reset();
}

void TestReportRecordset::dialogStartsWithOnlyFirstRowsOpen()
{
    frmReportCriteria d;
    d.setFieldNames({"Manufacturer", "Model"});
    QCOMPARE(d.windowTitle(), QStringLiteral(" Arquebel - Criteria"));
    // The flag starts as cancelled, so a dialog that goes away without OK counts as a cancel.
    QVERIFY(d.blnCancel);
    QVERIFY(d.cmbSortField[0]->isEnabled());
    QVERIFY(d.cmbFilterField[0]->isEnabled());
    // The text is empty although the list holds just the two given names: no entry is selected,
    // and no blank entry was added to the list.
    QCOMPARE(d.cmbFilterField[0]->currentText(), QString());
    QCOMPARE(d.cmbFilterField[0]->count(), 2);
    // The background of an open control, taken as the reference: a closed value box must look
    // different as well as refuse input.
    const QColor base = d.cmbFilterField[0]->palette().color(QPalette::Base);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!d.cmbSortOrder[i]->isEnabled());
        QVERIFY(!d.cmbCompOp[i]->isEnabled());
        QVERIFY(!d.txtFltrBy[i]->isEnabled());
        QVERIFY(d.txtFltrBy[i]->palette().color(QPalette::Base) != base);
        if (i > 0) {
            QVERIFY(!d.cmbSortField[i]->isEnabled());
            QVERIFY(!d.cmbFilterField[i]->isEnabled());
        }
        // A joiner stands between one row and the next, so four filter rows have three joiners and
        // index 3 is left out.
        if (i < 3)
            QVERIFY(!d.cmbAndOr[i]->isEnabled());
    }
    QCOMPARE(d.cmbCompOp[0]->count(), 5);
    QCOMPARE(d.cmbCompOp[0]->itemText(4), QStringLiteral("Like"));
    QVERIFY(d.OKButton->isDefault());
}

void TestReportRecordset::dialogOpensRowsStepByStep()
{
    frmReportCriteria d;
    d.setFieldNames({"Manufacturer", "Model"});
    // Sort: choosing a field opens its order with ASC chosen and the next row's field.
    choose(d.cmbSortField[0], "Model");
    QVERIFY(d.cmbSortOrder[0]->isEnabled());
    QCOMPARE(d.cmbSortOrder[0]->currentText(), QStringLiteral("ASC"));
    QVERIFY(d.cmbSortField[1]->isEnabled());
    // Choosing a field opens one further row, not all the rest.
    QVERIFY(!d.cmbSortField[2]->isEnabled());
    // The same two names are used again in rows 2 and 3: a field already chosen in one sort row
    // can still be chosen in another.
    choose(d.cmbSortField[1], "Manufacturer");
    choose(d.cmbSortField[2], "Manufacturer");
    // The last row has no row after it to open, so this choice must open its own order and reach
    // no further.
    choose(d.cmbSortField[3], "Model");
    QVERIFY(d.cmbSortOrder[3]->isEnabled());

    // Filter: field, then operator, then value, then joining word, then the next row.
    choose(d.cmbFilterField[0], "Manufacturer");
    QVERIFY(d.cmbCompOp[0]->isEnabled());
    QVERIFY(!d.txtFltrBy[0]->isEnabled());
    choose(d.cmbCompOp[0], "=");
    QVERIFY(d.txtFltrBy[0]->isEnabled());
    QVERIFY(!d.cmbAndOr[0]->isEnabled());
    // Setting the text from code sends the same change signal as typing, and that is what opens
    // the joiner.
    d.txtFltrBy[0]->setText("Colt");
    QVERIFY(d.cmbAndOr[0]->isEnabled());
    QCOMPARE(d.cmbAndOr[0]->palette().color(QPalette::Base), d.cmbFilterField[0]->palette().color(QPalette::Base));
    d.txtFltrBy[0]->clear();   // nothing closes again
    QVERIFY(d.cmbAndOr[0]->isEnabled());
    choose(d.cmbAndOr[0], "Or");
    QVERIFY(d.cmbFilterField[1]->isEnabled());
    QVERIFY(!d.cmbCompOp[1]->isEnabled());
    // Row 3's value opens nothing.
    d.txtFltrBy[3]->setEnabled(true);
    // Row 3 was opened by hand, as the steps above reach only filter row 1. It has no joiner after
    // it, so its value must not make the dialog reach for a fourth one.
    d.txtFltrBy[3]->setText("x");
    // rows() gives back what the controls hold, by row number: the joiner belongs to the row
    // before it, here row 0.
    QCOMPARE(d.rows().filters.at(0).joiner, QStringLiteral("Or"));
    QCOMPARE(d.rows().sorts.at(3).field, QStringLiteral("Model"));
}

// The flag is already true before the window is shown, so these checks prove that neither closing
// nor Escape turns it to false.
void TestReportRecordset::dialogCloseBoxIsCancel()
{
    frmReportCriteria d;
    d.show();
    d.close();
    QVERIFY(d.blnCancel);
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.blnCancel);
}

void TestReportRecordset::okWithoutRowsOpensBaseAndClearsOrderBy()
{
    arq::ScriptedPrompts p;
    p.queueDialog(answer({}));
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerDescription, m_env);
    QVERIFY(r.opened);
    QVERIFY(!r.canceled);
    QVERIFY(rs.isOpen());
    // Five is the unfiltered row count of the fixture's collection for this report; other tests
    // use the same number to show that no criteria were applied.
    QCOMPARE(rs.recordCount(), 5);
    QCOMPARE(r.orderBy, QString());
    // A dialog is recorded with an empty text, so one empty string means that a dialog came and no
    // message followed it.
    QCOMPARE(p.texts(), QStringList({QString()}));   // only the dialog
    QCOMPARE(p.shown().first().kind, QStringLiteral("dialog"));
}

void TestReportRecordset::criteriaNarrowAndOrder()
{
    arq::ScriptedPrompts p;
    p.queueDialog(answer({"CandR|=|1"}, {"Manufacturer DESC"}));
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerDescription, m_env);
    QVERIFY(r.opened);
    QVERIFY(r.finalQueryBuilt);
    // The filter takes the five rows down to two, and the descending order puts Winchester first.
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.text("Manufacturer"), QStringLiteral("Winchester"));
    QCOMPARE(r.orderBy, QStringLiteral(" Order By \"Manufacturer\" DESC"));
    // The value travels as a bound parameter, so the SQL holds a question mark in place of 1,
    // while the column name is quoted in the text.
    QVERIFY(r.query.sql.endsWith(QStringLiteral(" Where \"CandR\" = ? Order By \"Manufacturer\" DESC")));
}

void TestReportRecordset::cancelKeepsOrderByAndOpensBase()
{
    arq::ScriptedPrompts p;
    // The filter is filled in before Cancel is pressed, so the count of 5 below shows that the
    // typed criteria were dropped and not merely absent.
    p.queueDialog(answer({"CandR|=|1"}, {}, false));
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerCandRCriteria, m_env);
    QVERIFY(r.opened);
    // Cancelled and opened are both true: cancelling the criteria still gives the report its base
    // rows.
    QVERIFY(r.canceled);
    QCOMPARE(rs.recordCount(), 5);
    QCOMPARE(r.orderBy, QString());
}

void TestReportRecordset::invalidCriteriaTellOnlyThePartsMessage_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("not a number") << kCallerDescription << QStringList{"BarCodeValue|=|seventeen"};
    QTest::newRow("not a date") << kCallerDescription << QStringList{"RecDate|>|soon"};
    // With the middle part empty the row has a field and a value but no operator.
    QTest::newRow("no operator") << kCallerDescription << QStringList{"Manufacturer||Colt"};
    // The joiner promises a second condition, but row 1 stays empty.
    QTest::newRow("trailing Or") << kCallerCandRCriteria << QStringList{"Manufacturer|=|Colt|Or"};
    // A custom heading named like a built-in column, in a SELECT that does
    // not join the custom statistics table: the database refuses it.
    QTest::newRow("rejected by the database") << kCallerDescription << QStringList{"Model|=|870"};
}

void TestReportRecordset::invalidCriteriaTellOnlyThePartsMessage()
{
    QFETCH(QString, caller);
    QFETCH(QStringList, filters);
    // Set for every data row, though it is the last one that depends on it: "Model" is then
    // offered as a heading and chosen as a filter.
    m_env.itemHeadings = QStringList{"Model"};
    arq::ScriptedPrompts p;
    p.queueDialog(answer(filters, {"Manufacturer ASC"}));
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, caller, m_env);
    QVERIFY(!r.opened);
    QVERIFY(!rs.isOpen());
    // Two prompts in this order: the dialog with its empty text, then the fixed message and
    // nothing of the cause.
    QCOMPARE(p.texts(), QStringList({QString(), kInvalidCriteria}));
    // The row that gets as far as the database is left out of this check; the others are refused
    // with no order text handed back.
    if (QTest::currentDataTag() != QByteArray("rejected by the database"))
        QCOMPARE(r.orderBy, QString());
}

// Two answers are queued and each call uses one. The first call ends in a refusal, so the second
// also shows that a failed use leaves nothing behind in the dialog.
void TestReportRecordset::dialogIsFreshAtEveryUse()
{
    arq::ScriptedPrompts p;
    p.queueDialog(answer({"BarCodeValue|=|x"}));   // refused: the first call fails
    QStringList secondNames;
    bool secondRowClosed = false;
    p.queueDialog([&](QDialog* d) {
        auto* f = qobject_cast<frmReportCriteria*>(d);
        for (int i = 0; i < f->cmbFilterField[0]->count(); ++i)
            secondNames << f->cmbFilterField[0]->itemText(i);
        // Despite the name, this looks at row 0 of the second dialog: no field is chosen and its
        // operator is closed, as in a new dialog.
        secondRowClosed = !f->cmbCompOp[0]->isEnabled() && f->cmbFilterField[0]->currentText().isEmpty();
        f->OKButton->click();
        return 1;
    });
    arq::db::Recordset rs;
    QVERIFY(!arq::openReportRecordset(rs, kCallerDescription, m_env).opened);
    QVERIFY(arq::openReportRecordset(rs, kCallerDescription, m_env).opened);
    QVERIFY(secondRowClosed);
    // A count of one shows that the names were not added a second time on top of those from the
    // first call.
    QCOMPARE(secondNames.count(QStringLiteral("Manufacturer")), 1);
    QCOMPARE(secondNames.first(), QStringLiteral("BarCodeValue"));
    QVERIFY(!secondNames.contains(QStringLiteral("netValue")));
}

void TestReportRecordset::singleItemShowsNoDialog()
{
    const qint64 colt = m_fx->data.colt;
    m_env.currentItemKey = colt;
    // No answer is queued, since this caller must go straight to the rows of the item in
    // currentItemKey.
    arq::ScriptedPrompts p;
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerDescriptionSingle, m_env);
    QVERIFY(r.opened);
    QCOMPARE(rs.recordCount(), 2);   // one row per picture
    QVERIFY(p.shown().isEmpty());
}

void TestReportRecordset::customReportOffersHeadings()
{
    // The headings are the item custom headings; a renamed heading is offered by its new name.
    QString refusal;
    // The rename is made on the same keeper that m_env points to, so the builder sees it. The
    // refusal text becomes the failure message if the name is not accepted.
    QVERIFY2(m_headings.headings().setColumnHeading(3, QStringLiteral("Caliber Notes"), &refusal), qPrintable(refusal));
    QStringList names;
    arq::ScriptedPrompts p;
    p.queueDialog([&](QDialog* d) {
        auto* f = qobject_cast<frmReportCriteria*>(d);
        // Looks at the third sort row, which is still closed at this point: the names are filled
        // into rows that are not yet open too.
        for (int i = 0; i < f->cmbSortField[2]->count(); ++i)
            names << f->cmbSortField[2]->itemText(i);
        return answer({"Caliber Notes|=|x"})(d);
    });
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerDescriptionCustom, m_env);
    QVERIFY(r.opened);
    // No row matches "x". An empty result still counts as opened and is not reported as an error.
    QCOMPARE(rs.recordCount(), 0);
    QVERIFY(names.contains(QStringLiteral("Caliber Notes")));
    QVERIFY(names.contains(QStringLiteral("Column1 Heading")));
    QVERIFY(!names.contains(QStringLiteral("Cust3")));
    QVERIFY(!names.contains(QStringLiteral("netValue")));
    QVERIFY(!names.contains(QStringLiteral("realizedValue")));
}

void TestReportRecordset::unreadableRowsSaySo()
{
    // A heading that names no column of the custom statistics table: the
    // report's own rows cannot be read, and no dialog is shown.
    m_env.itemHeadings = QStringList{"No Such Heading"};
    arq::ScriptedPrompts p;
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerDescriptionCustom, m_env);
    QVERIFY(!r.opened);
    QVERIFY(!rs.isOpen());
    // One prompt in all, and it carries the message text, so no dialog can have come before it.
    QCOMPARE(p.shown().size(), 1);
    QVERIFY(p.texts().first().startsWith(QStringLiteral("The rows of this report cannot be read.")));
    // The database's own wording of the error is kept out of what the user reads.
    QVERIFY(!p.texts().first().contains(QStringLiteral("no such column")));
}

void TestReportRecordset::heldRowsSayWhy_data()
{
    QTest::addColumn<bool>("afterCriteria");   // the hold begins as the criteria's OK is pressed
    QTest::newRow("the report's own rows (a single item's)") << false;
    QTest::newRow("the rows the criteria choose") << true;
}

// Another program holds the collection (BEGIN EXCLUSIVE) as the report's
// rows are read: the message says so on screen, in the program's words,
// not as criteria refused nor only in the update log. (Rows held before a
// criteria dialog: criteriaOpenedUnderAHoldTellsOnceAndReadsAfter.)
void TestReportRecordset::heldRowsSayWhy()
{
    QFETCH(bool, afterCriteria);
    arq::ScriptedPrompts p;
    arq::ScriptedProgress progress;   // the wait runs past half a second
    // Held by pointer because one data row starts the hold from inside the dialog's answer, long
    // after this line.
    std::unique_ptr<arqtest::OutsideHold> hold;
    bool holding = false;
    // The outcome is stored and checked after the call, because a QVERIFY inside the dialog's
    // answer could not end the test function.
    const auto holdNow = [&] {
        hold = std::make_unique<arqtest::OutsideHold>(m_fx->collectionPath(), QStringLiteral("writer"), 30);
        holding = hold->holding();
        return holding;
    };
    // With a dialog, the fields have been read by the time the hold starts, so it meets just the
    // reading of the chosen rows. Without one, the hold is there before the first read.
    if (afterCriteria) {
        p.queueDialog([&](QDialog* d) {
            holdNow();
            return answer({"Manufacturer|=|Colt"})(d);
        });
    } else {
        QVERIFY(holdNow());
    }
    if (!afterCriteria)
        m_env.currentItemKey = m_fx->data.colt;
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, afterCriteria ? kCallerDescription : kCallerDescriptionSingle, m_env);
    QVERIFY(holding);
    QVERIFY(hold->end());
    QVERIFY(!r.opened);
    QVERIFY(!rs.isOpen());
    QStringList messages;
    // One of the two cases also records a dialog, so keeping the messages alone lets both be
    // compared with the same text.
    for (const arq::PromptRecord& shown : p.shown())
        if (shown.kind == QLatin1String("message"))
            messages << shown.text;
    QVERIFY2(messages
                 == QStringList{QStringLiteral("The rows of this report cannot be read.\nThe collection is in use by "
                                               "another program.  Try again when that program has finished with it.")},
             qPrintable(messages.join(u'|')));
}

// The criteria dialog opened, from another window, while another program
// holds the collection (BEGIN EXCLUSIVE, where reads wait too): the fields to
// offer could not be read, told once on the dialog itself, which is on top
// after OK; it says so across its top and offers no field to choose. Once
// that program has finished it reads them by itself, writing nothing, and
// the criteria chosen then select the rows.
void TestReportRecordset::criteriaOpenedUnderAHoldTellsOnceAndReadsAfter()
{
    arq::db::Connection& conn = *m_env.session->connection();
    // A snapshot of this connection's own writes, compared again at the end to prove that waiting
    // and reading again changed nothing.
    const QString writes = arqtest::ownWrites(conn);
    arqtest::ActiveOpener opener;
    QVERIFY(opener.active());
    m_env.dialogParent = &opener;

    arq::ScriptedPrompts p;
    arq::ScriptedProgress progress;   // the wait runs past half a second
    auto hold = std::make_unique<arqtest::OutsideHold>(m_fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(hold->holding());
    // What the dialog shows under the hold and after it.
    QStringList toldThen;
    QObject* toldOn = nullptr;
    // Each flag starts with the value that fails its check below, so the test can't pass if the
    // dialog's answer was not run.
    bool onTop = false, offeredThen = true, lineThen = false, ended = false, readAfter = false, lineAfter = true;
    QString line;
    // Kept to compare addresses after the call and to show that the dialog came; it is not
    // followed once the dialog has been answered.
    const frmReportCriteria* dialog = nullptr;
    p.queueDialog([&](QDialog* d) {
        auto* f = qobject_cast<frmReportCriteria*>(d);
        if (!f)
            return 0;
        dialog = f;
        f->show();
        QCoreApplication::processEvents();
        for (const arq::PromptRecord& shown : p.shown())
            if (shown.kind == QLatin1String("message"))
                toldThen << shown.text;
        // Entry 1 is the second prompt, after the dialog itself. If no message came, value() gives
        // an empty entry and the comparison below fails.
        toldOn = arq::shownOn(p).value(1).data();
        // The window system activates a window some time after it is shown, so this waits up to
        // two seconds.
        onTop = QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }, 2000);
        const QLabel* notRead = f->findChild<QLabel*>(QStringLiteral("lblNotRead"));
        lineThen = notRead && notRead->isVisibleTo(f);
        line = notRead ? notRead->text() : QString();
        offeredThen = f->cmbFilterField[0]->isEnabled() || f->cmbSortField[0]->isEnabled()
            || f->cmbFilterField[0]->count() > 0;
        // The hold ends while the dialog is still open, and nothing is pressed afterwards: the
        // fields must arrive by the dialog's own doing.
        ended = hold->end();
        // The wait keeps events running, which the dialog needs in order to read again. The
        // criteria are filled in after it, since choose() can't find "Manufacturer" in an empty
        // list.
        readAfter = QTest::qWaitFor(
            [f] { return f->cmbFilterField[0]->isEnabled() && f->cmbFilterField[0]->count() > 0; }, 5000);
        lineAfter = notRead && notRead->isVisibleTo(f);
        return answer({"Manufacturer|=|Colt"})(d);
    });
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, kCallerDescription, m_env);
    QVERIFY(dialog);
    QCOMPARE(toldThen, QStringList{QStringLiteral("The rows of this report cannot be read.\nThe collection is in use "
                                                  "by another program.  Try again when that program has finished "
                                                  "with it.")});
    QCOMPARE(toldOn, static_cast<const QObject*>(dialog));
    QVERIFY(onTop);
    QVERIFY(lineThen);
    QCOMPARE(line, QStringLiteral("The fields of this report could not be read. They cannot be chosen until they are "
                                  "read; the window reads them again by itself."));
    QVERIFY(!offeredThen);
    QVERIFY(ended);
    QVERIFY(readAfter);
    QVERIFY(!lineAfter);
    QVERIFY(r.opened);
    QVERIFY(rs.isOpen());
    QVERIFY(rs.recordCount() > 0);
    QCOMPARE(p.texts().size(), 2);   // the dialog and the one notice
    QCOMPARE(arqtest::ownWrites(conn), writes);
}

void TestReportRecordset::endlessQueryIsCancelled_data()
{
    // The two callers take their SQL from different places, the session's extra fields and
    // statisticsSQL, so the endless column is put in by a different way for each.
    QTest::addColumn<QString>("caller");
    QTest::newRow("description report") << kCallerDescription;
    QTest::newRow("statistics criteria") << kCallerStatistics;
}

void TestReportRecordset::endlessQueryIsCancelled()
{
    QFETCH(QString, caller);
    // The recursion has no stopping condition: it yields 1, 2, 3 and so on, and max(x) has to see
    // them all, so not even the first row is finished.
    const QString endless = QStringLiteral("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT max(x) FROM c)");
    const QString extra = m_fx->session().firearmExtraFields();
    if (caller == kCallerDescription)
        m_fx->session().setFirearmExtraFields(endless + QStringLiteral(" AS Endless, ") + extra);
    else
        m_env.statisticsSQL = QStringLiteral("SELECT customStatsTable.*, ") + endless
                              + QStringLiteral(" AS Endless FROM customStatsTable");
    arq::ScriptedPrompts p;
    arq::ScriptedProgress progress;
    // Queued before the call, because the call blocks until the query is given up.
    progress.queueCancel();   // Cancel in the progress window
    arq::db::Recordset rs;
    const auto r = arq::openReportRecordset(rs, caller, m_env);
    QVERIFY(r.interrupted);
    QVERIFY(!r.opened);
    QVERIFY(!rs.isOpen());
    QCOMPARE(progress.shown(), QStringList{arq::kQueryRunning});
    // The cancel message is the sole prompt: the query is stopped while the base rows are read,
    // before a criteria dialog comes up.
    QCOMPARE(p.texts(), QStringList{"The query was cancelled."});

    // The next report runs as usual, without the window.
    m_fx->session().setFirearmExtraFields(extra);
    if (caller != kCallerDescription)
        m_env.statisticsSQL = QStringLiteral("SELECT customStatsTable.* FROM customStatsTable");
    // Forgets the prompts of the cancelled call so that the counts below belong to the second one.
    // The progress record is kept on purpose, for the last check.
    p.clear();
    p.queueDialog(answer({}, {}, false));
    const auto again = arq::openReportRecordset(rs, caller, m_env);
    QVERIFY(again.opened);
    // The statistics count is asked of the table itself, so the expected number does not depend on
    // what the fixture puts there.
    const qint64 rows = caller == kCallerDescription
                            ? 5
                            : m_fx->databases()
                                  .adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM customStatsTable")).value()
                                  .toLongLong();
    QCOMPARE(rs.recordCount(), rows);
    QCOMPARE(p.shown().size(), 1);
    QCOMPARE(p.shown().at(0).kind, QStringLiteral("dialog"));
    // Still one, from the cancelled call: the second query ended without bringing up the progress
    // window.
    QCOMPARE(progress.shown().size(), 1);
}

// Makes a main() with a QApplication, which the dialogs need. The moc output is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestReportRecordset)
#include "tst_report_recordset.moc"

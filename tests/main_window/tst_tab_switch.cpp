// The tab control's Click on the real main window: the controls shown per
// tab, the item and party buttons by access level and by the presence of
// records, the reloads when a tab is left, and the Statistics stage.
#include "app/run_session.h"
#include "support/party_controls.h"
#include "lookups/lookup_lists.h"
#include "editing_harness.h"
#include "main_window/tab_switch.h"
#include "lookups/list_edits.h"
#include "lookups/list_edits_page.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"
#include "support/shell_controls.h"
#include "support/description_controls.h"

#include <QLabel>
#include <QPushButton>

using editingtest::EditingHarness;

namespace {

// Counts the refills of a combo's list.
struct RefillCounter {
    int refills = 0;
    QMetaObject::Connection connection;
    explicit RefillCounter(QComboBox* c)
    {
        // No context object is passed, so the lambda's captured this is valid only while the
        // counter lives, and the counter must not be copied. The model is taken once: a combo
        // given another model later would no longer be counted.
        connection = QObject::connect(c->model(), &QAbstractItemModel::modelReset, [this] { ++refills; });
    }
    // Without this the connection would outlive the counter and the next reset would write to a
    // dead object. The tests declare their counters after the harness, so the counters go first.
    ~RefillCounter() { QObject::disconnect(connection); }
};

// Setting the index that is already current is no tab change for Qt, so a test that needs a real
// switch must come from another tab. The events are run so that posted work is done before the
// checks.
void showTab(frmCollection* w, int tab)
{
    w->SSTab1->setCurrentIndex(tab);
    QApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots in the order declared; one named with _data fills the table for
// the slot of the same name, which then runs once per row. Each test opens its own EditingHarness,
// so no test relies on what another left behind.
class TestTabSwitch : public QObject {
    Q_OBJECT
private slots:
    void partyButtons_data();
    void partyButtons();
    void itemButtons_data();
    void itemButtons();
    void readOnlySelectorStaysOffOnPartyTabs();
    void toolsOfEachTab_data();
    void toolsOfEachTab();
    void listEditsReloads();
    void listEditsSaveRefillsDescriptionWhenShown();
    void personChangeReloadsTheOtherTab_data();
    void personChangeReloadsTheOtherTab();
    void statisticsSource();
    void statisticsRepairNeverReentersItself();
};

void TestTabSwitch::partyButtons_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("hasRecord");   // the Colt has a receipt and no disposition
    // Three levels by two tabs give six rows. The tabs are cast to int because a value must have
    // exactly the type its column was declared with.
    for (const char* level : {"1", "2", "3"}) {
        QTest::newRow(qPrintable(QStringLiteral("receipt, level %1").arg(QLatin1String(level))))
            << QString::fromLatin1(level) << int(arq::TabReceipt) << true;
        QTest::newRow(qPrintable(QStringLiteral("no disposition, level %1").arg(QLatin1String(level))))
            << QString::fromLatin1(level) << int(arq::TabDisposition) << false;
    }
}

void TestTabSwitch::partyButtons()
{
    QFETCH(QString, level);
    QFETCH(int, tab);
    QFETCH(bool, hasRecord);
    EditingHarness h;
    QVERIFY(h.openShown(level));
    QVERIFY(h.selectItem(h.fx->data.colt));
    // The item is selected before the tab is entered, so it is the switch, not a later item load,
    // that must leave the buttons right.
    showTab(h.w(), tab);

    frmCollection* w = h.w();
    // The two party pages have the same controls under different names; from here on the checks
    // are the same for both.
    const bool receipt = tab == arq::TabReceipt;
    QPushButton* add = receipt ? arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdNewRec") : arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdNewDisp");
    QPushButton* remove = receipt ? arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdRemoveRec") : arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdRemoveDisp");
    QPushButton* custom = receipt ? arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdCustomReceipt") : arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdCustomDisposition");
    QLineEdit* price = receipt ? arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice") : arqtest::partyControl<QLineEdit>(w->tabDisposition, "txtSalesPrice");
    QComboBox* name = receipt ? arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecName") : arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispName");
    const bool mayEdit = level != QLatin1String("1");

    // The custom button stays shown at every level. Its enabled state is checked below only for
    // the levels that may edit.
    QVERIFY(!custom->isHidden());
    if (mayEdit) {
        // Adding and removing exclude each other. At level 2 the Colt's receipt gives add off,
        // remove, custom and name on, and a price; its missing disposition gives add on, the
        // others off and an empty price.
        QCOMPARE(add->isEnabled(), !hasRecord);
        QCOMPARE(remove->isEnabled(), hasRecord);
        QCOMPARE(custom->isEnabled(), hasRecord);
        QCOMPARE(name->isEnabled(), hasRecord);
        QCOMPARE(price->text().isEmpty(), !hasRecord);
        QVERIFY(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->isEnabled());
        QVERIFY(arqtest::shellControl<QPushButton>(w, "cmdNew")->isEnabled() && !arqtest::shellControl<QPushButton>(w, "cmdNew")->isHidden());
        // Compared both ways: the add button takes the focus when there is no record and must not
        // have it when there is one. focusWidget() is null while no window of the application is
        // active, so the rows without a record need the main window active.
        QCOMPARE(QApplication::focusWidget() == add, !hasRecord);
    } else {
        QVERIFY(!add->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(!name->isEnabled());
        QVERIFY(arqtest::shellControl<QPushButton>(w, "cmdNew")->isHidden());
    }
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestTabSwitch::itemButtons_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("selector");
    QTest::addColumn<bool>("buttons");
    for (const char* level : {"2", "3"}) {
        for (int tab = 0; tab < 6; ++tab) {
            // The comparison relies on tab order: the pages that work on one item come before List
            // Edits, and Statistics comes after it. Levels 2 and 3 get selector and buttons
            // together, so one flag fills both columns.
            const bool on = tab < arq::TabListEdits;
            QTest::newRow(qPrintable(QStringLiteral("level %1, tab %2").arg(QLatin1String(level)).arg(tab)))
                << QString::fromLatin1(level) << tab << on << on;
        }
    }
    // Level 1 keeps the selector on tabs 0 and 1 but never gets the buttons. Tabs 2 and 3 are left
    // out because the selector is off there for this level, which
    // readOnlySelectorStaysOffOnPartyTabs covers.
    for (int tab : {0, 1, 4, 5})
        QTest::newRow(qPrintable(QStringLiteral("read only, tab %1").arg(tab)))
            << "1" << tab << (tab < arq::TabListEdits) << false;
}

void TestTabSwitch::itemButtons()
{
    QFETCH(QString, level);
    QFETCH(int, tab);
    QFETCH(bool, selector);
    QFETCH(bool, buttons);
    EditingHarness h;
    QVERIFY(h.openShown(level));
    showTab(h.w(), tab);
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->isEnabled(), selector);
    for (QPushButton* b : {arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), arqtest::shellControl<QPushButton>(h.w(), "cmdDuplicate"), arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord")}) {
        QCOMPARE(b->isEnabled(), buttons);
        // Where the buttons do not apply they are both disabled and hidden; either one alone fails
        // the row.
        QCOMPARE(b->isHidden(), !buttons);
    }
}

void TestTabSwitch::readOnlySelectorStaysOffOnPartyTabs()
{
    EditingHarness h;
    QVERIFY(h.openShown(QStringLiteral("1")));
    // Both starting tabs have already turned the selector off, so a party tab that switched it on
    // for a read-only user would show here. Description then turns it on again, which proves the
    // off state does not stick and gives the second pass a fresh start.
    for (int from : {int(arq::TabStatistics), int(arq::TabListEdits)}) {
        showTab(h.w(), from);
        QVERIFY(!arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->isEnabled());
        showTab(h.w(), arq::TabReceipt);
        QVERIFY(!arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->isEnabled());
        showTab(h.w(), arq::TabDisposition);
        QVERIFY(!arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->isEnabled());
        showTab(h.w(), arq::TabDescription);
        QVERIFY(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->isEnabled());
    }
}

void TestTabSwitch::toolsOfEachTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    // These are object names, looked up with findChild in toolsOfEachTab. The result is used
    // without a null check, so a name here must match a control of the window exactly.
    const QStringList pictures = {"cmdLoad", "AdoPictures", "CommandDeletePicture", "lblMultiplier",
                                  "txtZoomMultiplier", "UDMultiplier", "cmdZoom", "cmdFitPicture", "cmdRestore",
                                  "DTPickerDateCaptured", "txtPictureNote", "cmdCustomPicture", "cmdPicThumbs"};
    const QStringList description = {"txtComments", "txtConditionComments", "lblComments", "lblConditionComments",
                                     "cmdCustomFirearm", "cmdLoadDataHistory", "cmdAccessories", "cmdAmmoHistory",
                                     "cmdMaintenanceHistory", "cmdGunsmithHistory", "cmdFieldItem",
                                     "cmdDataSheetItem"};
    const QStringList parties = {"cmdCustomReceipt", "cmdCustomDisposition"};
    // The plus binds tighter than the stream operator, so the joined lists arrive as one value for
    // the hidden column.
    QTest::newRow("pictures") << 0 << pictures << description + parties;
    QTest::newRow("description") << 1 << description << pictures + parties;
    QTest::newRow("receipt") << 2 << QStringList{"cmdCustomReceipt"}
                             << pictures + description + QStringList{"cmdCustomDisposition"};
    QTest::newRow("disposition") << 3 << QStringList{"cmdCustomDisposition"}
                                 << pictures + description + QStringList{"cmdCustomReceipt"};
    QTest::newRow("list edits") << 4 << QStringList() << pictures + description + parties;
    QTest::newRow("statistics") << 5 << QStringList() << pictures + description + parties;
}

void TestTabSwitch::toolsOfEachTab()
{
    QFETCH(int, tab);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    EditingHarness h;
    QVERIFY(h.openShown());
    // Going by another tab first makes the next call a real change even for the tab the window
    // opened on: row 0 goes by tab 1, the other rows by tab 0.
    showTab(h.w(), tab == 0 ? 1 : 0);
    showTab(h.w(), tab);
    // An item load on the tab sets the same controls again.
    QVERIFY(h.selectItem(h.fx->data.winchester));
    // isHidden() reports the control's own state, where isVisible() would also be false merely
    // because its page or window is not on show.
    for (const QString& name : shown)
        QVERIFY2(!h.w()->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(h.w()->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
}

void TestTabSwitch::listEditsReloads()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    arq::ListEditsPage* page = w->tabListEdits;
    QSignalSpy saved(page, &arq::ListEditsPage::listSaved);
    // Entering the page runs its selector's Click, which puts the hint back.
    page->lblHint1->setText(QString());
    showTab(w, arq::TabListEdits);
    QCOMPARE(page->lblHint1->text(), arq::insertRowHint());
    page->cmbSelectTable->setCurrentIndex(page->cmbSelectTable->findText(QStringLiteral("Zip")));
    page->selectTableClick();
    QCOMPARE(page->listCaption(), QStringLiteral("Zip"));
    // The row is written behind the page's back, so the shared recordset has to be requeried
    // before the boxes can get it from there.
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Zip (Zip) VALUES ('99999')")));
    QVERIFY(!w->lookupLists().recordset(arq::LookupList::Zip)->requery().failed());
    page->afterColUpdate();   // as when the grid accepts a cell of the list
    // The counters start after the edit, so they see only what leaving the page and the later
    // visits cause. The state box belongs to a list that was not edited and must stay at 0.
    RefillCounter recZip(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecZip")), dispZip(arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispZip")), state(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecState"));
    showTab(w, arq::TabDescription);

    // Leaving the page saved the list first; the party pages, hidden, fill
    // their boxes of it when they are next shown, each its own.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("Zip"));
    QCOMPARE(recZip.refills, 0);
    QCOMPARE(dispZip.refills, 0);
    showTab(w, arq::TabReceipt);
    QCOMPARE(recZip.refills, 1);
    QCOMPARE(dispZip.refills, 0);
    QVERIFY(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecZip")->findText(QStringLiteral("99999")) >= 0);
    showTab(w, arq::TabDisposition);
    QCOMPARE(recZip.refills, 1);
    QCOMPARE(dispZip.refills, 1);
    QCOMPARE(state.refills, 0);
    QVERIFY(arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispZip")->findText(QStringLiteral("99999")) >= 0);

    // Leaving again without further changes saves and refills nothing.
    showTab(w, arq::TabListEdits);
    // No afterColUpdate() this time, so there is nothing to save. Both party pages are visited
    // again because a refill still marked as due would only show on entry.
    showTab(w, arq::TabDescription);
    showTab(w, arq::TabReceipt);
    showTab(w, arq::TabDisposition);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(recZip.refills, 1);
    QCOMPARE(dispZip.refills, 1);
}

// A list saved on the List Edits page reaches the Description page's box
// when the Description tab is next shown, not while the page is hidden.
void TestTabSwitch::listEditsSaveRefillsDescriptionWhenShown()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    arq::ListEditsPage* page = w->tabListEdits;
    showTab(w, arq::TabListEdits);
    page->cmbSelectTable->setCurrentIndex(page->cmbSelectTable->findText(QStringLiteral("Model")));
    page->selectTableClick();
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Model (Model) VALUES ('Model 1917')")));
    QVERIFY(!w->lookupLists().recordset(arq::LookupList::Model)->requery().failed());
    page->afterColUpdate();
    auto* model = arqtest::descriptionControl<QComboBox>(w, "ComboModel");
    RefillCounter refills(model);
    // The way out leads to Receipt, not Description, because going straight to Description would
    // save and show in one step and hide which of them did the refill.
    showTab(w, arq::TabReceipt);   // saved on leaving; the Description page is hidden
    QCOMPARE(refills.refills, 0);
    QCOMPARE(model->findText(QStringLiteral("Model 1917")), -1);
    showTab(w, arq::TabDescription);
    QCOMPARE(refills.refills, 1);
    QVERIFY(model->findText(QStringLiteral("Model 1917")) >= 0);
    // Leaving and coming back shows that the pending refill was used up by the first visit.
    showTab(w, arq::TabPictures);
    showTab(w, arq::TabDescription);
    QCOMPARE(refills.refills, 1);   // filled once
}

void TestTabSwitch::personChangeReloadsTheOtherTab_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("changed");
    QTest::newRow("receipt changed") << int(arq::TabReceipt) << true;
    QTest::newRow("receipt unchanged") << int(arq::TabReceipt) << false;
    QTest::newRow("disposition changed") << int(arq::TabDisposition) << true;
    QTest::newRow("disposition unchanged") << int(arq::TabDisposition) << false;
}

void TestTabSwitch::personChangeReloadsTheOtherTab()
{
    QFETCH(int, left);
    QFETCH(bool, changed);
    EditingHarness h;
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    // The Winchester: received from the business, disposed of to John Smith Jr.
    QVERIFY(h.selectItem(h.fx->data.winchester));
    showTab(w, left);
    const bool fromReceipt = left == arq::TabReceipt;
    // The person belongs to the tab that is not being left: leaving Receipt must refresh the
    // disposition's John Smith Jr., leaving Disposition the receipt's business.
    const qint64 otherPerson = fromReceipt ? h.fx->data.johnSmith2 : h.fx->data.business;
    QLineEdit* otherStreet = fromReceipt ? arqtest::partyControl<QLineEdit>(w->tabDisposition, "txtDispStreet1") : arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtRecStreet1");
    const QString before = otherStreet->text();
    // An empty box would mean the other page was never loaded, and the unchanged rows would then
    // compare nothing with nothing.
    QVERIFY(!before.isEmpty());
    // The street changes only in the database, so the new text can reach the box only by a reload.
    // The unchanged rows must go on showing the old street.
    QVERIFY(h.conn().execute(QStringLiteral("UPDATE Person SET Street1 = '12 New Rd' WHERE seqKey = ?"),
                             {otherPerson}));
    (fromReceipt ? w->tabReceipt->personChanged : w->tabDisposition->personChanged) = changed;

    showTab(w, arq::TabDescription);
    QCOMPARE(otherStreet->text(), changed ? QStringLiteral("12 New Rd") : before);
    // Both flags must be down after the switch, or the next tab change would reload again without
    // cause.
    QVERIFY(!w->tabReceipt->personChanged);
    QVERIFY(!w->tabDisposition->personChanged);
}

void TestTabSwitch::statisticsSource()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    arq::StatisticsPage* page = w->tabStatistics;

    showTab(w, arq::TabStatistics);
    QCOMPARE(page->shownStatisticsSql(), page->defaultStatisticsSql());
    QCOMPARE(page->txtItemCount->text(), QStringLiteral("5"));
    QVERIFY(!arqtest::shellControl<QPushButton>(w, "cmdNew")->isEnabled());
    // Every item load on the tab reopens and refills.
    page->closeRecordsets();
    // With the recordsets closed and the count emptied, an open recordset and a 5 below can only
    // come from the item load.
    page->txtItemCount->clear();
    QVERIFY(h.selectItem(h.fx->data.remington));
    QVERIFY(page->statisticsRows() && page->statisticsRows()->isOpen());
    QCOMPARE(page->txtItemCount->text(), QStringLiteral("5"));
    QVERIFY(!arqtest::shellControl<QComboBox>(w, "comboItemSelect")->isEnabled());

    // The criteria stay in force for every later entry.
    page->setStatisticsSql(QStringLiteral("Select * From Firearm Where Manufacturer = 'Colt'"));
    // The new statement is applied on the next entry, so the tab is left and entered again. The
    // count then drops from 5 to 1, the one item made by Colt.
    showTab(w, arq::TabDescription);
    showTab(w, arq::TabStatistics);
    QCOMPARE(page->shownStatisticsSql(), page->statisticsSql());
    QCOMPARE(page->txtItemCount->text(), QStringLiteral("1"));
}

void TestTabSwitch::statisticsRepairNeverReentersItself()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    arq::StatisticsPage* page = w->tabStatistics;
    // The table does not exist, so the rows cannot be opened on any entry, before or after a
    // repair.
    page->setStatisticsSql(QStringLiteral("Select nothing From NoSuchTable"));
    // The statistics table out of step with the headings, as a read of it
    // shows: the rows that cannot be opened are repaired for.
    const auto outOfStep = [&] {
        // The rename works only while the table has its original column name. The second call
        // below therefore also proves that the first repair put the heading back.
        return h.conn().execute(
            QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN \"Column2 Heading\" TO \"Barrel\""));
    };
    QVERIFY(outOfStep());
    // The repair reloads the recordsets and the item, which enters the
    // Statistics tab again while the repair runs.
    struct CountingReopener : arq::RecordsetReopener {
        frmCollection* w = nullptr;
        int reopens = 0;
        bool reopenRecordsets() override
        {
            const bool opened = w->openCollectionRecordsets();
            // Counted before the item is selected, because that selection enters the Statistics
            // tab again. A repair that started inside this one would come back here and raise the
            // count above 1.
            ++reopens;
            w->setItemSelectListIndex(0);
            return opened;
        }
    } reopener;
    reopener.w = w;
    page->setRecordsetReopener(&reopener);
    const int& reopens = reopener.reopens;
    const QString detected =
        QStringLiteral("Inconsistent custom field values detected.  Please be patient as repair proceeds.");
    showTab(w, arq::TabStatistics);
    QCOMPARE(reopens, 1);
    QCOMPARE(h.prompts.texts().count(detected), 1);
    // The repair mends the table, not the statement, so there are still no rows to show.
    QVERIFY(!page->statisticsRows());
    // A later entry may repair again.
    showTab(w, arq::TabDescription);
    QVERIFY(outOfStep());
    showTab(w, arq::TabStatistics);
    QCOMPARE(reopens, 2);
    // The prompts are never cleared in this test, so 2 means one message for each entry.
    QCOMPARE(h.prompts.texts().count(detected), 2);
    // The page holds a plain pointer to a local object that is destroyed before the harness and
    // its window, so it has to be taken back here.
    page->setRecordsetReopener(nullptr);
}

// The macro supplies main() and the QApplication the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestTabSwitch)
#include "tst_tab_switch.moc"

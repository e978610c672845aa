// The main window's opening and closing on a populated collection.
#include "custom_fields/rules/aux_recordsets.h"
#include "reports/report_commands.h"
#include "support/pictures_controls.h"
#include "app/startup.h"
#include "support/party_controls.h"
#include "lookups/lookup_lists.h"
#include "core/current_item.h"
#include "editing_harness.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "main_window/tab_captions.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"
#include "support/shell_controls.h"

#include "histories/frmMaintGridArrayPrint.h"
#include "histories/rules/history_sql.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/description_controls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace mainwintest;
using Slot = std::unique_ptr<arq::db::Recordset> arq::Databases::*;

// Opens, reopens and unloads the main window on a test collection and reads back its recordsets,
// controls, settings file and log. Every test builds its own harness, so nothing carries over from
// one to the next. Changes to the collection or the startup settings are made before the window
// opens, because the opening reads them. Methods ending in _data supply the rows that the test of
// the same name fetches by column name. The SQL text test stops at the connections and opens no
// window. After an unload the tests go by the harness, the database or values saved earlier, as
// the window is gone.
class TstOpening : public QObject {
    Q_OBJECT
private slots:
    void opensEverySharedRecordset();
    void everySqlTextRuns_data();
    void everySqlTextRuns();
    void selectsLastItemViewed_data();
    void selectsLastItemViewed();
    void emptyCollection();
    void failingStepEndsOpeningAndIsLogged();
    void unloadStoresSettingsAndStartTab();
    void reopeningRestoresStoredSettings();
    void closesWithTheFocusAnywhere_data();
    void closesWithTheFocusAnywhere();
    void closingKeepsTheOrderOfListsAndPartyRows();
};

void TstOpening::opensEverySharedRecordset()
{
    Harness h;
    QVERIFY(h.open());
    // The window's custom-field recordsets.
    const arq::AuxRecordsets& aux = *h.w()->auxRecordsets();
    // The list holds addresses because a unique_ptr cannot be copied into an initializer list.
    for (const std::unique_ptr<arq::db::Recordset>* rs : {&aux.adoAuxFirearmRS, &aux.adoAuxPictureRS,
                                                          &aux.adoAuxReceiptHeadingsRS, &aux.adoAuxNRAConditionHeadingsRS}) {
        // QVERIFY leaves the test when it fails, so a missing recordset is reported here and is
        // not dereferenced on the next line.
        QVERIFY(*rs);
        QVERIFY((*rs)->isOpen());
    }
    // Every look-up list.
    QCOMPARE(arq::LookupLists::all().size(), 17);
    // On its own this loop would also pass with no lists at all; the count checked before it rules
    // that out.
    for (arq::LookupList list : arq::LookupLists::all()) {
        QVERIFY(h.w()->lookupLists().recordset(list));
        QVERIFY(h.w()->lookupLists().recordset(list)->isOpen());
    }
    QVERIFY(h.w()->currentItem().row().isOpen());
    // Replaced by new, closed recordsets.
    for (Slot s : {&arq::Databases::adoSystemRS}) {
        // Slot is a pointer to a member of Databases, so .*s picks that recordset out of this
        // harness's databases. The parentheses around it are needed because -> binds tighter than
        // .*.
        QVERIFY(h.fx->databases().*s);
        QVERIFY(!(h.fx->databases().*s)->isOpen());
    }
    frmCollection* w = h.w();
    for (const arq::db::Recordset* rs : {w->reportCommands()->reportRows(), w->reportCommands()->boundBookRows()}) {
        // These two must exist but still be closed: opening the window creates the report
        // recordsets without running them.
        QVERIFY(rs);
        QVERIFY(!rs->isOpen());
    }
    QCOMPARE(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count(), 5);
    QCOMPARE(arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer")->count(), 5);
    QVERIFY(arqtest::descriptionControl<QComboBox>(w, "comboCondition")->count() > 0);
    QCOMPARE(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecCity")->count(), 2);
    QCOMPARE(arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispCity")->count(), 2);
    QCOMPARE(arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispAlienRes")->count(), 1);
    QCOMPARE(w->tabStatistics->comboItemSelection->currentText(), QStringLiteral("Description"));
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->text(), QStringLiteral("100"));
    QVERIFY(arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->isEnabled());
    // The Pictures tab's rows are open.
    QVERIFY(arqtest::picturesData(w)->recordset() && arqtest::picturesData(w)->recordset()->isOpen());
    // The wish list the window opens reads the history windows' texts.
    arqtest::shellControl<QPushButton>(w, "cmdWishlist")->click();
    arq::frmMaintGridArrayPrint* wishList = arq::frmMaintGridArrayPrint::existing();
    QVERIFY(wishList);
    // Both windows must hold the same text as standardHistorySql(), which is also what
    // everySqlTextRuns executes.
    QCOMPARE(wishList->sqlTexts().wishListSql, arq::standardHistorySql().wishListSql);
    QCOMPARE(wishList->sqlTexts().allGunsmithHistorySql, arq::standardHistorySql().allGunsmithHistorySql);
    wishList->close();
}

// One row per text, named after its field, so a failing query is identified in the test output.
void TstOpening::everySqlTextRuns_data()
{
    QTest::addColumn<QString>("sql");
    const arq::HistorySqlTexts t = arq::standardHistorySql();
    // The list is kept by hand: a text added to HistorySqlTexts is run by the test only once it
    // has an entry here.
    const QList<QPair<const char*, QString>> texts = {
        {"fieldTripSql", t.fieldTripSql},
        {"fieldItemSql", t.fieldItemSql},
        {"itemFieldTripsSql", t.itemFieldTripsSql},
        {"dataSheetSql", t.dataSheetSql},
        {"accessoryItemsSql", t.accessoryItemsSql},
        {"accessoriesSql", t.accessoriesSql},
        {"loadSql", t.loadSql},
        {"loadHistorySql", t.loadHistorySql},
        {"ammunitionSql", t.ammunitionSql},
        {"ammoHistorySql", t.ammoHistorySql},
        {"ammoUsageSql", t.ammoUsageSql},
        {"loadUsageSql", t.loadUsageSql},
        {"allAmmoUsageSql", t.allAmmoUsageSql},
        {"allLoadUsageSql", t.allLoadUsageSql},
        {"wishListSql", t.wishListSql},
        {"operationSql", t.operationSql},
        {"operationHistorySql", t.operationHistorySql},
        {"gunsmithHistorySql", t.gunsmithHistorySql},
        {"allGunsmithHistorySql", t.allGunsmithHistorySql},
    };
    for (const auto& p : texts)
        QTest::newRow(p.first) << p.second;
}

// Runs each text exactly as it stands, with no values bound, on the fixture's main connection.
void TstOpening::everySqlTextRuns()
{
    QFETCH(QString, sql);
    Harness h;
    QVERIFY(h.fx->ok());
    QVERIFY(h.fx->openConnections());
    // Declared after the harness so that it is destroyed first, while the connection it reads
    // through still exists.
    arq::db::Recordset rs;
    QVERIFY2(!rs.open(*h.fx->databases().adoMainConn, sql).failed(), qPrintable(rs.lastError().description));
    // Asks for columns, not rows: a query that finds nothing in the test data still passes.
    QVERIFY(rs.fieldCount() > 0);
}

void TstOpening::selectsLastItemViewed_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expectedManufacturer");
    // "winchester" is a placeholder. The real key is known only once the harness has made its
    // collection, so the test replaces it there; the other values go into the settings file as
    // written.
    QTest::newRow("existing item") << "winchester" << "Winchester";
    QTest::newRow("deleted key: first in manufacturer order") << "99999" << "Colt";
    QTest::newRow("not a number: first in manufacturer order") << "abc" << "Colt";
    QTest::newRow("empty value: item 1") << "" << "Colt";
}

// Writes a complete settings file with the given last item, opens the window, and checks that the
// selector, the current row and the caption agree on one item.
void TstOpening::selectsLastItemViewed()
{
    QFETCH(QString, which);
    QFETCH(QString, expectedManufacturer);
    Harness h;
    QVERIFY(h.fx->ok());
    const QString key = which == QLatin1String("winchester") ? QString::number(h.fx->data.winchester) : which;
    // The file is built line by line: 1 heading, 6 tabs, 5 window values, 12 places and 5 options
    // make 29 lines, the same number the unload test expects to read back.
    QStringList lines = {QStringLiteral("[Startup Options]")};
    for (int i = 0; i < 6; ++i)
        lines << QStringLiteral("Tab %1=").arg(i);
    lines << "Height=0" << "Width=0" << "Left=0" << "Top=0" << "Window State=0";
    // All twelve lines carry the same key, so nothing but their position tells them apart.
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("Place=0");
    // + binds tighter than <<, so the last key and its value are joined first and added as a
    // single line.
    lines << "Auto Drop Down=False" << "Tab On Return=True" << "Show CandR Note=True" << "Auto Fit Picture=True"
          << QStringLiteral("Last Item Viewed=") + key;
    h.writeStartupIni(lines);
    QVERIFY(h.open());
    // The space after the name makes it match as a whole word: "Colt " does not accept a longer
    // name that merely begins with Colt.
    QVERIFY2(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText().startsWith(expectedManufacturer + QLatin1Char(' ')),
             qPrintable(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText()));
    QCOMPARE(arq::loadedMainWindow()->currentItem().row().text(QStringLiteral("Manufacturer")), expectedManufacturer);
    QCOMPARE(h.w()->currentItem().caption(), arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText());
}

// With no items the window must still open: the look-up lists fill as usual, while the selector is
// empty and Delete is disabled.
void TstOpening::emptyCollection()
{
    Harness h;
    QVERIFY(h.fx->ok());
    {
        // The inner block ends this connection's life before the window opens the same collection.
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm")));
    }
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QCOMPARE(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count(), 0);
    // The same 5 as in the populated collection, since the list does not depend on the rows
    // deleted from Firearm.
    QCOMPARE(arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer")->count(), 5);
    QVERIFY(arqtest::descriptionControl<QComboBox>(w, "ComboModel")->count() > 0);
    QVERIFY(!arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->isEnabled());
    QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(w, "dtManufactured")->dateEdit()->displayFormat(), QStringLiteral("M/yyyy"));
}

// Dropping the City table makes one step in the middle of the opening fail. The window must
// survive it, keep what was loaded before, leave the later lists unfilled and log the error.
void TstOpening::failingStepEndsOpeningAndIsLogged()
{
    Harness h;
    QVERIFY(h.fx->ok());
    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DROP TABLE City")));
    }
    QVERIFY(!h.open());
    // The window is still there after a failed opening and can be inspected.
    frmCollection* w = h.w();
    QVERIFY(!w->lastLoadError().isEmpty());
    // The steps before the failing one ran; the later lists stay empty.
    QCOMPARE(arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer")->count(), 5);
    QCOMPARE(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecCity")->count(), 0);
    QCOMPARE(arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispAlienRes")->count(), 0);
    // ResidenceDocument comes after City in the list order, so its recordset was not reached.
    QVERIFY(!w->lookupLists().recordset(arq::LookupList::ResidenceDocument)->isOpen());
    QFile log(h.fx->session().logFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Matches just the start of the entry, up to the error number, so the test does not depend on
    // the number or text of the error.
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Error, openCollectionRecordsets; Err.Number = ")));
    // The date format is in place even though the opening stopped early.
    QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(w, "dtManufactured")->dateEdit()->displayFormat(), QStringLiteral("M/yyyy"));
}

void TstOpening::unloadStoresSettingsAndStartTab()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // The caption contains the "=" that separates key from value in the settings file, so it must
    // come through whole, as "Tab 1=My = Guns".
    w->tabCaptions->setTabCaption(1, QStringLiteral("My = Guns"));
    w->SSTab1->setCurrentIndex(1);
    // Taken before the unload, which closes the row it is read from.
    const QString currentKey = w->currentItem().row().text(QStringLiteral("seqKey"));
    QVERIFY(!currentKey.isEmpty());
    // Both flags start as true, so the checks after the unload also fail if the unloading signal
    // is not emitted.
    bool rowOpenAtUnload = true;
    bool picturesOpenAtUnload = true;
    // The lambda refers to locals of this test, which is sound because the signal is awaited
    // within unloadMainWindow() below. Looking at the recordsets here catches their state while
    // the window still exists.
    QObject::connect(w, &frmCollection::unloading, w, [&] {
        rowOpenAtUnload = w->currentItem().row().isOpen();
        const arq::db::Recordset* pictures = arqtest::picturesData(w)->recordset();
        picturesOpenAtUnload = pictures && pictures->isOpen();
    });
    arq::unloadMainWindow();

    QCOMPARE(h.scalar(QStringLiteral("SELECT defaultTab FROM System")).value().toString(), QStringLiteral("My = Guns"));
    const QStringList lines = h.readStartupIni();
    // Index 0 is the heading and index 1 is tab 0, so tab 1 is at index 2; the last item viewed
    // closes the 29 lines at index 28.
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines.at(0), QStringLiteral("[Startup Options]"));
    QCOMPARE(lines.at(2), QStringLiteral("Tab 1=My = Guns"));
    QCOMPARE(lines.at(28), QStringLiteral("Last Item Viewed=") + currentKey);
    // closeDatabase ran: the shared recordsets and the connections are gone.
    QVERIFY(!rowOpenAtUnload);
    // Either outcome counts as closed: the connection object is gone, or it remains but is not
    // open.
    QVERIFY(!h.fx->databases().adoMainConn || !h.fx->databases().adoMainConn->isOpen());
    QVERIFY(!picturesOpenAtUnload);
    QVERIFY(!(arq::loadedMainWindow() != nullptr));
}

// Changes an option, a tab caption and the selected item in memory, then rebuilds the recordsets
// without an unload. The stored settings must win over all three changes.
void TstOpening::reopeningRestoresStoredSettings()
{
    Harness h;
    QVERIFY(h.open());
    QVERIFY(h.reopen());   // a settings file as the last exit left it
    frmCollection* w = h.w();
    QVERIFY(!arqtest::shellControl<QAction>(w, "mnuOptionsAutoDD")->isChecked());
    // Triggering the action switches the option on, which gives the rebuild something to undo.
    arqtest::shellControl<QAction>(w, "mnuOptionsAutoDD")->trigger();
    w->tabCaptions->setTabCaption(4, QStringLiteral("Lists"));
    QVERIFY(w->options().autoDropDown);
    // Choose the last entry, then rebuild as a custom heading change does.
    w->setItemSelectListIndex(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() - 1);
    // This reads the stored settings again: the option goes back to off, tab 4 to "List Edits" and
    // the selection from the last entry to the Colt.
    QVERIFY(w->openCollectionRecordsets());
    QVERIFY(!w->options().autoDropDown);
    QVERIFY(!arqtest::shellControl<QAction>(w, "mnuOptionsAutoDD")->isChecked());
    QCOMPARE(w->tabCaptions->tabCaption(4), QStringLiteral("List Edits"));
    QVERIFY(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentText().startsWith(QStringLiteral("Colt ")));
}

// Each row gives a tab index, the object name of a control on or above that tab, and the text to
// type. Empty text means the control is just entered.
void TstOpening::closesWithTheFocusAnywhere_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::newRow("item selector") << 1 << "comboItemSelect" << "";
    QTest::newRow("go-to box") << 1 << "txtGoTo" << "12";
    QTest::newRow("description combo") << 1 << "ComboManufacturer" << "Ruger";
    QTest::newRow("description text") << 1 << "txtSerialNumber" << "SAA-9";
    QTest::newRow("description date") << 1 << "dtManufactured" << "";
    QTest::newRow("picture note") << 0 << "txtPictureNote" << "Left side";
    QTest::newRow("zoom") << 0 << "txtZoomMultiplier" << "3";
    QTest::newRow("receipt person") << 2 << "ComboRecName" << "";
    QTest::newRow("receipt city") << 2 << "ComboRecCity" << "Dayton";
    QTest::newRow("receipt price") << 2 << "txtPurchPrice" << "12.50";
    QTest::newRow("disposition business") << 3 << "ComboDispBusName" << "";
    QTest::newRow("disposition licence") << 3 << "txtDispLic" << "1-23";
    QTest::newRow("list edits list") << 4 << "cmbSelectTable" << "";
    QTest::newRow("list edits grid") << 4 << "DataGridTableEdits" << "";
    QTest::newRow("statistics grid") << 5 << "DataGridStatistics" << "";
    QTest::newRow("statistics go-to") << 5 << "comboItemSelection" << "";
}

// Closing the window with the focus (and typed text) in any of its controls
// runs no handler on a control already taken down.
void TstOpening::closesWithTheFocusAnywhere()
{
    QFETCH(int, tab);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    editingtest::EditingHarness h;
    // The window has to be shown, as a hidden one cannot hold the keyboard focus.
    QVERIFY(h.openShown());
    QVERIFY(h.selectItem(h.fx->data.colt));
    h.w()->SSTab1->setCurrentIndex(tab);
    // Lets the tab change settle before the control on it is given the focus.
    QApplication::processEvents();
    QWidget* field = h.w()->findChild<QWidget*>(control);
    QVERIFY(field);
    if (typed.isEmpty())
        editingtest::enter(field);
    else
        editingtest::typeInto(field, typed);
    // For a grid that has rows, a cell editor is opened in the last column of the first row, so
    // the window closes with an editor active. Combo boxes and line edits fail the cast and skip
    // this.
    if (auto* grid = qobject_cast<QAbstractItemView*>(field); grid && grid->model() && grid->model()->rowCount() > 0) {
        grid->setCurrentIndex(grid->model()->index(0, grid->model()->columnCount() - 1));
        grid->edit(grid->currentIndex());
        QApplication::processEvents();
    }
    h.prompts.clear();
    arq::unloadMainWindow();
    // Passing means the unload ran to its end and the window is gone; whether the typed text was
    // stored is not checked here.
    QVERIFY(!(arq::loadedMainWindow() != nullptr));
}

// Closing the collection closes the look-up lists and the party pages' rows
// in one order: the item's lists, the Receipt page's rows, the Disposition
// page's rows, then the persons and the party pages' lists.
void TstOpening::closingKeepsTheOrderOfListsAndPartyRows()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // The names are matched by index to LookupLists::all(), so they must stay in its order. The
    // first ten are the item's lists, the other seven the persons and the party pages' lists.
    const QStringList listNames = {"Manufacturer", "Country", "MetalFinish", "StockOrGripType", "StorageLocation",
                                   "Importer", "Type", "CalOrGauge", "Condition", "Model", "Person", "Appraiser",
                                   "City", "Identification", "State", "Zip", "ResidenceDocument"};
    // Checked first because the loop below indexes all() by the length of the names.
    QCOMPARE(arq::LookupLists::all().size(), listNames.size());
    QList<QPair<arq::db::Recordset*, QString>> watched;
    for (int i = 0; i < listNames.size(); ++i)
        watched.append({w->lookupLists().recordset(arq::LookupLists::all().at(i)), listNames.at(i)});
    watched.append({w->tabReceipt->query(), QStringLiteral("qryReceipts")});
    watched.append({w->tabReceipt->records(), QStringLiteral("Receipt")});
    watched.append({w->tabDisposition->query(), QStringLiteral("qryDispositions")});
    watched.append({w->tabDisposition->records(), QStringLiteral("Disposition")});
    QStringList closed;
    for (const auto& [rs, name] : watched) {
        QVERIFY2(rs && rs->isOpen(), qPrintable(name));
        // The name is copied into the lambda, as the loop's binding ends with each pass, while the
        // closed list is shared by reference. Only the first call with before set is recorded for
        // each name, so repeated resets do not disturb the order.
        rs->addResetListener([&closed, name = name](bool before) {
            if (before && !closed.contains(name))
                closed << name;
        });
    }
    arq::unloadMainWindow();
    // The four party recordsets go in after the tenth list: 10 + 4 + 7 gives 21 entries. The exact
    // comparison also fails if one of them is not closed.
    const QStringList expected = listNames.mid(0, 10)
                                 + QStringList{"qryReceipts", "Receipt", "qryDispositions", "Disposition"}
                                 + listNames.mid(10);
    QCOMPARE(closed, expected);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstOpening)
#include "tst_opening.moc"

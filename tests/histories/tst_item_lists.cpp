// The gunsmithing, wish-list and all-items window, the data sheets window
// and the accessories window on a populated collection: buttons by window
// kind, Add Row and Cancel Add, the data sheet saved once per item, the
// accessory links, and deleting a catalogue row that history rows refer to.
#include "app/run_session.h"
#include "histories/frmGridArrayAdd.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArray.h"
#include "histories/frmMaintGridArray3.h"
#include "histories/frmMaintGridArrayPrint.h"
#include "histories/rules/item_lists.h"
#include "support/close_while_modal.h"
#include "support/fixtures.h"
#include "support/pdf_reader.h"

#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/widgets/grid_format.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/grid_print_panel.h"

#include <QDialog>
#include <QLabel>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace arq;

// Qt Test suite that drives the history windows through their buttons, keys and public methods,
// then checks the result both in the widgets and in the database. Before a test function runs, or
// one row of its data function, init() builds a new fixture database; cleanup() deletes the
// windows and then the fixture. Modal views block their caller, so a test queues what happens
// inside them on a ScriptedPrompts object first and only then triggers the command. The printing
// tests go one step further: printFromDataSheetView() prints through the modal view into a PDF,
// and the test measures the words and rules found there.
class TestItemLists : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonsByKind();
    void printAllOpensTheWindowHandedIn();
    void addRowDefaults_data();
    void addRowDefaults();
    void cancelAddInBothStates();
    void dataSheetSavedOncePerItem();
    void failedDataSheetSaveKeepsTheWindow();
    void accessoryAddedTwiceRemovedOnce();
    void accessoryGridsShowMoneyAndDates_data();
    void accessoryGridsShowMoneyAndDates();
    void deletingAReferencedCatalogueRow_data();
    void deletingAReferencedCatalogueRow();
    void readOnlyUserWritesNothing();
    void dataSheetViewKeepsTheLinesOfACell();
    void printedDataSheetKeepsTheLinesOfACell_data();
    void printedDataSheetKeepsTheLinesOfACell();
    void printedDataSheetsWrapLongLines_data();
    void printedDataSheetsWrapLongLines();
    void closingTheWindowWhileItsViewIsOpenIsSafe_data();
    void closingTheWindowWhileItsViewIsOpenIsSafe();

private:
    // Usable only between init() and cleanup(), because it goes through the fixture.
    db::Connection& conn() { return *m_fx->databases().adoMainConn; }
    // Reads a single integer from the database, bypassing the windows and their recordsets. It
    // serves for row counts and also for fetching one id.
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return conn().scalar(sql, params).value().toLongLong();
    }
    // Visibility of the three buttons that depend on the window's kind. The defaulted comparison
    // lets a test check all three at once; the values in braces follow the field order.
    struct Buttons3 {
        bool viewAll, addRow, addToCollection;
        bool operator==(const Buttons3&) const = default;
    };
    // isVisibleTo(w) asks whether a button would show once w is shown, so the answer does not
    // depend on w being on screen at that moment.
    static Buttons3 buttons(frmMaintGridArrayPrint* w)
    {
        return {w->cmdViewAllGunsmithing->isVisibleTo(w), w->cmdAddRowDG1->isVisibleTo(w),
                w->cmdAddSelRowToCol->isVisibleTo(w)};
    }
    // Prints from the view the data sheets window opens (print starts it:
    // printThisItem or printAll) to a PDF on Letter paper, as the user does
    // with the view's Print; the PDF's path, empty when nothing was printed.
    QString printFromDataSheetView(const std::function<void(frmGridForm*)>& print);
    // Owns the database that the windows work on, so it has to outlive them; cleanup() releases it
    // last.
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    // The preview grid window the history windows share, as the main window keeps it.
    PreviewGridKeeper m_previewGrid;
};

// Launches the data sheets window with the real modal view as its opener, queues the clicks to
// make inside that view, then calls print. print returns only after the queued handler has run, so
// the handler can set the locals here by reference.
QString TestItemLists::printFromDataSheetView(const std::function<void(frmGridForm*)>& print)
{
    auto* sheets = frmGridForm::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"), {}, {},
                                       &frmMaintGridArrayPrint::showModalView);
    // An empty path also reports a window that did not come up; the callers check for it before
    // they read the PDF.
    if (!QTest::qWaitForWindowExposed(sheets))
        return {};
    const QString pdf = m_fx->file(QStringLiteral("sheet.pdf"));
    ScriptedPrompts prompts;
    bool printed = false;
    // Has to be queued before print is called, since print blocks while the view is open.
    prompts.queueDialog([&](QDialog* d) {
        GridPrintPanel* panel = d->findChild<frmMaintGridArrayPrint*>()->Picture1;
        panel->printer().setOutputFormat(QPrinter::PdfFormat);
        // A fixed paper size keeps column widths, line wrapping and page breaks independent of the
        // machine's default printer.
        panel->printer().setPageSize(QPageSize(QPageSize::Letter));
        panel->printer().setOutputFileName(pdf);
        // The click on Print asks for a printer, so the answer has to be waiting before the click.
        prompts.queuePrinter(true);
        QTest::mouseClick(panel->cmdPrint, Qt::LeftButton);
        // QFileInfo gives size 0 for a missing file, so a PDF that was not written and an empty
        // one both count as not printed.
        printed = QFileInfo(pdf).size() > 0;
        return int(QDialog::Accepted);
    });
    print(sheets);
    return printed ? pdf : QString();
}

// Runs before each test function, and again for each row of a data-driven one, so rows do not see
// each other's changes.
void TestItemLists::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    // Level "3" lets the windows write. readOnlyUserWritesNothing() lowers it to "1" before it
    // opens its windows.
    m_fx->session().setAccessLevel(QStringLiteral("3"));
}

// The windows go before the fixture because they were launched on its connection. They also have
// to go between tests: launch() hands back a window that is already open, so a leftover would
// carry its state into the next test. Deleting a null pointer does nothing, so a window the test
// did not open needs no check.
void TestItemLists::cleanup()
{
    delete frmMaintGridArrayPrint::existing();
    delete frmMaintGridArray::existing();
    delete frmMaintGridArray3::existing();
    delete frmGridForm::existing();
    delete frmGridArrayAdd::existing();
    delete m_previewGrid.existing();
    m_fx.reset();
}

// Takes one window through its kinds and compares the three buttons each time. Gunsmithing shows
// View All and Add Row, the wish list shows Add Row and Add To Collection, all gunsmithing shows
// none of them, and the modal all-field-trips view shows only Add Row.
void TestItemLists::buttonsByKind()
{
    auto* w = frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("Gunsmithing"), m_fx->data.winchester,
                                             QStringLiteral("Winchester"));
    w->activate();
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Gunsmithing for: Winchester"));
    QCOMPARE(w->DataGrid1->rs->recordCount(), 1);
    QVERIFY((buttons(w) == Buttons3{true, true, false}));

    // Wish List pressed while it is open: the same window becomes the wish list.
    auto* again = frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("WishList"), 0, QString());
    QCOMPARE(again, w);
    w->activate();
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Wish List"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Arquebel - Wish List"));
    QVERIFY((buttons(w) == Buttons3{false, true, true}));

    // Going back from the wish list has to bring View All back and hide Add To Collection again.
    frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("Gunsmithing"), m_fx->data.winchester, QString());
    w->activate();
    QVERIFY((buttons(w) == Buttons3{true, true, false}));
    // The button switches the kind of this same window, so w stays the window to check.
    w->cmdViewAllGunsmithing->click();
    QCOMPARE(w->gridType(), QStringLiteral("AllGunsmithing"));
    // The comparison is exact: the blank at the end belongs to the title.
    QCOMPARE(w->lblTitle->text(), QStringLiteral("All Gunsmithing "));
    // The list now mixes the work of several items, so it needs a column that tells them apart.
    QVERIFY(w->DataGrid1->rs->fieldIndex(QStringLiteral("SerialNo")) >= 0);
    QVERIFY((buttons(w) == Buttons3{false, false, false}));

    // View/Edit/Print All of the field-trip window: a modal view of its own;
    // the open gunsmithing window keeps its list.
    ScriptedPrompts prompts;
    // Stays empty if the modal view did not open. Three plain flags could not tell that from a
    // view with all its buttons hidden.
    std::optional<Buttons3> modal;
    QString modalType;
    // The view belongs to the dialog, so its state is copied out here while the dialog still
    // exists.
    prompts.queueDialog([&](QDialog* d) {
        auto* v = d->findChild<frmMaintGridArrayPrint*>();
        modal = buttons(v);
        modalType = v->gridType();
        return int(QDialog::Accepted);
    });
    auto* trips = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt,
                                            QStringLiteral("Colt"), {}, {}, &frmMaintGridArrayPrint::showModalView);
    QVERIFY(trips->cmdPrintAll->isVisibleTo(trips));
    trips->cmdPrintAll->click();
    // Checked before the dereference below; it fails here if the click opened no view.
    QVERIFY(modal);
    QCOMPARE(modalType, QStringLiteral("AllFieldTrips"));
    QVERIFY((*modal == Buttons3{false, true, false}));
    QCOMPARE(w->gridType(), QStringLiteral("AllGunsmithing"));
}

// The opener is replaced by a lambda that only records the request, so no modal view appears and
// no dialog has to be scripted.
void TestItemLists::printAllOpensTheWindowHandedIn()
{
    // Each window opens the all-items window its opener handed it; one
    // handed none offers no View/Edit/Print All, whatever other windows got.
    QList<AllItemsRequest> asked;
    auto* trips = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt,
                                            QStringLiteral("Colt"), {}, {},
                                            [&asked](const AllItemsRequest& r) { asked << r; });
    auto* ammo = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("Ammo"), m_fx->data.colt,
                                            QStringLiteral("Colt"));
    QVERIFY(trips->cmdPrintAll->isVisibleTo(trips));
    QVERIFY(!ammo->cmdPrintAll->isVisibleTo(ammo));

    trips->cmdPrintAll->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].gridType, QStringLiteral("AllFieldTrips"));
    // The cast gives both sides the same pointer type, which QCOMPARE needs; the request has to
    // name the window itself as the parent.
    QCOMPARE(asked[0].parent, static_cast<QWidget*>(trips));
    QCOMPARE(asked[0].conn, &conn());
    // Compares addresses: the request has to carry the running session itself, not an equal one.
    QCOMPARE(asked[0].session, static_cast<const Session*>(&arq::runSession()));

    // Launched again without one, the open window drops it.
    frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt, QStringLiteral("Colt"));
    QVERIFY(!trips->cmdPrintAll->isVisibleTo(trips));
    // Calls the method directly, because the button is hidden now. Without an opener it must do
    // nothing, so the count of requests stays at 1.
    trips->printAll();
    QCOMPARE(asked.size(), 1);
}

// Each row names a window kind, the table its new row goes to, one column whose default is
// checked, and the position of the column that becomes current.
void TestItemLists::addRowDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("current");
    // Gunsmithing is the one kind here that starts in column 2; the others start in column 1. The
    // window part of the test checks the same 2 in the real grid.
    QTest::newRow("gunsmithing") << "Gunsmithing" << "gunsmithHistory" << "Gunsmith" << 2;
    QTest::newRow("wish list") << "WishList" << "WishList" << "Manufacturer" << 1;
    // The one row whose checked default is the current time; the others expect an empty text.
    QTest::newRow("all field trips") << "AllFieldTrips" << "fieldTrip" << "FieldTripDate" << 1;
    QTest::newRow("all maintenance") << "AllMaintenance" << "operation" << "Name" << 1;
    QTest::newRow("all loads") << "AllLoads" << "load" << "Name" << 1;
    QTest::newRow("all ammo") << "AllAmmo" << "ammunition" << "Name" << 1;
    QTest::newRow("data-sheet templates") << "DataSheet" << "dataSheet" << "Name" << 1;
}

// Checks the defaults for each kind without a window, then, for the gunsmithing row only, that Add
// Row stores them and moves to the right cell.
void TestItemLists::addRowDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, current);
    // The time is passed in, so the field trip's default can be compared exactly, down to the
    // seconds.
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 30, 12));
    const auto d = newRowDefaults(kind, 42, now);
    QVERIFY(d);
    QCOMPARE(d->table, table);
    // The names mislead here: d->column is a position in the grid, while the local column is a
    // column's name.
    QCOMPARE(d->column, current);
    // Without this flag the loop would pass when the defaults leave the column out altogether.
    bool found = false;
    for (const auto& [name, value] : d->values) {
        if (name == column) {
            found = true;
            QCOMPARE(value, column == QLatin1String("FieldTripDate") ? QVariant(now) : QVariant(QString()));
        }
    }
    QVERIFY(found);
    // The list of all gunsmithing takes no new rows, which matches its hidden Add Row button in
    // buttonsByKind().
    QVERIFY(!newRowDefaults(QStringLiteral("AllGunsmithing"), 42, now));
    if (kind != QLatin1String("Gunsmithing"))
        return;

    // In the window: an item without gunsmith work gets a row carrying its
    // key; the empty gunsmith is stored as Null, which the column accepts.
    auto* w = frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("Gunsmithing"), m_fx->data.colt, QStringLiteral("Colt"));
    // The starting count of 0 makes the single row found below the one that addRow() inserted.
    QCOMPARE(w->DataGrid1->rs->recordCount(), 0);
    w->addRow();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM gunsmithHistory WHERE itemID = ? AND Gunsmith IS NULL"),
                   {m_fx->data.colt}),
             1);
    QCOMPARE(w->DataGrid1->rs->recordCount(), 1);
    QCOMPARE(w->DataGrid1->view->currentIndex().column(), 2);
    QVERIFY(w->cmdCancelAddRowDG1->isVisibleTo(w));
}

// Cancels a new row in two states: untouched, and edited with the grid's order changed. In both,
// exactly the added row has to disappear.
void TestItemLists::cancelAddInBothStates()
{
    auto* w = frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("WishList"), 0, QString());
    // Counted in the table, not in the grid, so a row that was only hidden would still be noticed.
    const qint64 before = count(QStringLiteral("SELECT count(*) FROM WishList"));
    // Taken back at once.
    w->addRow();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WishList")), before + 1);
    w->cancelAddRow();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WishList")), before);
    QVERIFY(!w->cmdCancelAddRowDG1->isVisibleTo(w));

    // Taken back after the user typed into it, with the grid sorted otherwise.
    w->addRow();
    // addRow() leaves the current cell in the new row, so the text typed below lands there.
    const QModelIndex cell = w->DataGrid1->view->currentIndex();
    QVERIFY(w->DataGrid1->model->setData(cell, QStringLiteral("Aaron Arms")));
    // Descending order puts "Aaron Arms" below "Colt". A cancel that went by the row's old
    // position could now delete another row; it has to find the one it added.
    w->DataGrid1->rs->setSort(QStringLiteral("Manufacturer DESC"));
    w->DataGrid1->model->refresh();
    w->cancelAddRow();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WishList")), before);
    // The total alone would also be right if the wrong row had gone, so the Colt entry is checked
    // by name.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WishList WHERE Manufacturer = 'Colt'")), 1);

    // Add Selected Row To Collection on an empty wish list: told, nothing added, the window stays.
    QVERIFY(conn().execute(QStringLiteral("DELETE FROM WishList")));
    // Launched again so that the window works on the emptied list.
    w = frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("WishList"), 0, QString());
    bool added = false;
    connect(w, &frmMaintGridArrayPrint::addToCollectionRequested, w, [&added](const WishListPick&) { added = true; });
    ScriptedPrompts prompts;
    w->cmdAddSelRowToCol->click();
    // Comparing the whole list also proves that no second message followed.
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral(
                                  "Please select an item to add before clicking 'Add Selected Row to Collection' button.")});
    QVERIFY(!added);
    QVERIFY(w->isVisible());
}

// The first save for an item without a sheet inserts a row; the second save has to change that row
// instead of adding another. The count stays at 1 through both.
void TestItemLists::dataSheetSavedOncePerItem()
{
    const qint64 item = m_fx->data.smithWesson;
    const QString rows = QStringLiteral("SELECT count(*) FROM dataSheetItem WHERE itemID = ?");
    auto* w = frmGridForm::launch(arq::runSession(), conn(), item, QStringLiteral("S&W"));
    QVERIFY(w->txtDataSheet->toPlainText().isEmpty());
    // Loading the template fills in its text, and the save also records which template it came
    // from, as the dataSheetID check shows.
    w->loadTemplate();
    QCOMPARE(w->txtDataSheet->toPlainText(), QStringLiteral("Date:"));
    w->txtDataSheet->setPlainText(QStringLiteral("Date: 2026-12-14"));
    QVERIFY(w->saveChanges());
    QCOMPARE(count(rows, {item}), 1);
    // Here count() fetches an id, not a number of rows.
    QCOMPARE(count(QStringLiteral("SELECT dataSheetID FROM dataSheetItem WHERE itemID = ?"), {item}),
             m_fx->data.dataSheet);

    // Opening the window for the item again has to show the saved text, and the next save then
    // goes to the existing row.
    w = frmGridForm::launch(arq::runSession(), conn(), item, QStringLiteral("S&W"));
    QCOMPARE(w->txtDataSheet->toPlainText(), QStringLiteral("Date: 2026-12-14"));
    w->txtDataSheet->setPlainText(QStringLiteral("Date: 2026-12-15"));
    QVERIFY(w->saveChanges());
    QCOMPARE(count(rows, {item}), 1);
    QCOMPARE(conn().scalar(QStringLiteral("SELECT DataSheet FROM dataSheetItem WHERE itemID = ?"), {item}).value().toString(),
             QStringLiteral("Date: 2026-12-15"));
    // The Colt's sheet is untouched.
    QCOMPARE(count(rows, {m_fx->data.colt}), 1);
}

// Makes the database refuse the insert and checks that the typed text survives: the window stays
// open, exactly one message appears and no row is written.
void TestItemLists::failedDataSheetSaveKeepsTheWindow()
{
    ScriptedPrompts prompts;
    // The trigger fires on inserts only, which is enough here because the Remington has no sheet
    // yet. RAISE(ABORT) reaches the program as SQLite's constraint error, number 19, with the text
    // given here; both appear in the message below.
    QVERIFY(conn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dataSheetItem "
                                          "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")));
    auto* w = frmGridForm::launch(arq::runSession(), conn(), m_fx->data.remington, QStringLiteral("Remington"));
    w->txtDataSheet->setPlainText(QStringLiteral("typed text"));
    QVERIFY(!w->saveChanges());
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtDataSheet->toPlainText(), QStringLiteral("typed text"));
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.last().text,
             QStringLiteral("The data sheet was not saved.\ndisk refused (SQLite error 19)\nThe data sheet is kept as it "
                            "was; the window still shows your text."));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dataSheetItem WHERE itemID = ?"), {m_fx->data.remington}), 0);
}

// Follows the Colt's links through the test. Two adds give 2, a link to a missing item makes 3,
// and one link deleted behind the window's back leaves 2. Another add makes 3 again, and the last
// removal takes the chosen link and the dangling one, leaving 1.
void TestItemLists::accessoryAddedTwiceRemovedOnce()
{
    const QString links = QStringLiteral("SELECT count(*) FROM Accesories WHERE seqKey1 = ? AND seqKey2 = ?");
    auto* w = frmGridArrayAdd::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"));
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Accessories for: Colt"));
    // Selects the candidate by key, so the test does not depend on the order of the list.
    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("seqKey"), m_fx->data.scope, 1));
    QVERIFY(w->add());
    // The same accessory may be linked more than once; each add makes a row with its own
    // accessoryID.
    QVERIFY(w->add());
    QCOMPARE(w->DataGrid2->rs->recordCount(), 2);
    QCOMPARE(count(links, {m_fx->data.colt, m_fx->data.scope}), 2);
    // A link whose accessory item was deleted: listed nowhere.
    QVERIFY(conn().execute(QStringLiteral("INSERT INTO Accesories (seqKey1, seqKey2) VALUES (?, 999999)"),
                           {m_fx->data.colt}));
    // Unlike the query above, this one also counts the link to the missing item.
    const QString itemLinks = QStringLiteral("SELECT count(*) FROM Accesories WHERE seqKey1 = ?");
    // A link already gone when Remove is pressed deletes nothing else.
    w->DataGrid2->view->setCurrentIndex(w->DataGrid2->model->index(0, 1));
    // Deletes the selected link directly in the table while the grid still shows it, as another
    // user might.
    QVERIFY(conn().execute(QStringLiteral("DELETE FROM Accesories WHERE accessoryID = ?"),
                           {w->DataGrid2->currentValue(QStringLiteral("accessoryID"))}));
    QVERIFY(w->remove());
    // The two left are the other scope link and the dangling one: this Remove deleted nothing and
    // only brought the grid up to date.
    QCOMPARE(count(itemLinks, {m_fx->data.colt}), 2);
    QCOMPARE(w->DataGrid2->rs->recordCount(), 1);
    // Removing the other deletes exactly that link, and the dangling one with it.
    QVERIFY(w->add());
    w->DataGrid2->view->setCurrentIndex(w->DataGrid2->model->index(1, 1));
    // Read before Remove, because the row is gone from the grid afterwards.
    const qint64 chosen = w->DataGrid2->currentValue(QStringLiteral("accessoryID")).toLongLong();
    QVERIFY(w->remove());
    QCOMPARE(w->DataGrid2->rs->recordCount(), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Accesories WHERE accessoryID = ?"), {chosen}), 0);
    QCOMPARE(count(links, {m_fx->data.colt, m_fx->data.scope}), 1);
    QCOMPARE(count(itemLinks, {m_fx->data.colt}), 1);
    // The accessory item and the Winchester's link stay.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Firearm WHERE seqKey = ?"), {m_fx->data.scope}), 1);
    // The Winchester is linked to the same scope, so this catches a removal that goes by accessory
    // and ignores the item.
    QCOMPARE(count(links, {m_fx->data.winchester, m_fx->data.scope}), 1);
}

// Both accessories grids and their preview show money and dates as every
// grid does, whatever the user's locale: "$399.99", "4/20/2024", "11/2022".
void TestItemLists::accessoryGridsShowMoneyAndDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("en_US") << "en_US";
    // German writes a comma before the decimals and points in dates, so any formatting that
    // follows the locale would show up here.
    QTest::newRow("de_DE") << "de_DE";
}

void TestItemLists::accessoryGridsShowMoneyAndDates()
{
    QFETCH(QString, locale);
    // A default-constructed QLocale takes the current default, so this keeps the setting to go
    // back to.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // A failing QVERIFY returns from the function at once; the guard restores the locale on that
    // path too, so later tests do not run under this one.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    // Each value tests one point of the formatting: 1234.5 needs a thousands separator and a
    // second decimal, one date is stored with a time that must not show, and the other has a day
    // that must not show, giving "11/2022".
    QVERIFY(conn().execute(QStringLiteral("UPDATE Firearm SET curValue = 399.99, InsuredValue = 1234.5, "
                                          "dateCurValue = '2024-04-20 00:00:00', DateManufactured = '2022-11-25' "
                                          "WHERE seqKey = ?"),
                           {m_fx->data.scope}));
    auto* w = frmGridArrayAdd::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"), &m_previewGrid);
    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("seqKey"), m_fx->data.scope, 1));
    QVERIFY(w->add());
    w->activate();
    frmGridArray* preview = nullptr;
    QTest::mouseClick(w->cmdPrintPreview, Qt::LeftButton);
    preview = m_previewGrid.existing();
    QVERIFY(preview);
    // The preview grid reads its rows a window at a time: its count and
    // columns come from its model.
    const auto recordsetRows = [](const db::Recordset* rs) { return qint64(rs->recordCount()); };
    const auto recordsetField = [](const db::Recordset* rs, const char* f) { return rs->fieldIndex(QLatin1String(f)); };
    // Gives the three grids one interface. The first two answer from their recordsets and the
    // preview from its own model, so the loop below can check them all alike.
    const struct {
        const char* grid;
        QTableView* view;
        std::function<qint64()> rows;
        std::function<int(const char*)> field;
    } grids[] = {{"candidates", w->DataGrid1->view, [&] { return recordsetRows(w->DataGrid1->rs.get()); },
                  [&](const char* f) { return recordsetField(w->DataGrid1->rs.get(), f); }},
                 {"accessories", w->DataGrid2->view, [&] { return recordsetRows(w->DataGrid2->rs.get()); },
                  [&](const char* f) { return recordsetField(w->DataGrid2->rs.get(), f); }},
                 {"preview", preview->DataGrid1, [&] { return preview->rows().rowsKnown(); },
                  [&](const char* f) { return preview->rows().fieldIndex(QLatin1String(f)); }}};
    for (const auto& g : grids) {
        // With a single row in each grid, row 0 is the scope in all of them.
        QCOMPARE(g.rows(), qint64(1));
        const auto shown = [&](const char* field) { return gridShownText(g.view, 0, g.field(field)); };
        // QVERIFY2 rather than QCOMPARE, so that a failure names the grid. The inner parentheses
        // are needed: ": " has to join the QString first, since two plain C strings cannot be
        // added.
        QVERIFY2(shown("curValue") == QStringLiteral("$399.99"), qPrintable(g.grid + (": " + shown("curValue"))));
        QVERIFY2(shown("InsuredValue") == QStringLiteral("$1,234.50"),
                 qPrintable(g.grid + (": " + shown("InsuredValue"))));
        QVERIFY2(shown("dateCurValue") == QStringLiteral("4/20/2024"), qPrintable(g.grid + (": " + shown("dateCurValue"))));
        QVERIFY2(shown("DateManufactured") == QStringLiteral("11/2022"),
                 qPrintable(g.grid + (": " + shown("DateManufactured"))));
    }
}

// The two catalogues treat their history rows differently. A field trip takes its rows with it,
// while a template leaves the copied sheets in place and only their reference to it is cleared.
void TestItemLists::deletingAReferencedCatalogueRow_data()
{
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("checks");   // counts that are 0 after the deletion
    // The 3 in the question is one row from each of the three tables in the checks: each holds at
    // least one before the deletion, and all are empty after it.
    QTest::newRow("field trip")
        << "fieldTripID"
        << "3 history row(s) of items refer to this field trip. Deleting the field trip also deletes those rows. "
           "Delete it?"
        << QStringList{"SELECT count(*) FROM fieldItem", "SELECT count(*) FROM ammoHistory",
                       "SELECT count(*) FROM loadHistory"};
    QTest::newRow("template")
        << "dataSheetID"
        << "1 item data sheet(s) were copied from this data sheet template. They keep their text. Delete the "
           "data sheet template?"
        << QStringList{"SELECT count(*) FROM dataSheetItem WHERE dataSheetID IS NOT NULL"};
}

// Runs the deletion twice on the same row, answered No and then Yes. The No round also proves that
// the rows counted in the checks exist, without which the zeros after Yes would mean nothing.
void TestItemLists::deletingAReferencedCatalogueRow()
{
    QFETCH(QString, keyColumn);
    QFETCH(QString, question);
    QFETCH(QStringList, checks);
    const bool trip = keyColumn == QLatin1String("fieldTripID");
    const qint64 key = trip ? m_fx->data.fieldTrip : m_fx->data.dataSheet;
    // Looks up the table and key for this column, so the count below reads the same row that the
    // view deletes.
    const auto cat = catalogueByKey(keyColumn);
    QVERIFY(cat);
    // Table and column names cannot be bound as parameters, so they are put into the text in
    // quotes; the key itself is bound.
    const QString rows = QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?").arg(cat->table, cat->key);

    ScriptedPrompts prompts;
    // Only prepares the answers and has to come before open(). The Delete key pressed inside the
    // view raises the question, and that takes the queued answer.
    auto pressDelete = [&](Answer answer) {
        // This handler runs after pressDelete() has returned, so it refers only to locals of the
        // test, not to the answer parameter.
        prompts.queueDialog([&](QDialog* d) {
            auto* v = d->findChild<frmMaintGridArrayPrint*>();
            v->DataGrid1->selectRow(keyColumn, key, 1);
            QTest::keyClick(v->DataGrid1->view, Qt::Key_Delete);
            return int(QDialog::Accepted);
        });
        prompts.queueAnswer(answer);
    };
    // Blocks until the queued handler has closed the modal view, so the checks can follow
    // directly.
    auto open = [&] {
        if (trip) {
            frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt, QStringLiteral("Colt"),
                                      {}, {}, &frmMaintGridArrayPrint::showModalView)
                ->printAll();
        } else {
            frmGridForm::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"), {}, {},
                                &frmMaintGridArrayPrint::showModalView)
                ->printAll();
        }
    };
    pressDelete(Answer::No);
    open();
    QCOMPARE(prompts.texts().last(), question);
    QCOMPARE(count(rows, {key}), 1);
    for (const QString& c : checks)
        QVERIFY(count(c) > 0);

    pressDelete(Answer::Yes);
    open();
    QCOMPARE(count(rows, {key}), 0);
    for (const QString& c : checks)
        QCOMPARE(count(c), 0);
    if (!trip)   // the item's data sheet keeps its text
        QCOMPARE(conn().scalar(QStringLiteral("SELECT DataSheet FROM dataSheetItem WHERE itemID = ?"),
                               {m_fx->data.colt}).value().toString(),
                 QStringLiteral("Date: 2020-06-01"));
}

// The commands are also called directly, past their disabled buttons, because the methods
// themselves have to refuse to write.
void TestItemLists::readOnlyUserWritesNothing()
{
    // Set before the launches, so that the windows come up for a read-only user.
    m_fx->session().setAccessLevel(QStringLiteral("1"));
    auto* w = frmMaintGridArrayPrint::launch(arq::runSession(), conn(), QStringLiteral("WishList"), 0, QString());
    w->activate();
    QVERIFY(!w->cmdAddRowDG1->isEnabled());
    QVERIFY(!w->cmdAddSelRowToCol->isEnabled());
    const qint64 before = count(QStringLiteral("SELECT count(*) FROM WishList"));
    w->addRow();
    QTest::keyClick(w->DataGrid1->view, Qt::Key_Delete);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WishList")), before);
    auto* a = frmGridArrayAdd::launch(arq::runSession(), conn(), m_fx->data.winchester, QStringLiteral("Winchester"));
    QVERIFY(!a->remove());
    // The one link is the Winchester's own, so the refused Remove left it in place.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Accesories")), 1);
    auto* f = frmGridForm::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"));
    QVERIFY(!f->saveChanges());
    QVERIFY(!f->cmdUpdate->isEnabled());
}

// "sheets" and "sheet" use the same window and differ in the command: Print All lists the
// templates, Print This Item the item's own sheet.
void TestItemLists::closingTheWindowWhileItsViewIsOpenIsSafe_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("field trips: View/Edit/Print All") << "trips";
    QTest::newRow("ammunition usage: View/Edit/Print All") << "usage";
    QTest::newRow("data sheets: Print All") << "sheets";
    QTest::newRow("data sheets: Print This Item") << "sheet";
}

// A history window is closed and destroyed (the application quitting) while
// the modal view it opened is open: the view goes with it, nothing is
// written and nothing touches the window that is gone.
void TestItemLists::closingTheWindowWhileItsViewIsOpenIsSafe()
{
    QFETCH(QString, command);
    // Row counts of these tables are taken before and after, to show that closing in the middle of
    // a view adds or removes nothing.
    const QStringList tables{QStringLiteral("fieldTrip"), QStringLiteral("fieldItem"), QStringLiteral("ammoHistory"),
                             QStringLiteral("dataSheetItem"), QStringLiteral("WishList")};
    QList<qint64> before;
    for (const QString& t : tables)
        before << count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t));
    // A QPointer turns null when its widget is destroyed, which is how the end of the test knows
    // that the window is really gone.
    QPointer<QWidget> w;
    // Holds the command to run, with a plain pointer to its window. That is enough because it is
    // called once, while the window still exists.
    std::function<void()> open;
    if (command == QLatin1String("trips")) {
        auto* trips = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt,
                                                QStringLiteral("Colt"), {}, {}, &frmMaintGridArrayPrint::showModalView);
        w = trips;
        open = [trips] { trips->printAll(); };
    } else if (command == QLatin1String("usage")) {
        auto* usage = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("Ammo"), m_fx->data.colt,
                                                 QStringLiteral("Colt"), {}, {}, &frmMaintGridArrayPrint::showModalView);
        w = usage;
        open = [usage] { usage->printAll(); };
    } else {
        auto* sheets = frmGridForm::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"), {}, {},
                                           &frmMaintGridArrayPrint::showModalView);
        w = sheets;
        if (command == QLatin1String("sheets"))
            open = [sheets] { sheets->printAll(); };
        else
            open = [sheets] { sheets->printThisItem(); };
    }
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const arqtest::RealDialogs dialogs;
    // Set up before open(), which blocks while the view is shown. The object name picks out the
    // print view, so another modal window would not set off the closing.
    arqtest::CloseWhileModal closer(w, [](QWidget* modal) {
        return modal->objectName() == QLatin1String("frmMaintGridArrayPrintModal");
    });
    // The window is destroyed during this call, so the method returns on an object that no longer
    // exists and must not use its members after the view closes.
    open();
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!w);
    QList<qint64> after;
    for (const QString& t : tables)
        after << count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t));
    QCOMPARE(after, before);
}

// The data sheet's print window shows a sheet of several lines on as many
// lines of its cell, as the data sheet window and the printout do.
void TestItemLists::dataSheetViewKeepsTheLinesOfACell()
{
    const QStringList lines{QStringLiteral("Distance: 100 yd"), QStringLiteral("Elevation: 0"),
                            QStringLiteral("Windage: 1 L")};
    QVERIFY(conn().execute(QStringLiteral("UPDATE dataSheetItem SET DataSheet = ? WHERE itemID = ?"),
                           {lines.join(QStringLiteral("\r\n")), m_fx->data.colt}));
    auto* sheets = frmGridForm::launch(arq::runSession(), conn(), m_fx->data.colt, QStringLiteral("Colt"), {}, {},
                                       &frmMaintGridArrayPrint::showModalView);
    QVERIFY(QTest::qWaitForWindowExposed(sheets));
    ScriptedPrompts prompts;
    int shownLines = 0;
    int oneLine = 0;
    prompts.queueDialog([&](QDialog* d) {
        QTableView* grid = d->findChild<frmMaintGridArrayPrint*>()->DataGrid1->view;
        const QAbstractItemModel* model = grid->model();
        // Finds the column by its header, so the test does not depend on the order of columns.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != QLatin1String("DataSheet"))
                continue;
            // The size hint depends on the font in the option, so it is filled from the grid as it
            // would be for painting.
            QStyleOptionViewItem option;
            option.initFrom(grid->viewport());
            option.font = grid->font();
            option.fontMetrics = grid->fontMetrics();
            oneLine = grid->fontMetrics().lineSpacing();
            // The whole-number division drops cell padding smaller than a line: with a spacing of
            // 16 and a height of 52 the result is 3.
            shownLines = grid->itemDelegate()->sizeHint(option, model->index(0, c)).height() / oneLine;
        }
        return int(QDialog::Accepted);
    });
    sheets->printThisItem();
    // Still 0 if the view did not open or had no DataSheet column, so this fails before the line
    // count is compared.
    QVERIFY(oneLine > 0);
    QCOMPARE(shownLines, int(lines.size()));
}

// Covers the three usual line endings and a cell with many lines. First words differ within a
// sheet, because the test finds each line on the page by its first word.
void TestItemLists::printedDataSheetKeepsTheLinesOfACell_data()
{
    QTest::addColumn<QString>("breakText");
    QTest::addColumn<QStringList>("lines");
    const QStringList card{QStringLiteral("Distance: 100 yd"), QStringLiteral("Elevation: 0"),
                           QStringLiteral("Windage: 1 L")};
    const QStringList chrono{QStringLiteral("Velocity: 2,710 fps"), QStringLiteral("SD: 9.4")};
    QStringList shots;
    // Gives "Shot1: 2703 fps" up to "Shot8: 2724 fps"; the padding keeps two digits after the 27.
    for (int i = 1; i <= 8; ++i)
        shots << QStringLiteral("Shot%1: 27%2 fps").arg(i).arg(i * 3, 2, 10, QLatin1Char('0'));
    QTest::newRow("LF") << "\n" << card;
    QTest::newRow("CR LF") << "\r\n" << chrono;
    QTest::newRow("CR") << "\r" << QStringList{QStringLiteral("Group: 0.8 in"), QStringLiteral("Shots: 5")};
    QTest::newRow("more lines than the grid's row holds") << "\r\n" << shots;
}

// Print This Item of the data sheets window, printed from its view as the
// user does: each line of a cell prints on a text line of its own, under
// the one before, and the row grows to hold them all before the next row.
void TestItemLists::printedDataSheetKeepsTheLinesOfACell()
{
    QFETCH(QString, breakText);
    QFETCH(QStringList, lines);
    QVERIFY(conn().execute(QStringLiteral("UPDATE dataSheetItem SET DataSheet = ? WHERE itemID = ?"),
                           {lines.join(breakText), m_fx->data.colt}));
    // A second sheet for the same item gives the printed grid a row below the tested cell, which
    // shows where that cell ends.
    QVERIFY(conn().execute(QStringLiteral("INSERT INTO dataSheetItem (itemID, dataSheetID, DataSheet) "
                                          "VALUES (?, ?, 'Checked: yes')"),
                           {m_fx->data.colt, m_fx->data.dataSheet}));
    const QString pdf = printFromDataSheetView(&frmGridForm::printThisItem);
    QVERIFY(!pdf.isEmpty());

    // No two lines glued into one text.
    const QString text = arqtest::pdfText(pdf);
    for (int i = 0; i + 1 < lines.size(); ++i) {
        // The last word of one line plus the first of the next: "Distance: 100 yd" followed by
        // "Elevation: 0" would give "ydElevation:" if the break were lost.
        const QString glued = lines.at(i).section(QLatin1Char(' '), -1) + lines.at(i + 1).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(!text.contains(glued), qPrintable(glued + QStringLiteral(" printed glued")));
    }
    // Each line on its own text line, at the cell's left edge, under the one before.
    const QList<arqtest::PdfWord> words = arqtest::pdfWords(pdf);
    QList<arqtest::PdfWord> starts;
    for (const QString& line : lines) {
        const QList<arqtest::PdfWord> found = arqtest::findWords(words, line.section(QLatin1Char(' '), 0, 0));
        // Exactly one match is needed, or the positions compared below could belong to different
        // words.
        QVERIFY2(found.size() == 1, qPrintable(line + QStringLiteral(": its first word printed %1 times").arg(found.size())));
        starts << found.first();
    }
    for (int i = 1; i < starts.size(); ++i) {
        QCOMPARE(starts.at(i).page, starts.first().page);
        // The slack of 1 here and in the checks below allows for small differences in the glyph
        // boxes. Positions grow downwards, so a lower line has the larger top.
        QVERIFY2(qAbs(starts.at(i).box.left() - starts.first().box.left()) < 1, qPrintable(lines.at(i)));
        QVERIFY2(starts.at(i).box.top() >= starts.at(i - 1).box.bottom() - 1, qPrintable(lines.at(i)));
    }
    // The next row starts below the cell's last line.
    const QList<arqtest::PdfWord> next = arqtest::findWords(words, QStringLiteral("Checked:"));
    QCOMPARE(next.size(), 1);
    QCOMPARE(next.first().page, starts.last().page);
    QVERIFY(next.first().box.top() >= starts.last().box.bottom() - 1);
}

namespace {

// The words printed on page inside box, in reading order (line by line from
// the top, each line from the left).
QList<arqtest::PdfWord> wordsIn(const QList<arqtest::PdfWord>& words, int page, const QRectF& box)
{
    QList<arqtest::PdfWord> inside;
    for (const arqtest::PdfWord& w : words) {
        if (w.page == page && w.box.left() >= box.left() - 0.5 && w.box.right() <= box.right() + 0.5
            && w.box.top() >= box.top() - 0.5 && w.box.bottom() <= box.bottom() + 0.5)
            inside << w;
    }
    // Tops no more than 2 apart count as one line and are ordered by their left edge, so 100 and
    // 101.5 share a line while 100 and 112 do not.
    std::sort(inside.begin(), inside.end(), [](const arqtest::PdfWord& a, const arqtest::PdfWord& b) {
        if (qAbs(a.box.top() - b.box.top()) > 2)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    return inside;
}

// The words' texts joined by single spaces, as typed.
QString joined(const QList<arqtest::PdfWord>& words)
{
    QStringList texts;
    for (const arqtest::PdfWord& w : words)
        texts << w.text;
    // The PDF may set "fi" as one glyph.
    return texts.join(QLatin1Char(' ')).normalized(QString::NormalizationForm_KC);
}

} // namespace

// One template tests the wrapping alone; 24 of them also bring in page breaks.
void TestItemLists::printedDataSheetsWrapLongLines_data()
{
    QTest::addColumn<int>("cards");   // the templates that hold the long lines
    QTest::newRow("one template") << 1;
    QTest::newRow("templates over several pages") << 24;
}

// Print All of the data sheets window, printed from its view: a line wider
// than its column prints whole, broken at spaces into lines within the
// column, every word in its order, and the row grows to hold them, the
// next row under it. Over several pages a row is never cut between two
// pages (one that does not fit under the rows before starts the next page),
// and no row runs into the page's footer.
void TestItemLists::printedDataSheetsWrapLongLines()
{
    QFETCH(int, cards);
    const QString description =
        QStringLiteral("Sight settings per range: elevation and windage clicks from a 100 yd zero");
    // Only the middle line is too wide for the column. The short lines around it show that
    // wrapping keeps the template's own breaks.
    const QStringList sheet{QStringLiteral("Date:"),
                            QStringLiteral("Group size at 100 yd with the 4x scope, five shots from the bench "
                                           "after a two-minute rest: measured centre to centre with calipers, "
                                           "cold bore first"),
                            QStringLiteral("Weather:")};
    QVERIFY(conn().execute(QStringLiteral("UPDATE dataSheet SET Name = 'Card01', Description = ?, "
                                          "DataSheetTemplate = ? WHERE dataSheetID = ?"),
                           {description, sheet.join(QLatin1Char('\n')), m_fx->data.dataSheet}));
    // Names in the order the rows are expected to print; the loop below compares each with the one
    // after it. The padded numbers and the final "Zero" keep that order alphabetical as well.
    QStringList names{QStringLiteral("Card01")};
    for (int i = 2; i <= cards; ++i) {
        names << QStringLiteral("Card%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(conn().execute(QStringLiteral("INSERT INTO dataSheet (Name, Description, DataSheetTemplate) "
                                              "VALUES (?, ?, ?)"),
                               {names.last(), description, sheet.join(QLatin1Char('\n'))}));
    }
    // A short last row, so that each long one has a row after it to mark its lower end.
    QVERIFY(conn().execute(QStringLiteral("INSERT INTO dataSheet (Name, Description, DataSheetTemplate) "
                                          "VALUES ('Zero', 'Short', 'Checked: yes')")));
    names << QStringLiteral("Zero");

    const QString pdf = printFromDataSheetView(&frmGridForm::printAll);
    QVERIFY(!pdf.isEmpty());
    const QList<arqtest::PdfWord> words = arqtest::pdfWords(pdf);
    // A column's cells: from the grid's vertical rule at its header's left
    // to the next, on the pages of its band of columns, which follow those
    // of the first band (the Name column's) by the same count of pages.
    struct Column {
        double left = 0, right = 0;
        int pageOffset = 0;
    };
    // The headers repeat on each page of a band, so this count is the number of pages in the first
    // band.
    const QList<arqtest::PdfWord> nameHeaders = arqtest::findWords(words, QStringLiteral("Name"));
    QVERIFY(!nameHeaders.isEmpty());
    // Gives nothing when the header is not printed as often as Name, since the page offset would
    // not hold then, or when no two rules enclose it.
    auto column = [&](const QString& header) -> std::optional<Column> {
        const QList<arqtest::PdfWord> found = arqtest::findWords(words, header);
        if (found.size() != nameHeaders.size())
            return std::nullopt;
        const arqtest::PdfWord& first = found.first();
        QList<double> edges;
        for (const arqtest::PdfRule& rule : arqtest::pdfRules(pdf, first.page))
            if (rule.vertical)
                edges << rule.at;
        std::sort(edges.begin(), edges.end());
        for (int i = 1; i < edges.size(); ++i) {
            // Picks the neighbouring rules around the header's left edge. With rules at 50, 200
            // and 380 and a header at 203, the column runs from 200 to 380.
            if (edges.at(i - 1) <= first.box.left() + 1 && edges.at(i) > first.box.left() + 1)
                return Column{edges.at(i - 1), edges.at(i), first.page - nameHeaders.first().page};
        }
        return std::nullopt;
    };
    const std::optional<Column> descriptionColumn = column(QStringLiteral("Description"));
    const std::optional<Column> sheetColumn = column(QStringLiteral("DataSheetTemplate"));
    QVERIFY(descriptionColumn && sheetColumn);

    // The page of the latest row. It may not go backwards, and at the end it tells how many pages
    // the rows filled.
    int lastPage = 1;
    // Stops before "Zero", which only serves as the row after the last long one.
    for (int i = 0; i + 1 < names.size(); ++i) {
        const QList<arqtest::PdfWord> row = arqtest::findWords(words, names.at(i));
        const QList<arqtest::PdfWord> next = arqtest::findWords(words, names.at(i + 1));
        QVERIFY2(row.size() == 1 && next.size() == 1, qPrintable(names.at(i)));
        const int page = row.first().page;
        QVERIFY(page >= lastPage);
        lastPage = page;
        // The row runs to the next row's top, or to the footer of its page.
        const QList<arqtest::PdfWord> footer = arqtest::findWords(words, QStringLiteral("Page"), page);
        QCOMPARE(footer.size(), 1);
        const double top = row.first().box.top();
        // Where the next row starts on another page, this row may use the space down to its own
        // page's footer.
        const double bottom = next.first().page == page ? next.first().box.top() : footer.first().box.top();
        double grown = top;
        // The name column in this loop hides the lambda above; here it is the band and edges of
        // the cell being read.
        for (const auto& [column, text] : {std::pair{*descriptionColumn, description},
                                           std::pair{*sheetColumn, sheet.join(QLatin1Char(' '))}}) {
            // The row has the same height in each band, so top and bottom from the Name page also
            // hold on the page of this column.
            const QList<arqtest::PdfWord> cell = wordsIn(words, page + column.pageOffset,
                                                         QRectF(QPointF(column.left, top), QPointF(column.right, bottom)));
            // Comparing the whole text catches a word that is missing, cut, out of order, outside
            // its column or down in the footer.
            QCOMPARE(joined(cell), text);
            for (const arqtest::PdfWord& w : cell)
                grown = std::max(grown, w.box.bottom());
        }
        // The long lines were broken: the row grew past the template's own
        // three lines, and the next row is under it.
        QVERIFY2(grown - top > 4 * row.first().box.height(), qPrintable(names.at(i)));
        // Across a page break the two positions cannot be compared, so only rows on the same page
        // are.
        if (next.first().page == page)
            QVERIFY(next.first().box.top() >= grown - 1);
    }
    // lastPage comes from the Name column, so the pages of further column bands do not count; only
    // rows running on to a new page make it larger than 1.
    if (cards > 1)
        QVERIFY2(lastPage > 1, "the templates were to fill more than one page");
}

// Generates main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in this source file, so moc's output has to be included after it.
QTEST_MAIN(TestItemLists)
#include "tst_item_lists.moc"

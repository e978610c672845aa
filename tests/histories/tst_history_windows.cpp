// The history windows on a populated collection: the common frame (window
// places, re-pointing, header sort, the preview hand-off), the field-trip
// and maintenance window (links, due dates) and the ammunition and load
// usage window (usage rows, filters), for a writing and a Read Only user;
// every history window's grid rows at a grown font.
#include "app/run_session.h"
#include "histories/frmGridArrayAdd.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArray.h"
#include "histories/frmMaintGridArray3.h"
#include "histories/frmMaintGridArrayPrint.h"
#include "histories/rules/window_place.h"
#include "support/active_opener.h"
#include "support/fixtures.h"
#include "support/grid_cells.h"
#include "support/outside_sqlite.h"
#include "support/own_writes.h"
#include "support/value_start_check.h"

#include "platform/refused_value.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/widgets/grid_format.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/grid_print_panel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <cmath>

using namespace arq;

class TestHistoryWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // The frame
    void placeRule_data();
    void placeRule();
    void windowTakesAndStoresItsPlace();
    void launcherRepointsTheOpenWindow();
    void cellBeingTypedStoredAsTheWindowGoes_data();
    void cellBeingTypedStoredAsTheWindowGoes();
    void headerClickSortsAHistoryGrid();
    void previewShowsTheWindowsOwnItem();
    // Field trips and maintenance
    void addTwiceRemoveOne();
    void addingAnOperationFillsItsDates();
    void activationRecomputesOnlyWhatChanged();
    // Usage
    void usageGridFollowsTheChosenRows();
    void addedUsageRowCarriesItsKeys();
    void repointingWithAnEmptyCatalogueForgetsFilters();
    void readOnlyUserViewsAndPrintsButWritesNothing();
    void cutCellShowsItsTextInATooltip();
    // Every window
    void rowsFollowTheFont_data();
    void rowsFollowTheFont();
    void rowsShowTwoLinesAtTheStandardFont_data() { rowsFollowTheFont_data(); }
    void rowsShowTwoLinesAtTheStandardFont();
    void typedCellKeptWhenTheWindowComesBack_data() { rowsFollowTheFont_data(); }
    void typedCellKeptWhenTheWindowComesBack();
    void cellRefusedWhenLeftStaysPending_data();
    void cellRefusedWhenLeftStaysPending();
    void openedUnderAHoldTellsOnceAndReadsAfter_data();
    void openedUnderAHoldTellsOnceAndReadsAfter();

private:
    db::Connection& conn() { return *m_fx->databases().adoMainConn; }
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return conn().scalar(sql, params).value().toLongLong();
    }
    // Opens (or points again) the history window of the class named window
    // on the kind, for the fixture's item named item ("" for none).
    HistoryFrame* launch(const QString& window, const QString& kind, const QString& item);
    struct GridCase {
        QString windowClass, kind, item, column, table;
        int lines = 0;
        int leastTwips = 0;
        HistoryFrame* window = nullptr;
        QTableView* view = nullptr;
        db::RecordsetModel* rows = nullptr;
        int field = -1;
    };
    void openGridCase(GridCase& c);
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    // The preview grid window the history windows share, as the main window keeps it.
    PreviewGridKeeper m_previewGrid;
};

void TestHistoryWindows::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    m_fx->session().setAccessLevel(QStringLiteral("3"));
}

void TestHistoryWindows::cleanup()
{
    delete frmMaintGridArray::existing();
    delete frmMaintGridArray3::existing();
    delete frmMaintGridArrayPrint::existing();
    delete frmGridForm::existing();
    delete frmGridArrayAdd::existing();
    delete m_previewGrid.existing();
    m_fx.reset();
}

void TestHistoryWindows::placeRule_data()
{
    QTest::addColumn<WindowPlace>("saved");
    QTest::addColumn<bool>("restored");
    QTest::newRow("left 0: none saved") << WindowPlace{0, 1440, 14400, 14400} << false;
    QTest::newRow("left below 0: none saved") << WindowPlace{-15, 1440, 14400, 14400} << false;
    QTest::newRow("left 1 twip") << WindowPlace{1, 0, 0, 0} << true;
    QTest::newRow("beyond 16 bits (second screen)") << WindowPlace{40000, 1440, 14400, 14400} << true;
}

void TestHistoryWindows::placeRule()
{
    QFETCH(WindowPlace, saved);
    QFETCH(bool, restored);
    const auto r = placeToRestore(saved, 96, 96);
    QCOMPARE(r.has_value(), restored);
    if (r) {
        QCOMPARE(r->x(), int(std::lround(saved.left * 96.0 / 1440)));
        // Stored back, the place is the same whole twips (kept 32-bit).
        if (saved.left % 15 == 0)
            QCOMPARE(placeToStore(*r, 96, 96), saved);
    }
}

void TestHistoryWindows::windowTakesAndStoresItsPlace()
{
    WindowPlace stored;
    const WindowPlace saved{1440, 1440, 12000, 9000};
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt, QStringLiteral("Colt"),
                                        saved, [&stored](const WindowPlace& p) { stored = p; });
    QCOMPARE(w->geometry(), *placeToRestore(saved, w->logicalDpiX(), w->logicalDpiY()));
    w->setGeometry(w->geometry().translated(30, 15));
    const WindowPlace expected = w->currentPlace();
    w->close();
    QCOMPARE(stored, expected);
    QCOMPARE(stored.left, saved.left + int(std::lround(30 * 1440.0 / w->logicalDpiX())));
}

void TestHistoryWindows::launcherRepointsTheOpenWindow()
{
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt, QStringLiteral("Colt 1"));
    QCOMPARE(w->DataGrid2->rs->recordCount(), 1);
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Field Trips for: Colt 1"));
    // Maintenance pressed while it is open: the same window, now for the Winchester's maintenance.
    auto* again = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("Maintenance"), m_fx->data.winchester,
                                            QStringLiteral("Winchester 2"));
    QCOMPARE(again, w);
    QCOMPARE(w->gridType(), QStringLiteral("Maintenance"));
    QCOMPARE(w->itemID(), m_fx->data.winchester);
    QCOMPARE(w->windowTitle(), QStringLiteral("Arquebel - Maintenance Operations for Selected Firearm"));
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Maintenance Operations for: Winchester 2"));
    QCOMPARE(w->cmdAdd->text(), QStringLiteral("Add Operation"));
    QCOMPARE(w->DataGrid2->rs->recordCount(), 0);
    QVERIFY(w->DataGrid1->rs->fieldIndex(QStringLiteral("IntervalInDays")) >= 0);
    // Pressing Maintenance again keeps the catalogue rows at twice the standard height.
    const int height = w->DataGrid1->view->verticalHeader()->defaultSectionSize();
    frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("Maintenance"), m_fx->data.colt, QStringLiteral("Colt 1"));
    QCOMPARE(w->DataGrid1->view->verticalHeader()->defaultSectionSize(), height);
    QCOMPARE(w->DataGrid2->rs->recordCount(), 1);
}

// A field-trip cell typed in (no Enter), then the owner goes to the main
// window (the cell's editor loses the focus to another window, which stores
// nothing) and either closes the history window by its close box or presses
// another item's Field Trips button: the value is stored before the window
// goes or shows the other item.
void TestHistoryWindows::cellBeingTypedStoredAsTheWindowGoes_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("close box") << true;
    QTest::newRow("another item's button") << false;
}

void TestHistoryWindows::cellBeingTypedStoredAsTheWindowGoes()
{
    QFETCH(bool, closeBox);
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt,
                                        QStringLiteral("Colt 1"));
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView* grid = w->DataGrid1->view;
    const QModelIndex cell = w->DataGrid1->model->index(0, w->DataGrid1->rs->fieldIndex(QStringLiteral("Location")));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Typed, not entered"));

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    ScriptedPrompts prompts;
    if (closeBox) {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::sendEvent(w->windowHandle(), &close);
        // Refused at once; the cell is stored from the event loop.
        QCoreApplication::processEvents();
    } else {
        frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.winchester,
                                  QStringLiteral("Winchester 2"));
    }
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join(u'|')));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM fieldTrip WHERE Location = ?"),
                   {QStringLiteral("Typed, not entered")}),
             qint64(1));
}

void TestHistoryWindows::headerClickSortsAHistoryGrid()
{
    conn().execute(QStringLiteral("INSERT INTO fieldTrip (FieldTripDate, Location) VALUES ('2021-01-01', 'Alpha Range')"));
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt, QStringLiteral("Colt"));
    db::Recordset& rs = *w->DataGrid1->rs;
    const int location = rs.fieldIndex(QStringLiteral("Location"));
    for (const char* expected : {"Location ASC", "Location DESC", "Location ASC"}) {
        emit w->DataGrid1->view->horizontalHeader()->sectionClicked(location);
        QCOMPARE(rs.sort(), QString::fromLatin1(expected));
    }
    QCOMPARE(rs.valueAt(0, location).toString(), QStringLiteral("Alpha Range"));
}

void TestHistoryWindows::previewShowsTheWindowsOwnItem()
{
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt, QStringLiteral("Colt"),
                                        {}, {}, {}, &m_previewGrid);
    QTest::mouseClick(w->cmdPrintPreview, Qt::LeftButton);
    frmGridArray* preview = m_previewGrid.existing();
    QVERIFY(preview);
    QCOMPARE(preview->gridCaption(), QStringLiteral("Field Trips for: Colt"));
    QCOMPARE(preview->rows().rowsKnown(), qint64(1));
    QCOMPARE(preview->rows().value(0, preview->rows().fieldIndex(QStringLiteral("itemID"))).toLongLong(),
             m_fx->data.colt);
    // A second preview from the usage window re-points the same preview.
    auto* usage = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("Ammo"), m_fx->data.colt, QStringLiteral("Colt"),
                                             {}, {}, {}, &m_previewGrid);
    QTest::mouseClick(usage->cmdPrintHistoryAll, Qt::LeftButton);
    QCOMPARE(m_previewGrid.existing(), preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Arquebel - All Ammo Usage"));
    QCOMPARE(preview->gridCaption(), QStringLiteral("View/Print Ammo Results for All Firearms"));
    QVERIFY(preview->lblSortMsg->isHidden());
    QCOMPARE(preview->rows().rowsKnown(), qint64(1));
}

void TestHistoryWindows::addTwiceRemoveOne()
{
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.winchester,
                                        QStringLiteral("Winchester"));
    QCOMPARE(w->DataGrid2->rs->recordCount(), 0);
    // Nothing chosen above: Add does nothing and says nothing.
    w->DataGrid1->view->setCurrentIndex({});
    ScriptedPrompts prompts;
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    QCOMPARE(w->DataGrid2->rs->recordCount(), 0);
    QVERIFY(prompts.shown().isEmpty());

    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("fieldTripID"), m_fx->data.fieldTrip));
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    QCOMPARE(w->DataGrid2->rs->recordCount(), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM fieldItem WHERE itemID = ? AND fieldTripID = ?"),
                   {m_fx->data.winchester, m_fx->data.fieldTrip}),
             qint64(2));
    // The new link is the current row, at its Notes column.
    QCOMPARE(w->DataGrid2->view->currentIndex().column(), 6);
    const QVariant removed = w->DataGrid2->currentValue(QStringLiteral("fieldTripItemID"));
    QTest::mouseClick(w->cmdRemove, Qt::LeftButton);
    QCOMPARE(w->DataGrid2->rs->recordCount(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM fieldItem WHERE fieldTripItemID = ?"), {removed}), qint64(0));
    // The field trip itself stays in the catalogue.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM fieldTrip WHERE fieldTripID = ?"), {m_fx->data.fieldTrip}),
             qint64(1));
    QVERIFY(prompts.shown().isEmpty());
}

void TestHistoryWindows::addingAnOperationFillsItsDates()
{
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("Maintenance"), m_fx->data.winchester,
                                        QStringLiteral("Winchester"));
    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("operationID"), m_fx->data.operation));
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    QCOMPARE(w->DataGrid2->rs->recordCount(), 1);
    QCOMPARE(w->DataGrid2->view->currentIndex().column(), 5);
    db::Recordset& rs = *w->DataGrid2->rs;
    const QDate today = QDate::currentDate();
    QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("OperationDate"))).toDateTime().date(), today);
    QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("OperationDueDate"))).toDateTime().date(), today.addDays(90));
}

void TestHistoryWindows::activationRecomputesOnlyWhatChanged()
{
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("Maintenance"), m_fx->data.colt, QStringLiteral("Colt"));
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The interval changed elsewhere: the next activation rewrites the due date.
    QVERIFY(conn().execute(QStringLiteral("UPDATE operation SET IntervalInDays = 10")));
    w->activate();
    const QVariant opDate = conn().scalar(QStringLiteral("SELECT OperationDate FROM operationHistory WHERE itemID = ?"),
                                          {m_fx->data.colt}).value();
    const QDate done = QDate::fromString(opDate.toString().left(10), Qt::ISODate);
    QCOMPARE(QDate::fromString(conn()
                                       .scalar(QStringLiteral("SELECT OperationDueDate FROM operationHistory "
                                                              "WHERE itemID = ?"),
                                               {m_fx->data.colt}).value()
                                       .toString()
                                       .left(10),
                                   Qt::ISODate),
                 done.addDays(10));
    // Activated again with nothing changed: nothing is written.
    const qint64 before = count(QStringLiteral("SELECT total_changes()"));
    w->activate();
    QCOMPARE(count(QStringLiteral("SELECT total_changes()")), before);
}

void TestHistoryWindows::usageGridFollowsTheChosenRows()
{
    // A second ammunition, used by the Colt on the fixture trip.
    conn().execute(QStringLiteral("INSERT INTO ammunition (Name) VALUES ('.45 ACP 230gr')"));
    const qint64 acp = conn().lastInsertId();
    conn().execute(QStringLiteral("INSERT INTO ammoHistory (ammoID, itemID, fieldTripID, RoundsFired) VALUES (?, ?, ?, 7)"),
                   {acp, m_fx->data.colt, m_fx->data.fieldTrip});
    auto* w = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("Ammo"), m_fx->data.colt, QStringLiteral("Colt"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Arquebel - Ammo for Selected Firearm"));
    QCOMPARE(w->usageFilter().catalogueKey, std::optional<qint64>(m_fx->data.ammunition));
    QCOMPARE(w->usageFilter().fieldTripID, std::optional<qint64>(m_fx->data.fieldTrip));
    QCOMPARE(w->DataGrid3->rs->recordCount(), 1);
    QVERIFY(w->cmdAddRowDG3->isEnabled());
    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("ammoID"), acp));
    QCOMPARE(w->usageFilter().catalogueKey, std::optional<qint64>(acp));
    QCOMPARE(w->DataGrid3->rs->recordCount(), 1);
    db::Recordset& rs = *w->DataGrid3->rs;
    QCOMPARE(rs.valueAt(0, rs.fieldIndex(QStringLiteral("RoundsFired"))).toLongLong(), qint64(7));
    // Only the key columns are hidden: the first visible usage column is Shooter.
    QVERIFY(w->DataGrid3->view->isColumnHidden(3));
    QVERIFY(!w->DataGrid3->view->isColumnHidden(4));
}

void TestHistoryWindows::addedUsageRowCarriesItsKeys()
{
    auto* w = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("LoadData"), m_fx->data.colt, QStringLiteral("Colt"));
    QCOMPARE(w->DataGrid3->rs->recordCount(), 0);
    QVERIFY(!w->DataGrid3->view->isEnabled());
    QVERIFY(w->cmdAddRowDG3->isEnabled());
    ScriptedPrompts prompts;
    QTest::mouseClick(w->cmdAddRowDG3, Qt::LeftButton);
    QTest::mouseClick(w->cmdAddRowDG3, Qt::LeftButton);
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join(u'|')));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM loadHistory WHERE itemID = ? AND loadID = ? AND fieldTripID = ?"),
                   {m_fx->data.colt, m_fx->data.load, m_fx->data.fieldTrip}),
             qint64(2));
    QCOMPARE(w->DataGrid3->rs->recordCount(), 2);
    QVERIFY(w->DataGrid3->view->isEnabled());
    QCOMPARE(w->DataGrid3->view->currentIndex().column(), 4);
    // Typing in the new row writes it.
    const QModelIndex shooter = w->DataGrid3->model->index(w->DataGrid3->view->currentIndex().row(), 4);
    QVERIFY(w->DataGrid3->model->setData(shooter, QStringLiteral("Ann")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM loadHistory WHERE Shooter = 'Ann' AND itemID = ?"),
                   {m_fx->data.colt}),
             qint64(1));
    // Delete removes the highlighted row only.
    QVERIFY(w->deleteUsageRow());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM loadHistory WHERE itemID = ?"), {m_fx->data.colt}), qint64(1));
    // A refused write is told and the row stays pending until it is written.
    QVERIFY(conn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON loadHistory "
                                          "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")));
    QTest::mouseClick(w->cmdAddRowDG3, Qt::LeftButton);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.last().text.startsWith(QStringLiteral("The usage row was not saved.")));
    QVERIFY(w->DataGrid3->rs->editMode() == db::EditMode::Add);
    QVERIFY(conn().execute(QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY(w->applyLastChange());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM loadHistory WHERE itemID = ?"), {m_fx->data.colt}), qint64(2));
}

void TestHistoryWindows::repointingWithAnEmptyCatalogueForgetsFilters()
{
    auto* w = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("LoadData"), m_fx->data.colt, QStringLiteral("Colt"));
    QCOMPARE(w->usageFilter().catalogueKey, std::optional<qint64>(m_fx->data.load));
    QVERIFY(conn().execute(QStringLiteral("DELETE FROM ammunition")));
    ScriptedPrompts prompts;
    auto* again = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("Ammo"), m_fx->data.winchester,
                                             QStringLiteral("Winchester"));
    QCOMPARE(again, w);
    QVERIFY(prompts.shown().isEmpty());
    QCOMPARE(w->usageFilter().itemID, m_fx->data.winchester);
    QVERIFY(!w->usageFilter().catalogueKey);
    // The Winchester was taken on no field trip: its usage grid is narrowed by the item alone.
    QVERIFY(!w->usageFilter().fieldTripID);
    QVERIFY(w->DataGrid3->rs->isOpen());
    QCOMPARE(w->DataGrid3->rs->recordCount(), 0);
    QVERIFY(!w->cmdAddRowDG3->isEnabled());
}

void TestHistoryWindows::readOnlyUserViewsAndPrintsButWritesNothing()
{
    m_fx->session().setAccessLevel(QStringLiteral("1"));
    const QString before = arqtest::dataSnapshot(conn());
    auto* maint = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("Maintenance"), m_fx->data.colt, QStringLiteral("Colt"),
                                            {}, {}, {}, &m_previewGrid);
    QVERIFY(QTest::qWaitForWindowActive(maint));
    QVERIFY(!maint->cmdAdd->isEnabled());
    QVERIFY(!maint->cmdRemove->isEnabled());
    QVERIFY(maint->DataGrid2->model->isReadOnly());
    maint->add();
    maint->remove();
    QVERIFY(!maint->DataGrid2->model->setData(maint->DataGrid2->model->index(0, 8), QStringLiteral("typed")));
    // Sorting and the preview work.
    emit maint->DataGrid2->view->horizontalHeader()->sectionClicked(1);
    QCOMPARE(maint->DataGrid2->rs->sort(), QStringLiteral("Name ASC"));
    QTest::mouseClick(maint->cmdPrintPreview, Qt::LeftButton);
    frmGridArray* preview = m_previewGrid.existing();
    QVERIFY(preview);
    QPrinter& printer = preview->Picture1->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_fx->file(QStringLiteral("readonly.pdf"));
    printer.setOutputFileName(pdf);
    {
        ScriptedPrompts prompts;
        prompts.queuePrinter(true);
        QVERIFY(preview->Picture1->print());
    }
    QVERIFY(QFileInfo(pdf).size() > 0);

    auto* usage = frmMaintGridArray3::launch(arq::runSession(), conn(), QStringLiteral("Ammo"), m_fx->data.colt, QStringLiteral("Colt"));
    QVERIFY(!usage->cmdAddRowDG3->isEnabled());
    QVERIFY(!usage->Command1->isEnabled());
    QVERIFY(!usage->DataGrid1->model->allowAddNew());
    usage->addRow();
    QVERIFY(!usage->deleteUsageRow());
    QCOMPARE(arqtest::dataSnapshot(conn()), before);
}

namespace {

int columnOf(const QTableView* grid, const QString& caption)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

} // namespace

// A field trip's location longer than its column shows whole in a tooltip;
// a cell that shows its text whole has none.
void TestHistoryWindows::cutCellShowsItsTextInATooltip()
{
    const QString location =
        QStringLiteral("North Range of the Greater Springfield Rod and Gun Club, bay 14, past the 300 yard berm");
    QVERIFY(conn().execute(QStringLiteral("UPDATE fieldTrip SET Location = ?, Purpose = 'Zero' WHERE fieldTripID = ?"),
                           {location, m_fx->data.fieldTrip}));
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt,
                                        QStringLiteral("Colt"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (HistoryGrid* g : {w->DataGrid1, w->DataGrid2}) {
        QTableView* grid = g->view;
        const int column = columnOf(grid, QStringLiteral("Location"));
        QVERIFY2(column >= 0, qPrintable(grid->objectName()));
        QVERIFY(g->selectRow(QStringLiteral("fieldTripID"), m_fx->data.fieldTrip, column));
        const QModelIndex cell = grid->currentIndex();
        QVERIFY(grid->columnWidth(column) < grid->fontMetrics().horizontalAdvance(location));
        QCOMPARE(arqtest::cellTooltip(grid, cell), location);
        QCOMPARE(arqtest::cellTooltip(grid, cell.siblingAtColumn(columnOf(grid, QStringLiteral("Purpose")))), QString());
    }
}

void TestHistoryWindows::rowsFollowTheFont_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("table");   // where the typed value is stored, in the column's field
    QTest::addColumn<int>("lines");       // lines of text a row holds at least
    QTest::addColumn<int>("leastTwips");  // the height the window gives its rows
    const struct {
        const char* name;
        const char* window;
        const char* kind;
        const char* item;
        const char* grid;
        const char* column;
        const char* table;
        int lines;
        int leastTwips;
    } cases[] = {
        {"field trips", "frmMaintGridArray", "FieldTrip", "colt", "DataGrid1", "Location", "fieldTrip", 2, 0},
        {"maintenance: twice the rows' height", "frmMaintGridArray", "Maintenance", "colt", "DataGrid1", "Name",
         "operation", 4, 0},
        {"ammunition", "frmMaintGridArray3", "Ammo", "colt", "DataGrid1", "Name", "ammunition", 2, 0},
        {"ammunition usage", "frmMaintGridArray3", "Ammo", "colt", "DataGrid3", "Shooter", "ammoHistory", 2, 0},
        {"gunsmithing", "frmMaintGridArrayPrint", "Gunsmithing", "winchester", "DataGrid1", "Gunsmith",
         "gunsmithHistory", 2, 1000},
        {"wish list", "frmMaintGridArrayPrint", "WishList", "", "DataGrid1", "Model", "WishList", 2, 0},
        {"data sheets", "frmGridForm", "DataSheet", "colt", "DataGrid1", "Name", "dataSheet", 2, 800},
        {"accessories", "frmGridArrayAdd", "Accessories", "winchester", "DataGrid2", "Comments", "Firearm", 2, 0},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.window) << QString::fromLatin1(c.kind)
                              << QString::fromLatin1(c.item) << QString::fromLatin1(c.grid)
                              << QString::fromLatin1(c.column) << QString::fromLatin1(c.table) << c.lines
                              << c.leastTwips;
}

HistoryFrame* TestHistoryWindows::launch(const QString& window, const QString& kind, const QString& item)
{
    const qint64 key = item == QLatin1String("colt")         ? m_fx->data.colt
                       : item == QLatin1String("winchester") ? m_fx->data.winchester
                                                             : 0;
    if (window == QLatin1String("frmMaintGridArray"))
        return frmMaintGridArray::launch(arq::runSession(), conn(), kind, key, item);
    if (window == QLatin1String("frmMaintGridArray3"))
        return frmMaintGridArray3::launch(arq::runSession(), conn(), kind, key, item);
    if (window == QLatin1String("frmMaintGridArrayPrint"))
        return frmMaintGridArrayPrint::launch(arq::runSession(), conn(), kind, key, item);
    if (window == QLatin1String("frmGridForm"))
        return frmGridForm::launch(arq::runSession(), conn(), key, item);
    return frmGridArrayAdd::launch(arq::runSession(), conn(), key, item);
}

// Grows the application's font by factor until the guard returned goes.
static auto growApplicationFont(qreal factor)
{
    const QFont normal = QApplication::font();
    QFont larger = normal;
    larger.setPointSizeF(normal.pointSizeF() * factor);
    QApplication::setFont(larger);
    QCoreApplication::processEvents();
    return qScopeGuard([normal] { QApplication::setFont(normal); });
}

// The case of rowsFollowTheFont_data being run: its window opened or pointed
// again, its grid and the column's field found.
void TestHistoryWindows::openGridCase(GridCase& c)
{
    QFETCH(QString, window);
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QString, grid);
    QFETCH(QString, column);
    QFETCH(QString, table);
    QFETCH(int, lines);
    QFETCH(int, leastTwips);
    c = {window, kind, item, column, table, lines, leastTwips};
    c.window = launch(window, kind, item);
    QVERIFY(QTest::qWaitForWindowExposed(c.window));
    c.view = c.window->findChild<QTableView*>(grid);
    QVERIFY(c.view);
    c.rows = qobject_cast<db::RecordsetModel*>(c.view->model());
    QVERIFY(c.rows && c.rows->recordset()->recordCount() > 0);
    c.field = c.rows->recordset()->fieldIndex(column);
    QVERIFY2(c.field >= 0, qPrintable(column));
}

// The application's font grown to 175 % while a history window is open: the
// rows of its edited grid hold a cell's editor and their lines of the font,
// never lower than the window made them, and a value typed into a cell is
// saved with no prompt.
void TestHistoryWindows::rowsFollowTheFont()
{
    GridCase c;
    openGridCase(c);
    if (QTest::currentTestFailed())
        return;

    const auto restore = growApplicationFont(1.75);
    QCOMPARE(c.view->font().pointSizeF(), QApplication::font().pointSizeF());

    const int needed = arqtest::cellEditorHeight(c.view->font());
    const int textLines = int(std::ceil(c.lines * QFontMetricsF(c.view->font()).height()));
    const int least = twipsToPixels(c.leastTwips, c.window);
    QVERIFY2(c.view->rowHeight(0) >= needed && c.view->rowHeight(0) >= textLines && c.view->rowHeight(0) >= least,
             qPrintable(QStringLiteral("rows of %1 px; the editor needs %2 px, %3 lines %4 px, the window set %5 px")
                            .arg(c.view->rowHeight(0)).arg(needed).arg(c.lines).arg(textLines).arg(least)));

    const QString typed = QStringLiteral("Typed at 175%");
    ScriptedPrompts prompts;
    c.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.window));
    QVERIFY(arqtest::typeIntoCell(c.view, c.rows->index(0, c.field), typed));
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join(u'|')));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(c.table, c.column), {typed}),
             qint64(1));
}

// At the standard font every history window's rows hold their lines of text
// (two, four for the maintenance operations), never lower than the height
// the window gives them, and a text too wide for its column shows whole on
// two lines, not cut with "…" (as the earlier rows of two lines showed it);
// the rows grow with the font.
void TestHistoryWindows::rowsShowTwoLinesAtTheStandardFont()
{
    GridCase c;
    openGridCase(c);
    if (QTest::currentTestFailed())
        return;

    // A text of short words, wider than the column and short enough that
    // wrapped at its words it takes two lines of it.
    const QFontMetrics metrics(c.view->font());
    const int width = c.view->columnWidth(c.field);
    const QStringList words = QStringLiteral("Oak Ridge rifle range, north bay 14, past the berm").split(u' ');
    const int room = 2 * (width - 12) - metrics.horizontalAdvance(QStringLiteral("range, "));
    QString sample = words.first();
    for (int i = 1; metrics.horizontalAdvance(sample + u' ' + words.at(i % words.size())) <= room; ++i)
        sample += u' ' + words.at(i % words.size());
    QVERIFY2(metrics.horizontalAdvance(sample) > width, qPrintable(sample));
    QVERIFY(conn().execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%2\" IS ?").arg(c.table, c.column),
                           {sample, c.rows->index(0, c.field).data(Qt::EditRole)}));
    QCOMPARE(launch(c.windowClass, c.kind, c.item), c.window);   // pointed again: its rows read again
    int row = 0;
    while (row < c.rows->rowCount() && c.rows->index(row, c.field).data(Qt::EditRole).toString() != sample)
        ++row;
    QVERIFY2(row < c.rows->rowCount(), qPrintable(sample));
    const QModelIndex cell = c.rows->index(row, c.field);

    const int textLines = int(std::ceil(c.lines * QFontMetricsF(c.view->font()).height()));
    const int least = twipsToPixels(c.leastTwips, c.window);
    QVERIFY2(c.view->rowHeight(row) >= textLines && c.view->rowHeight(row) >= least,
             qPrintable(QStringLiteral("rows of %1 px; %2 lines need %3 px, the window set %4 px")
                            .arg(c.view->rowHeight(row)).arg(c.lines).arg(textLines).arg(least)));
    QVERIFY2(!arqtest::cellTextElided(c.view, cell),
             qPrintable(QStringLiteral("\"%1\" cut in %2 x %3 px").arg(sample).arg(width).arg(c.view->rowHeight(row))));
    QCOMPARE(arqtest::cellTooltip(c.view, cell), QString());   // shown whole: no tip repeats it

    const int before = c.view->rowHeight(row);
    const auto restore = growApplicationFont(1.2);
    QVERIFY2(c.view->rowHeight(row) > before, qPrintable(QString::number(c.view->rowHeight(row))));
}

// A cell of every history window typed in and not entered; the owner goes
// to another window and comes back (the window activated again, as a click
// on its title bar does): the editor is still open on its row with the text
// typed, nothing stored meanwhile, and Enter stores it on that row.
void TestHistoryWindows::typedCellKeptWhenTheWindowComesBack()
{
    GridCase c;
    openGridCase(c);
    if (QTest::currentTestFailed())
        return;
    // The last row: not the one the window makes current when activated.
    int row = c.rows->rowCount() - 1;
    if (c.rows->isNewRowLine(row))
        --row;
    const QModelIndex cell = c.rows->index(row, c.field);
    const QVariant stored = cell.data(Qt::EditRole);
    const QString typed = QStringLiteral("Typed before a look elsewhere");
    c.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.window));
    c.view->setFocus();
    c.view->setCurrentIndex(cell);
    c.view->edit(cell);
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(c.view->indexWidget(cell));
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, typed);

    ScriptedPrompts prompts;
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    c.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.window));
    QCoreApplication::processEvents();
    QVERIFY2(editor && c.view->indexWidget(cell) == editor, "the cell's editor went");
    QCOMPARE(editor->text(), typed);
    QCOMPARE(cell.data(Qt::EditRole), stored);   // nothing stored behind the owner's back

    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join(u'|')));
    QVERIFY(!c.view->indexWidget(cell));
    QCOMPARE(c.rows->index(row, c.field).data(Qt::EditRole).toString(), typed);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(c.table, c.column), {typed}),
             qint64(1));
}

void TestHistoryWindows::cellRefusedWhenLeftStaysPending_data()
{
    QTest::addColumn<QString>("next");   // the store after the first refusal
    QTest::addColumn<QString>("hold");   // the other program: "reader", or "writer" (BEGIN EXCLUSIVE)
    QTest::newRow("Enter in the cell") << "Enter" << "reader";
    QTest::newRow("the window's close box") << "close box" << "reader";
    QTest::newRow("the window's Close button") << "Close button" << "reader";
    QTest::newRow("another item's button") << "another item" << "reader";
    QTest::newRow("the collection closing") << "closing" << "reader";
    QTest::newRow("Enter in the cell, writer") << "Enter" << "writer";
    QTest::newRow("the collection closing, writer") << "closing" << "writer";
}

// A Field Trips cell typed in, then left for the lower grid while another
// program reads the collection, or holds its write lock (where reads fail
// too): the store is refused and told, and the cell
// keeps its editor with the text typed. The next store (Enter in the cell,
// the close box, the Close button, another item's button, the collection
// closing) is refused again while that program holds it, and reported (the
// window stays open on
// its item); once it has finished, the same store writes the value on the
// cell's row.
void TestHistoryWindows::cellRefusedWhenLeftStaysPending()
{
    QFETCH(QString, next);
    QFETCH(QString, hold);
    auto* w = frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.colt,
                                        QStringLiteral("Colt 1"));
    const QPointer<frmMaintGridArray> window(w);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView* grid = w->DataGrid1->view;
    const QModelIndex cell = w->DataGrid1->model->index(0, w->DataGrid1->rs->fieldIndex(QStringLiteral("Location")));
    const QString stored = cell.data(Qt::EditRole).toString();
    const QString typed = QStringLiteral("Typed while another program reads");
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    const auto storedCount = [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM fieldTrip WHERE Location = ?"), {typed});
    };

    ScriptedPrompts prompts;
    arqtest::OutsideHold other(m_fx->collectionPath(), hold, 120);
    QVERIFY(other.holding());
    QTableView* lower = w->DataGrid2->view;
    QTest::mouseClick(lower->viewport(), Qt::LeftButton, {}, lower->visualRect(w->DataGrid2->model->index(0, 0)).center());
    QCoreApplication::processEvents();
    QCOMPARE(prompts.shown().size(), 1);
    const QString told = QStringLiteral("Item \"Colt 1\":\nLocation in Field Trips for Selected Firearm was not saved.\n"
                                        "The collection is in use by another program.\n"
                                        "It stays shown; leaving it or Exit saves it.");
    QCOMPARE(prompts.last().text, told);
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");
    QCOMPARE(editor->text(), typed);
    QCOMPARE(cell.data(Qt::EditRole).toString(), stored);

    // The next store, refused again while the reader reads.
    const auto store = [&] {
        if (next == QLatin1String("Enter")) {
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        } else if (next == QLatin1String("close box")) {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            QApplication::sendEvent(w->windowHandle(), &close);
            QCoreApplication::processEvents();
        } else if (next == QLatin1String("Close button")) {
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
            QCoreApplication::processEvents();
        } else if (next == QLatin1String("another item")) {
            frmMaintGridArray::launch(arq::runSession(), conn(), QStringLiteral("FieldTrip"), m_fx->data.winchester,
                                      QStringLiteral("Winchester 2"));
        } else {
            return w->storePending().refused();
        }
        return QList<RefusedValue>();
    };
    const QList<RefusedValue> refused = store();
    if (next == QLatin1String("closing")) {
        QCOMPARE(prompts.shown().size(), 1);   // handed to the closing, untold
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().what, QStringLiteral("Location in Field Trips for Selected Firearm"));
        QCOMPARE(refused.first().item, QStringLiteral("Colt 1"));
        QCOMPARE(refused.first().typed.toString(), typed);
        QVERIFY(refused.first().heldByAnotherProgram());
    } else {
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.last().text, told);
    }
    QVERIFY2(window && window->isVisible(), "the window closed with its value refused");
    QCOMPARE(w->itemID(), m_fx->data.colt);   // still on the rows the value was typed on
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");
    QCOMPARE(editor->text(), typed);
    QVERIFY(other.end());
    QCOMPARE(storedCount(), qint64(0));
    prompts.clear();
    QVERIFY(store().isEmpty());
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join(u'|')));
    QCOMPARE(storedCount(), qint64(1));
    if (next == QLatin1String("close box") || next == QLatin1String("Close button"))
        QTRY_VERIFY(!window);
    else if (next == QLatin1String("another item"))
        QCOMPARE(w->itemID(), m_fx->data.winchester);
    else
        QVERIFY(!editor || !editor->isVisible());
}

void TestHistoryWindows::openedUnderAHoldTellsOnceAndReadsAfter_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::newRow("field trips: two grids") << "frmMaintGridArray" << "FieldTrip" << "colt";
    QTest::newRow("ammunition: three grids") << "frmMaintGridArray3" << "Ammo" << "colt";
    QTest::newRow("gunsmithing") << "frmMaintGridArrayPrint" << "Gunsmithing" << "winchester";
    QTest::newRow("data sheets") << "frmGridForm" << "DataSheet" << "colt";
    QTest::newRow("accessories") << "frmGridArrayAdd" << "Accessories" << "winchester";
}

// A history window opened, from another window, while another program
// holds the collection's write lock (BEGIN EXCLUSIVE, where reads wait too):
// its rows could not be read, told once for all its grids in a notice on the
// window itself, which is on top after OK; each grid shows no rows, says
// across its top that they could not be read and takes no typing, and the
// window's writing buttons (Add, Remove, ...) are off. Once that program has
// finished the window reads them by itself, writing nothing.
void TestHistoryWindows::openedUnderAHoldTellsOnceAndReadsAfter()
{
    QFETCH(QString, window);
    QFETCH(QString, kind);
    QFETCH(QString, item);
    // The rows the window shows when nothing holds the collection.
    HistoryFrame* w = launch(window, kind, item);
    QVERIFY(w);
    QMap<QString, int> rows;
    for (const QTableView* grid : w->findChildren<QTableView*>())
        rows[grid->objectName()] = grid->model()->rowCount();
    // The buttons that write, and whether they work when the rows are read.
    const QStringList writing{"cmdAdd", "cmdRemove", "cmdAddRowDG1", "cmdCancelAddRowDG1", "cmdUpdate",
                              "cmdAddSelRowToCol", "Command1", "cmdAddRowDG3"};
    QMap<QString, bool> works;
    for (const QString& name : writing)
        if (const auto* b = w->findChild<QPushButton*>(name))
            works[name] = b->isEnabled();
    QVERIFY(works.values().contains(true));
    delete w;
    const QString writes = arqtest::ownWrites(conn());

    // The window it is opened from is the active one.
    arqtest::ActiveOpener opener;
    QVERIFY(opener.active());

    ScriptedPrompts prompts;
    auto other = std::make_unique<arqtest::OutsideHold>(m_fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(other->holding());
    QElapsedTimer clock;
    clock.start();
    w = launch(window, kind, item);
    QCoreApplication::processEvents();
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("The rows of this list could not be read.\n"
                                                        "The collection is in use by another program.\n"
                                                        "Nothing was changed. The window reads them again by itself.")});
    QCOMPARE(arq::shownOn(prompts).value(0).data(), static_cast<QObject*>(w));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    for (const QString& name : works.keys())
        QVERIFY2(!w->findChild<QPushButton*>(name)->isEnabled(), qPrintable(name));
    const auto notReadLines = [](QTableView* grid) {
        const QLabel* line = grid->viewport()->findChild<QLabel*>(QStringLiteral("lblNotRead"));
        return line && line->isVisibleTo(grid) ? line->text() : QString();
    };
    // One wait for the other program, not one for each grid.
    QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
    for (QTableView* grid : w->findChildren<QTableView*>()) {
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(!grid->isEnabled());
        QCOMPARE(notReadLines(grid), QStringLiteral("These rows could not be read. They take no typing until they "
                                                    "are read; the window reads them again by itself."));
        // Said in the window's text colour, on the grid that takes no entry.
        const QLabel* line = grid->viewport()->findChild<QLabel*>(QStringLiteral("lblNotRead"));
        const QPalette::ColorGroup group = line->isEnabled() ? QPalette::Active : QPalette::Disabled;
        QCOMPARE(line->palette().color(group, line->foregroundRole()),
                 w->palette().color(QPalette::Active, QPalette::WindowText));
        QCOMPARE(line->palette().color(group, line->backgroundRole()),
                 line->palette().color(QPalette::Active, line->backgroundRole()));
    }
    QVERIFY(other->end());
    other.reset();
    const auto readAgain = [&] {
        for (QTableView* grid : w->findChildren<QTableView*>())
            if (!grid->isEnabled() || grid->model()->rowCount() != rows.value(grid->objectName()))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readAgain(), 5000);
    for (QTableView* grid : w->findChildren<QTableView*>())
        QCOMPARE(notReadLines(grid), QString());
    for (auto it = works.cbegin(); it != works.cend(); ++it)
        QCOMPARE(w->findChild<QPushButton*>(it.key())->isEnabled(), it.value());
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(arqtest::ownWrites(conn()), writes);
}

QTEST_MAIN(TestHistoryWindows)
#include "tst_history_windows.moc"

// The List Edits tab: choosing a list, editing, adding and deleting rows in
// its grid, the header sort, saving on leaving the grid and the refill of
// the main window's combo boxes.
#include "app/startup.h"
#include "platform/prompts_about.h"
#include "lookups/list_edits.h"
#include "support/party_controls.h"
#include "lookups/lookup_lists.h"
#include "main_window_harness.h"
#include "lookups/list_edits_page.h"
#include "main_window/tab_switch.h"
#include "transactions/party_page.h"

#include "core/rules/access_levels.h"
#include "platform/db/recordset.h"
#include "platform/refused_value.h"
#include "platform/session.h"
#include "platform/widgets/recordset_model.h"
#include "platform/widgets/twips.h"
#include "support/grid_cells.h"
#include "support/outside_sqlite.h"
#include "support/value_start_check.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace lookupstest;
using arqtest::typeIntoCell;

namespace {

// Shows the tab page holding the control, as the user does to look at it.
void showPageOf(frmCollection* w, QWidget* control)
{
    // The control lies inside one page at most, so the loop needs no early end. If no page holds
    // it, the current tab stays as it was.
    for (int i = 0; i < w->SSTab1->count(); ++i)
        if (w->SSTab1->widget(i)->isAncestorOf(control))
            w->SSTab1->setCurrentIndex(i);
}

// The index of the page in SSTab1. It has to follow the order of the tabs, as enterListEdits only
// checks that this index became the current one.
constexpr int kListEditsTab = 4;

// The List Edits page of the open main window.
arq::ListEditsPage* listEdits()
{
    // The window is dereferenced without a check, so a test must have opened its harness before it
    // calls this or any helper built on it.
    return arq::loadedMainWindow()->tabListEdits;
}
constexpr int kDescriptionTab = 1;

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The window shown and active, on the List Edits tab.
bool enterListEdits(frmCollection* w)
{
    // The tests depend on focus moving between widgets, and that needs an active window. False is
    // returned when the window does not become active in time or the tab does not change.
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    w->SSTab1->setCurrentIndex(kListEditsTab);
    return w->SSTab1->currentIndex() == kListEditsTab;
}

// The user picks the entry in the selector.
void chooseList(frmCollection* w, const QString& entry)
{
    // An entry that is not in the selector gives -1, which clears the choice. Setting the index in
    // code does not emit activated, as only a user's pick does, so the signal is sent by hand
    // afterwards.
    const int i = w->tabListEdits->cmbSelectTable->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    w->tabListEdits->cmbSelectTable->setCurrentIndex(i);
    emit w->tabListEdits->cmbSelectTable->activated(i);
}

int column(const QString& field)
{
    // Field numbers of the recordset serve as column numbers of the grid's model; hidden columns
    // keep their number. A list must have been chosen, or there is no recordset to ask.
    return listEdits()->shownRecordset()->fieldIndex(field);
}

// The grid row showing the value in the field, or -1.
int rowOf(const QString& field, const QString& value, int occurrence = 0)
{
    // Searches only the rows the model has fetched so far, so a long list has to be scrolled to
    // its end first. The comparison is exact, letter case included.
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    // The countdown runs only on rows that match, because the value is compared first. With
    // occurrence 1 and "Dayton" twice, the first match turns 1 into 0 and the second is returned.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column(field)).data(Qt::EditRole).toString() == value && occurrence-- == 0)
            return r;
    return -1;
}

// Clears what an earlier step selected, so that the Delete key applies to this row alone. A test
// that needs several rows selected has to build the selection itself.
void deleteRow(QTableView* grid, int row)
{
    grid->setFocus();
    grid->clearSelection();
    grid->selectRow(row);
    QTest::keyClick(grid, Qt::Key_Delete);
}

// The focus leaves the grid for the list selector.
void leaveGrid(frmCollection* w)
{
    // Losing the focus is what makes the page save the list and have it read again. The events are
    // run so that work posted by the focus change is done before the test looks at the result.
    w->tabListEdits->cmbSelectTable->setFocus();
    QCoreApplication::processEvents();
}

// Table and column names are put into the statement's text, since SQL takes no bound parameter in
// their place; only the value is bound. The comparison is SQL's, so a Null never counts.
qint64 count(MainWindowHarness& h, const QString& table, const QString& col, const QString& value)
{
    return h.conn()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, col), {value}).value()
        .toLongLong();
}

} // namespace

// Each test builds its own harness and so starts from a fresh window. The usual path is
// enterListEdits, chooseList, an edit or deletion in the grid, then leaveGrid; an edit marks the
// list as edited, and a successful save on leaving clears the mark and emits LookupLists::changed
// once.
class TestListEdits : public QObject {
    Q_OBJECT
private slots:
    void chooseEachList_data();
    void chooseEachList();
    void beforeAnyChoice();
    void viewingWritesNothing();
    void changesReachDatabaseAndCombos_data();
    void changesReachDatabaseAndCombos();
    void personChangeRefillsPersonCombosAtOnce();
    void headerClickTogglesSort();
    void referencedPersonIsNotDeleted();
    void readOnlyUserChangesNothing();
    void failedWriteIsReported();
    void failedSaveLeavesListUnsaved();
    void oneOfTwoEqualEntries_data();
    void oneOfTwoEqualEntries();
    void longListComesAsTheGridScrolls();
    void cutValueShowsWholeInATooltip();
    void rowsFollowTheFont_data();
    void rowsFollowTheFont();
    void typedCellKeptWhenTheWindowComesBack();
    void cellRefusedUnderAReadStaysPending();
    void listChosenUnderAHold();
};

void TestListEdits::chooseEachList_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<bool>("keyHidden");
    QTest::addColumn<bool>("rowsAdded");
    // The lists with a hidden first column are those whose first field is seqKey. Person is the
    // one list without a line for new rows; it is also the one that starts in descending order.
    const struct { const char* entry; const char* sort; const char* first; bool hidden; bool add; } lists[] = {
        {"Appraiser", "appraiser ASC", "appraiser", false, true},
        {"Caliber Or Gauge", "CalOrGauge ASC", "CalOrGauge", false, true},
        {"City", "City ASC", "City", false, true},
        {"Disposition Alien Residence", "ResDOC ASC", "ResDOC", false, true},
        {"Disposition ID", "DispID ASC", "DispID", false, true},
        {"Importer", "IMPCode ASC", "IMPCode", false, true},
        {"Manufacturer", "MFGCode ASC", "MFGCode", false, true},
        {"MetalFinish", "Finish ASC", "seqKey", true, true},
        {"Model", "Model ASC", "Model", false, true},
        {"Nationality", "LongName ASC", "seqKey", true, true},
        {"NRA Condition", "ConditionCode ASC", "ConditionCode", false, true},
        {"Person", "busName DESC", "seqKey", true, false},
        {"State", "State ASC", "State", false, true},
        {"StockOrGripType", "Type ASC", "seqKey", true, true},
        {"StorageLocation", "Location ASC", "seqKey", true, true},
        {"Type", "Type ASC", "Type", false, true},
        {"Zip", "Zip ASC", "Zip", false, true},
    };
    // Each row is named after its selector entry, so one list can be run alone. A list added to
    // the program needs a row here as well as the new count in the test.
    for (const auto& l : lists)
        QTest::newRow(l.entry) << QString::fromUtf8(l.entry) << QString::fromUtf8(l.sort)
                               << QString::fromUtf8(l.first) << l.hidden << l.add;
}

void TestListEdits::chooseEachList()
{
    QFETCH(QString, entry);
    QFETCH(QString, sort);
    QFETCH(QString, firstField);
    QFETCH(bool, keyHidden);
    QFETCH(bool, rowsAdded);
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QVERIFY(enterListEdits(w));
    // The program's table of lists and the selector must agree in number. A list missing from
    // either is caught here before anything is chosen.
    QCOMPARE(arq::editableLists().size(), 17);
    QCOMPARE(items(w->tabListEdits->cmbSelectTable).size(), 17);

    // Person first: whatever comes after it takes back the hint and the new-row line.
    chooseList(w, QStringLiteral("Person"));
    chooseList(w, entry);

    // The entry shown in the selector leads to the lookup list behind it. The comparison below is
    // of pointers: the grid must work on the shared recordset itself, not on a second one opened
    // on the same table.
    const arq::EditableList* list = arq::editableList(entry);
    QVERIFY(list);
    arq::db::Recordset* rs = listEdits()->shownRecordset();
    // The list the Description and party fields are filled from.
    QCOMPARE(rs, w->lookupLists().recordset(list->list));
    QCOMPARE(listEdits()->listCaption(), entry);
    QCOMPARE(rs->sort(), sort);
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    QCOMPARE(w->tabListEdits->DataGridTableEdits->model(), m);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), firstField);
    // Only the key column may be hidden; the loop below makes sure that hiding it for one list
    // left no other column hidden for the next.
    QCOMPARE(w->tabListEdits->DataGridTableEdits->isColumnHidden(0), keyHidden);
    for (int c = 1; c < m->columnCount(); ++c)
        QVERIFY(!w->tabListEdits->DataGridTableEdits->isColumnHidden(c));
    QCOMPARE(m->allowAddNew(), rowsAdded);
    // A list with 5 records shows 6 rows when rows can be added and 5 when not. This holds only
    // for lists short enough to be fetched at once; a longer one shows fewer rows until it is
    // scrolled.
    QCOMPARE(qint64(m->rowCount()), rs->recordCount() + (rowsAdded ? 1 : 0));
    QCOMPARE(m->isNewRowLine(m->rowCount() - 1), rowsAdded);
    QCOMPARE(w->tabListEdits->lblHint1->text(), rowsAdded ? arq::insertRowHint() : QString());
    // With fewer than two records any order would pass, so the check is left out.
    if (rs->recordCount() > 1) {
        // The rows stand in the starting order.
        const int sortField = rs->fieldIndex(sort.section(u' ', 0, 0));
        // The first word of the sort text is the field, "busName" from "busName DESC". Only the
        // two ends of the list are compared, so this proves the direction and not the place of
        // every row.
        const QString first = rs->valueAt(0, sortField).toString();
        const QString last = rs->valueAt(rs->recordCount() - 1, sortField).toString();
        // Letter case is ignored, and equal values at both ends pass in either direction.
        QVERIFY(sort.endsWith(u"DESC") ? first.compare(last, Qt::CaseInsensitive) >= 0
                                       : first.compare(last, Qt::CaseInsensitive) <= 0);
    }

    // Each shown column is as wide as its caption and its values (a long
    // value up to 2000 twips), also after a requery.
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    // Returns the columns that are too narrow with their actual and needed widths, or an empty
    // text when all fit. Comparing with the empty text makes a failure name the columns.
    const auto captionsFit = [grid] {
        QStringList cut;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            // QTableView declares sizeHintForColumn protected while its base class has it public,
            // hence the cast. The cap of 2000 twips is about 133 pixels at 96 dpi.
            const int values = qMin(static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c),
                                    arq::twipsToPxX(2000, grid));
            // The caption is never capped, only the values are. With a caption of 60 pixels and
            // values of 300 the column needs about 133; with a caption of 160 it needs 160.
            const int needed = qMax(grid->horizontalHeader()->sectionSizeHint(c), values);
            if (!grid->isColumnHidden(c) && grid->columnWidth(c) < needed)
                cut << QStringLiteral("%1: %2 px of %3").arg(grid->model()->headerData(c, Qt::Horizontal).toString())
                           .arg(grid->columnWidth(c)).arg(needed);
        }
        return cut.join(QStringLiteral(", "));
    };
    QCOMPARE(captionsFit(), QString());

    // A requery (as after a save) keeps the key column hidden.
    QVERIFY(!rs->requery().failed());
    // Resetting the model can bring hidden columns back, so the hiding and the widths have to hold
    // again after the rows were read anew.
    QCOMPARE(w->tabListEdits->DataGridTableEdits->isColumnHidden(0), keyHidden);
    QCOMPARE(captionsFit(), QString());

    // Text that names no list keeps the list, but shows the first column and the hint.
    w->tabListEdits->cmbSelectTable->setEditText(entry.toLower() + QStringLiteral("x"));
    // Setting the edit text does not emit activated, so the handler is called directly. For "City"
    // the text is "cityx", which differs by more than letter case and therefore matches no entry.
    listEdits()->selectTableClick();
    QCOMPARE(listEdits()->shownRecordset(), rs);
    QCOMPARE(listEdits()->listCaption(), entry);
    // This holds for lists with a hidden key too, and the hint below appears even for Person,
    // whose own choice leaves it empty. The recordset and caption stay, so only the outward look
    // is reset.
    QVERIFY(!w->tabListEdits->DataGridTableEdits->isColumnHidden(0));
    QCOMPARE(w->tabListEdits->lblHint1->text(), arq::insertRowHint());
    QVERIFY(h.prompts.texts().isEmpty());
}

void TestListEdits::beforeAnyChoice()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // The spy is made after the window opened, so the reads that belong to opening are not
    // counted.
    QSignalSpy listsRead(&w->lookupLists(), &arq::LookupLists::changed);
    const QString before = databaseData(h.conn());
    QVERIFY(enterListEdits(w));
    QVERIFY(w->tabListEdits->cmbSelectTable->currentText().isEmpty());
    QVERIFY(!listEdits()->shownRecordset());
    QCOMPARE(listEdits()->gridModel()->rowCount(), 0);
    QCOMPARE(listEdits()->gridModel()->columnCount(), 0);
    // Both handlers are called with no recordset behind the grid, as a stray click or edit signal
    // could do. They must return quietly and mark no list.
    listEdits()->headClick(0);
    listEdits()->afterColUpdate();
    QVERIFY(!listEdits()->listEdited(QStringLiteral("City")));
    // Leaving the tab is one of the moments at which edited lists are saved. With nothing edited
    // it must neither read a list nor write to the database.
    w->SSTab1->setCurrentIndex(kDescriptionTab);
    QCOMPARE(listsRead.count(), 0);   // no list was read again
    QVERIFY(h.prompts.texts().isEmpty());
    QCOMPARE(databaseData(h.conn()), before);
}

void TestListEdits::viewingWritesNothing()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // Null texts in a list and in the person list are shown as they are, not stored as blanks.
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES ('Ruger', NULL)")));
    // The row above was inserted past the recordsets already open, so they are opened again to
    // have its Null description among the rows viewed.
    QVERIFY(w->openCollectionRecordsets());
    const QString before = databaseData(h.conn());
    // Two measures are kept because each misses something: the data would look the same after a
    // value was written and put back, whereas the count of changes would have grown.
    const qint64 changes = totalChanges(h.conn());
    QVERIFY(enterListEdits(w));
    for (const arq::EditableList& list : arq::editableLists()) {
        // Every list goes through both ways out, first the focus leaving the grid and then the tab
        // being changed, so a write on either path for any list shows up in the totals below.
        chooseList(w, list.entry);
        QCOMPARE(listEdits()->listCaption(), list.entry);
        w->tabListEdits->DataGridTableEdits->setFocus();
        leaveGrid(w);
        w->SSTab1->setCurrentIndex(kDescriptionTab);
        w->SSTab1->setCurrentIndex(kListEditsTab);
    }
    w->SSTab1->setCurrentIndex(kDescriptionTab);
    QCOMPARE(totalChanges(h.conn()), changes);
    QCOMPARE(databaseData(h.conn()), before);
    QVERIFY(h.prompts.texts().isEmpty());
}

void TestListEdits::changesReachDatabaseAndCombos_data()
{
    // An empty oldValue means a row is added and an empty newValue that one is deleted; the test
    // skips the checks that have no value to look for. The combos are object names in the main
    // window.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QStringList>("combos");
    QTest::newRow("City edited") << "City" << "edit" << "City" << "City" << "Dayton" << "Xenia"
                                 << QStringList{"ComboDispCity", "ComboRecCity"};
    QTest::newRow("Zip added") << "Zip" << "add" << "Zip" << "Zip" << "" << "45403"
                               << QStringList{"ComboDispZip", "ComboRecZip"};
    QTest::newRow("State deleted") << "State" << "delete" << "State" << "State" << "OH" << ""
                                   << QStringList{"ComboDispState", "ComboRecState"};
    QTest::newRow("Appraiser edited") << "Appraiser" << "edit" << "Appraiser" << "appraiser" << "Bob Appraiser"
                                      << "Ann Appraiser" << QStringList{"comboAppraisedBy"};
    QTest::newRow("Model added") << "Model" << "add" << "Model" << "Model" << "" << "Model 19"
                                 << QStringList{"ComboModel"};
    QTest::newRow("MetalFinish deleted") << "MetalFinish" << "delete" << "MetalFinish" << "Finish" << "Nickel"
                                         << "" << QStringList{"ComboMetalFinish"};
    QTest::newRow("StorageLocation added") << "StorageLocation" << "add" << "StorageLocation" << "Location" << ""
                                           << "Safe 2" << QStringList{"ComboStorageLocation"};
    // The selector's entry and the table can differ: this list is stored in NRAConditions. That is
    // why the list and the table are separate columns here.
    QTest::newRow("NRA Condition edited") << "NRA Condition" << "edit" << "NRAConditions" << "ConditionCode"
                                          << "Fair" << "Fine" << QStringList{"comboCondition"};
    QTest::newRow("Disposition ID deleted") << "Disposition ID" << "delete" << "DispID" << "DispID"
                                            << "Driver License" << "" << QStringList{"ComboDispID"};
}

void TestListEdits::changesReachDatabaseAndCombos()
{
    QFETCH(QString, list);
    QFETCH(QString, action);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);
    QFETCH(QStringList, combos);
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QSignalSpy listsRead(&w->lookupLists(), &arq::LookupLists::changed);
    QVERIFY(enterListEdits(w));
    chooseList(w, list);
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    arq::db::Recordset* rs = listEdits()->shownRecordset();

    // Each way of changing a list goes through the grid as a user would, and all three must meet
    // the same checks afterwards.
    if (action == u"edit") {
        QVERIFY(typeIntoCell(grid, m->index(rowOf(field, oldValue), column(field)), newValue));
    } else if (action == u"add") {
        // Record positions count from 1, so the current record is the first one. Typing into the
        // last line must add a record and not overwrite the one the recordset stands on.
        QCOMPARE(rs->absolutePosition(), qint64(1));
        const QModelIndex newLine = m->index(m->rowCount() - 1, column(field));
        QVERIFY(m->isNewRowLine(newLine.row()));
        QVERIFY(typeIntoCell(grid, newLine, newValue));
        // The new record takes the place of the line typed into and a fresh line follows it. With
        // 3 records before, there are 4 records and 5 rows now.
        QCOMPARE(m->rowCount(), int(rs->recordCount()) + 1);
    } else {
        deleteRow(grid, rowOf(field, oldValue));
    }
    QVERIFY(h.prompts.texts().isEmpty());
    // Stored at once; the list is marked, its combo boxes not yet touched.
    if (!newValue.isEmpty())
        QCOMPARE(count(h, table, field, newValue), qint64(1));
    // For an added row there is no old value, and counting empty texts would say nothing about the
    // change.
    if (!oldValue.isEmpty())
        QCOMPARE(count(h, table, field, oldValue), qint64(0));
    // The mark is what makes leaving the grid save and reread the list; without it the boxes would
    // never learn of the change.
    QVERIFY(listEdits()->listEdited(list));
    for (const QString& name : combos) {
        // The box is looked up by object name, and a name that no longer exists gives null. The
        // check comes before items(), which dereferences its argument.
        const QComboBox* combo = w->findChild<QComboBox*>(name);
        QVERIFY2(combo, qPrintable(name));
        QVERIFY(!items(combo).contains(newValue) || newValue.isEmpty());
    }

    // The mark is gone only after the save succeeded, and the single signal shows that one edited
    // list does not cause all the others to be read again.
    leaveGrid(w);
    QVERIFY(!listEdits()->listEdited(list));
    QCOMPARE(listsRead.count(), 1);   // the list was read again once
    // The pages showing it are hidden: their boxes wait until they are shown.
    for (const QString& name : combos)
        QVERIFY(!items(w->findChild<QComboBox*>(name)).contains(newValue) || newValue.isEmpty());
    // The pointer taken before the save is still used here: the list is read again into the same
    // recordset, so the grid and other holders need not be handed a new one.
    QCOMPARE(rs->recordCount(), h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).value().toLongLong());

    w->SSTab1->setCurrentIndex(kDescriptionTab);
    for (const QString& name : combos) {
        // Opening the page on which the box lies is what fills it. Some boxes lie on other pages
        // than Description, so each one's own page is brought to the front first.
        showPageOf(w, w->findChild<QComboBox*>(name));
        const QStringList shown = items(w->findChild<QComboBox*>(name));
        if (!newValue.isEmpty())
            QVERIFY2(shown.contains(newValue), qPrintable(name));
        if (!oldValue.isEmpty())
            QVERIFY2(!shown.contains(oldValue), qPrintable(name));
    }
    QCOMPARE(listsRead.count(), 1);   // showing the pages read nothing again
    QVERIFY(h.prompts.texts().isEmpty());
}

void TestListEdits::personChangeRefillsPersonCombosAtOnce()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QSignalSpy listsRead(&w->lookupLists(), &arq::LookupLists::changed);
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("Person"));
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    QVERIFY(typeIntoCell(w->tabListEdits->DataGridTableEdits, m->index(rowOf("lastName", "Jones"), column("lastName")),
                         QStringLiteral("Jonas")));
    // The record is read by its key, so the test also proves that the change went to the person
    // edited and not to another row.
    QCOMPARE(h.conn().scalar(QStringLiteral("SELECT lastName FROM Person WHERE seqKey = ?"), {h.fx->data.maryJones}).value()
                 .toString(),
             QStringLiteral("Jonas"));
    QVERIFY(listEdits()->listEdited(QStringLiteral("Person")));
    const QString jonas = QStringLiteral("Jonas, Mrs., Mary, B, ");
    // The change is already in the table, but the box still has its old entries: storing a cell
    // and refilling the boxes are separate steps.
    QVERIFY(!items(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecName")).contains(jonas));

    leaveGrid(w);
    QVERIFY(!listEdits()->listEdited(QStringLiteral("Person")));
    // No tab is changed before this check. Unlike the boxes of the other lists, which wait until
    // their page is shown, the two person boxes must be up to date while their pages are still
    // hidden.
    for (const QComboBox* c : {arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecName"), arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispName")}) {
        QVERIFY(items(c).contains(jonas));
        QVERIFY(!items(c).contains(QStringLiteral("Jones, Mrs., Mary, B, ")));
    }
    QCOMPARE(listsRead.count(), 1);   // the persons alone were read again
    QVERIFY(h.prompts.texts().isEmpty());
}

void TestListEdits::headerClickTogglesSort()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("Person"));
    arq::db::Recordset* rs = listEdits()->shownRecordset();
    QHeaderView* header = w->tabListEdits->DataGridTableEdits->horizontalHeader();
    // Clicks the middle of the header section, away from its edges, where a press would resize the
    // column instead. The viewport position takes horizontal scrolling into account.
    const auto click = [&](const QString& field) {
        const int c = rs->fieldIndex(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
    };
    // Reads the recordset rather than the grid, so the sort is checked at its source; the grid is
    // compared separately once the last order is set.
    const auto firstLastName = [&] { return rs->valueAt(0, rs->fieldIndex("lastName")).toString(); };

    QCOMPARE(rs->sort(), QStringLiteral("busName DESC"));
    QCOMPARE(rs->valueAt(0, rs->fieldIndex("busName")).toString(), QStringLiteral("Frontier Arms LLC"));
    // A click on the field already sorted turns its direction round, DESC to ASC and back. A click
    // on another field starts at ASC whatever the direction was before, as the lastName clicks
    // show.
    click(QStringLiteral("busName"));
    QCOMPARE(rs->sort(), QStringLiteral("busName ASC"));
    click(QStringLiteral("busName"));
    QCOMPARE(rs->sort(), QStringLiteral("busName DESC"));
    click(QStringLiteral("lastName"));
    QCOMPARE(rs->sort(), QStringLiteral("lastName ASC"));
    QCOMPARE(firstLastName(), QString());   // the business has no last name
    click(QStringLiteral("lastName"));
    QCOMPARE(rs->sort(), QStringLiteral("lastName DESC"));
    QCOMPARE(firstLastName(), QStringLiteral("Smith"));
    QCOMPARE(w->tabListEdits->DataGridTableEdits->model()->index(0, rs->fieldIndex("lastName")).data().toString(),
             QStringLiteral("Smith"));

    // The order stays on the list when another is chosen; choosing the list again restores it.
    chooseList(w, QStringLiteral("City"));
    QCOMPARE(rs->sort(), QStringLiteral("lastName DESC"));
    chooseList(w, QStringLiteral("Person"));
    // Choosing Person again does not bring back the user's last order, lastName DESC, but the
    // starting order of the list.
    QCOMPARE(rs->sort(), QStringLiteral("busName DESC"));
    QVERIFY(h.prompts.texts().isEmpty());
}

void TestListEdits::referencedPersonIsNotDeleted()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // This person is named by no record, which gives the test one row that may be deleted beside
    // those that may not.
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Person (seqKey, firstName, lastName, Known) "
                                  "VALUES (5, 'Walter', 'Unused', 0)")));
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("Person"));
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    // Taken after the insert, so the comparison below also shows that the unused person survived
    // the refused deletion of two rows.
    const QString before = databaseData(h.conn());

    // Mary Jones is the party of a disposition, John Smith (the first) of an acquisition.
    for (const QString& last : {QStringLiteral("Jones"), QStringLiteral("Smith")}) {
        // Earlier prompts are dropped in each round, so that the comparison with a list of one
        // text proves exactly one message per attempt.
        h.prompts.clear();
        deleteRow(grid, rowOf("lastName", last));
        QCOMPARE(h.prompts.texts(), QStringList{arq::personInUseText()});
        QCOMPARE(h.prompts.last().title, arq::applicationTitle());
    }
    // A selection holding one of them deletes none.
    h.prompts.clear();
    // The selection is built through the selection model, because deleteRow and selectRow would
    // replace the first row by the second. Both rows have to be selected when the key arrives.
    grid->clearSelection();
    grid->selectionModel()->select(grid->model()->index(rowOf("lastName", "Unused"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(rowOf("lastName", "Jones"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(h.prompts.texts(), QStringList{arq::personInUseText()});
    QCOMPARE(databaseData(h.conn()), before);
    // A refused deletion must not mark the list, or leaving the grid would save and reread it for
    // nothing.
    QVERIFY(!listEdits()->listEdited(QStringLiteral("Person")));

    // A person no record names goes.
    h.prompts.clear();
    // The same person that could not go along with Jones a moment ago can be deleted alone, so the
    // refusal came from the other row in the selection.
    deleteRow(grid, rowOf("lastName", "Unused"));
    QVERIFY(h.prompts.texts().isEmpty());
    QCOMPARE(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Person WHERE seqKey = 5")).value().toLongLong(), 0);
    QVERIFY(listEdits()->listEdited(QStringLiteral("Person")));
    leaveGrid(w);
    // Parts a person does not have keep their separators in the caption, so the text searched for
    // has to include the empty places.
    QVERIFY(!items(arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecName")).contains(QStringLiteral("Unused, , Walter, , ")));
    // The fifth person, added by this test, is gone and the four others remain after the list was
    // read again.
    QCOMPARE(listEdits()->shownRecordset()->recordCount(), qint64(4));
}

void TestListEdits::readOnlyUserChangesNothing()
{
    MainWindowHarness h;
    // The harness is opened with another argument than in the other tests; from here on the window
    // must behave as for a user who may look but not change.
    QVERIFY(h.open(QStringLiteral("1")));
    frmCollection* w = h.w();
    const QString before = databaseData(h.conn());
    QVERIFY(enterListEdits(w));
    // The selector is disabled, so such a user cannot even bring a list into the grid. The steps
    // further down go round this barrier to test the ones behind it.
    QVERIFY(!w->tabListEdits->cmbSelectTable->isEnabled());
    QVERIFY(!listEdits()->shownRecordset());
    QCOMPARE(listEdits()->gridModel()->rowCount(), 0);

    // Even bound by code, the grid takes no change.
    w->tabListEdits->cmbSelectTable->setEditText(QStringLiteral("City"));
    // Disabling a widget stops the user's input but not calls from code, so this still binds the
    // City list to the grid.
    listEdits()->selectTableClick();
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    // As many rows as records means that there is no line for a new one, although City normally
    // has it.
    QCOMPARE(qint64(m->rowCount()), listEdits()->shownRecordset()->recordCount());
    // Two barriers are tested: the flag keeps an editor from opening, and setData refuses a value
    // that reaches the model without one.
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!m->setData(m->index(0, 0), QStringLiteral("Xenia")));
    deleteRow(w->tabListEdits->DataGridTableEdits, 0);
    // The list has one text, from the Delete key. The refused setData above added none, so only an
    // action of the user is answered with a message.
    QCOMPARE(h.prompts.texts(), QStringList{arq::readOnlyRefusalText()});
    leaveGrid(w);
    w->SSTab1->setCurrentIndex(kDescriptionTab);
    QCOMPARE(databaseData(h.conn()), before);
}

void TestListEdits::failedWriteIsReported()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QSignalSpy listsRead(&w->lookupLists(), &arq::LookupLists::changed);
    // The trigger makes SQLite abort every UPDATE of a City row with this text, while inserts,
    // deletions and reads still work. The text must come through to the message.
    QVERIFY(h.exec(QStringLiteral("CREATE TRIGGER noCityChange BEFORE UPDATE ON City "
                                  "BEGIN SELECT RAISE(ABORT, 'City rows are locked'); END")));
    const QString before = databaseData(h.conn());
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("City"));
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    // The helper's result tells that the text was typed into the cell, not that it was stored; the
    // refusal is looked for in the prompts.
    QVERIFY(typeIntoCell(w->tabListEdits->DataGridTableEdits, m->index(rowOf("City", "Dayton"), 0), QStringLiteral("Xenia")));
    // The message may come only when the event loop runs again, so the check is repeated for a
    // while instead of made once.
    QTRY_COMPARE(h.prompts.shown().size(), 1);
    // Told as a refused field edit is: what was not saved first, then the cause.
    QVERIFY(h.prompts.last().text.startsWith(QStringLiteral("The change to the City list was not saved.\n")));
    QVERIFY(h.prompts.last().text.contains(QStringLiteral("City rows are locked")));
    QCOMPARE(h.prompts.last().icon, arq::Icon::Warning);
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Save Error"));
    // Nothing was stored, so the list stays unmarked, the cell no longer shows the typed city, and
    // leaving the grid has nothing to read again.
    QVERIFY(!listEdits()->listEdited(QStringLiteral("City")));
    QCOMPARE(rowOf("City", "Xenia"), -1);
    leaveGrid(w);
    QCOMPARE(listsRead.count(), 0);
    QCOMPARE(databaseData(h.conn()), before);
}

void TestListEdits::failedSaveLeavesListUnsaved()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QSignalSpy listsRead(&w->lookupLists(), &arq::LookupLists::changed);
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("City"));
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    // This first change is stored before the trigger exists, so the list is marked as edited when
    // the later save fails.
    QVERIFY(typeIntoCell(w->tabListEdits->DataGridTableEdits, m->index(rowOf("City", "Dayton"), 0), QStringLiteral("Xenia")));
    QVERIFY(listEdits()->listEdited(QStringLiteral("City")));

    // The row still being edited when the grid is left cannot be stored.
    QVERIFY(h.exec(QStringLiteral("CREATE TRIGGER noCityChange BEFORE UPDATE ON City "
                                  "BEGIN SELECT RAISE(ABORT, 'City rows are locked'); END")));
    arq::db::Recordset* rs = listEdits()->shownRecordset();
    // Starts from the first record, so that the search does not depend on where the edit above
    // left the position.
    rs->moveFirst();
    rs->find(QStringLiteral("City"), QStringLiteral("="), QStringLiteral("Springfield"));
    // The value is set on the recordset directly and not yet stored. This stands for a row still
    // being edited, which the page has to store when the grid is left.
    rs->setValue(QStringLiteral("City"), QStringLiteral("Kettering"));
    leaveGrid(w);
    QCOMPARE(h.prompts.shown().size(), 1);
    QVERIFY(h.prompts.last().text.contains(QStringLiteral("City rows are locked")));
    // The mark from the first change must outlive the failed save. If it were cleared, the boxes
    // would never be refilled with the city that was stored.
    QVERIFY(listEdits()->listEdited(QStringLiteral("City")));
    QCOMPARE(listsRead.count(), 0);
    QCOMPARE(rs->text(QStringLiteral("City")), QStringLiteral("Kettering"));   // the typed value is kept

    // Once the table takes it, the next save stores it and marks the list.
    QVERIFY(h.exec(QStringLiteral("DROP TRIGGER noCityChange")));
    h.prompts.clear();
    // The focus has to enter the grid again before it can leave it; that second leaving is the
    // next attempt to save.
    w->tabListEdits->DataGridTableEdits->setFocus();
    leaveGrid(w);
    QVERIFY(h.prompts.texts().isEmpty());
    QVERIFY(!listEdits()->listEdited(QStringLiteral("City")));
    QCOMPARE(listsRead.count(), 1);
    // The first argument of the signal names the list that was read again, so receivers can refill
    // only the boxes that show it.
    QCOMPARE(listsRead.at(0).at(0).value<arq::LookupList>(), arq::LookupList::City);
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Kettering")), qint64(1));
    // The change made before the trigger is still there: the failed save neither undid it nor
    // stored it twice.
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Xenia")), qint64(1));
}

void TestListEdits::oneOfTwoEqualEntries_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("edited") << "edit";
    QTest::newRow("deleted") << "delete";
}

void TestListEdits::oneOfTwoEqualEntries()
{
    QFETCH(QString, action);
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // The table takes a second row with the same text. The two cannot be told apart by their
    // value, so the program has to write to the row and not to the text.
    QVERIFY(h.exec(QStringLiteral("INSERT INTO City (City) VALUES ('Dayton')")));
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("City"));
    // Occurrence 1 asks for the second match; a result below zero would mean that the duplicate is
    // not in the grid.
    const int second = rowOf("City", "Dayton", 1);
    QVERIFY(second >= 0);
    if (action == u"edit")
        QVERIFY(typeIntoCell(w->tabListEdits->DataGridTableEdits, listEdits()->gridModel()->index(second, 0),
                             QStringLiteral("Kettering")));
    else
        deleteRow(w->tabListEdits->DataGridTableEdits, second);
    leaveGrid(w);
    // Exactly one must be left. A statement that picked its row by the city's name alone would
    // have changed both, and the count would be 0.
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Dayton")), qint64(1));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Kettering")),
             qint64(action == u"edit" ? 1 : 0));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Springfield")), qint64(1));
    QVERIFY(h.prompts.texts().isEmpty());
}

void TestListEdits::longListComesAsTheGridScrolls()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    constexpr int kExtra = 1000;
    {
        // One transaction spares a commit for each of the thousand rows. The braces end it before
        // the list is read again.
        arq::db::Transaction tx(h.conn());
        // The numbers are padded to four digits, so that the order as text is the order of the
        // numbers: "List 0900" comes before "List 1000", as "List 900" would not.
        for (int i = 0; i < kExtra; ++i)
            QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Model (Model) VALUES (?)"),
                                     {QStringLiteral("List %1").arg(i, 4, 10, QLatin1Char('0'))}));
        QVERIFY(tx.commit());
    }
    // The rows were inserted straight into the table, so the list the window already holds does
    // not know them until it is read again.
    QVERIFY(!w->lookupLists().recordset(arq::LookupList::Model)->requery().failed());
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("Model"));
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    // The recordset counts every record, whereas the model counts only what it has handed to the
    // grid. The difference between the two is what this test is about.
    const qint64 rows = listEdits()->shownRecordset()->recordCount();
    QVERIFY(rows > kExtra);

    // The grid starts with the first rows; the line that adds a row waits for the last.
    QVERIFY(m->rowCount() < rows);
    QVERIFY(m->canFetchMore({}));
    // The last row shown so far must be a record. A line for new rows at this point would stand in
    // the middle of the list.
    QVERIFY(!m->isNewRowLine(m->rowCount() - 1));
    QCOMPARE(m->index(0, column(QStringLiteral("Model"))).data(Qt::EditRole),
             listEdits()->shownRecordset()->valueAt(0, column(QStringLiteral("Model"))));

    // Scrolling to the end brings every row, then the line.
    for (int i = 0; i < 100 && m->canFetchMore({}); ++i) {
        // Each scroll to the bottom makes the view ask for more rows, which moves the bottom
        // further down. The limit of 100 rounds ends the test if the model never finishes.
        grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY(!m->canFetchMore({}));
    QCOMPARE(qint64(m->rowCount()), rows + 1);
    QVERIFY(m->isNewRowLine(m->rowCount() - 1));

    // A row of the last batches is written like any other, and the line adds one.
    const int row = rowOf(QStringLiteral("Model"), QStringLiteral("List 0900"));
    // At least the 900 entries from "List 0000" to "List 0899" stand before it in ascending order,
    // so this row was certainly not among the first ones fetched.
    QVERIFY(row > 256);
    QVERIFY(typeIntoCell(grid, m->index(row, column(QStringLiteral("Model"))), QStringLiteral("List 0900 changed")));
    QCOMPARE(count(h, QStringLiteral("Model"), QStringLiteral("Model"), QStringLiteral("List 0900 changed")), qint64(1));
    QCOMPARE(count(h, QStringLiteral("Model"), QStringLiteral("Model"), QStringLiteral("List 0900")), qint64(0));
    QCoreApplication::processEvents();   // the first cell's editor goes
    QVERIFY(m->isNewRowLine(m->rowCount() - 1));
    grid->scrollToBottom();
    QVERIFY(typeIntoCell(grid, m->index(m->rowCount() - 1, column(QStringLiteral("Model"))), QStringLiteral("Added last")));
    QCOMPARE(count(h, QStringLiteral("Model"), QStringLiteral("Model"), QStringLiteral("Added last")), qint64(1));
    // The count is the records from before, the one just added and the fresh line after it.
    QCOMPARE(qint64(m->rowCount()), rows + 2);
    QVERIFY(h.prompts.shown().isEmpty());
}

// A value wider than its column shows whole in a tooltip; one that shows
// whole has none.
void TestListEdits::cutValueShowsWholeInATooltip()
{
    const QString name = QStringLiteral("Featherstonehaugh Antique Arms & Militaria Company of Springfield, LLC");
    MainWindowHarness h;
    // The connections are opened ahead of the window, so that the long name is already in the
    // table when the window reads its lists.
    QVERIFY(h.fx->openConnections());
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES ('FAAM', ?)"), {name}));
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("Manufacturer"));
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    const int row = rowOf(QStringLiteral("Description"), name);
    QVERIFY(row >= 0);
    const QModelIndex cell = listEdits()->gridModel()->index(row, column(QStringLiteral("Description")));
    // The precondition of the test: if the column were wide enough for the name, no tooltip would
    // be due and the next check would fail for the wrong reason.
    QVERIFY(grid->columnWidth(cell.column()) < grid->fontMetrics().horizontalAdvance(name));
    QCOMPARE(arqtest::cellTooltip(grid, cell), name);
    // The short code in the same row fits its column, and an empty text stands for no tooltip.
    QCOMPARE(arqtest::cellTooltip(grid, cell.siblingAtColumn(column(QStringLiteral("MFGCode")))), QString());
}

void TestListEdits::rowsFollowTheFont_data()
{
    QTest::addColumn<bool>("applicationFont");
    QTest::newRow("application's font") << true;
    QTest::newRow("window's font") << false;
}

// The fonts grown half as large again while the grid is open: its rows grow
// with them and a cell's editor has the height its text needs.
void TestListEdits::rowsFollowTheFont()
{
    QFETCH(bool, applicationFont);
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("City"));
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    arq::db::RecordsetModel* m = listEdits()->gridModel();
    const int before = grid->rowHeight(0);

    const QFont normal = QApplication::font();
    // The application's font outlives the test. The guard puts it back on every way out, also when
    // a failed check returns early.
    const auto restore = qScopeGuard([normal] { QApplication::setFont(normal); });
    QFont larger = normal;
    // A font of 10 points becomes one of 15, enough for rows that kept their old height to be too
    // low for the editor.
    larger.setPointSizeF(normal.pointSizeF() * 1.5);
    if (applicationFont)
        QApplication::setFont(larger);
    else
        w->setFont(larger);
    QCoreApplication::processEvents();
    // Both ways must reach the grid: set on the application, or set on the window and inherited by
    // its children. The heights mean nothing until this holds.
    QCOMPARE(grid->font().pointSizeF(), larger.pointSizeF());

    // Being taller than before is not enough, as the row could have grown too little; it must also
    // have the height the editor needs in the new font.
    const int needed = arqtest::cellEditorHeight(grid->font());
    QVERIFY2(grid->rowHeight(0) > before && grid->rowHeight(0) >= needed,
             qPrintable(QStringLiteral("rows of %1 px, %2 px before; the editor needs %3 px")
                            .arg(grid->rowHeight(0)).arg(before).arg(needed)));
    QVERIFY(typeIntoCell(grid, m->index(rowOf(QStringLiteral("City"), QStringLiteral("Dayton")), 0),
                         QStringLiteral("Xenia")));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Xenia")), qint64(1));
    QVERIFY(h.prompts.texts().isEmpty());
}

namespace {

// The main window open on the City list, "Xenia" typed over "Dayton" in
// its cell, without Enter: the cell's editor (null when none opened).
QPointer<QLineEdit> typeCityWithoutEnter(MainWindowHarness& h, QPersistentModelIndex& cell)
{
    // Opening and entering the tab happen in here, so callers pass a harness that is not yet open.
    // A null result leaves the cell index invalid or without an editor.
    frmCollection* w = h.w();
    if (!h.open() || !enterListEdits(w))
        return nullptr;
    chooseList(w, QStringLiteral("City"));
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    // A persistent index follows its row if rows are inserted or moved, so callers can later ask
    // for the editor of this very record.
    cell = listEdits()->gridModel()->index(rowOf("City", "Dayton"), column("City"));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The guarded pointer turns null when the view deletes the editor. The callers rely on this to
    // notice that the editor went, instead of reading a deleted widget.
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    if (editor) {
        editor->setFocus();
        // With the old text selected, the keys replace "Dayton" instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Xenia"));
    }
    return editor;
}

} // namespace

// A City typed in and not entered; the owner goes to another window and
// comes back: the editor is still open on its row with the text typed,
// nothing stored meanwhile, and Enter stores it on that row.
void TestListEdits::typedCellKeptWhenTheWindowComesBack()
{
    MainWindowHarness h;
    QPersistentModelIndex cell;
    const QPointer<QLineEdit> editor = typeCityWithoutEnter(h, cell);
    QVERIFY(editor);
    frmCollection* w = h.w();
    QTableView* grid = w->tabListEdits->DataGridTableEdits;
    // Kept as a plain number so that the check after Enter looks at the same place in the grid:
    // "Xenia" must appear where "Dayton" stood, not at its place in the sort order.
    const int row = cell.row();

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
    // The widget must be the same one, not a new editor opened on return; a new one would have
    // lost the cursor and the typed text.
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the cell's editor went");
    QCOMPARE(editor->text(), QStringLiteral("Xenia"));
    // "Dayton" still counted once proves that going to another window did not store the half-typed
    // value.
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Dayton")), qint64(1));

    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(h.prompts.texts().isEmpty());
    QCOMPARE(listEdits()->gridModel()->index(row, column("City")).data(Qt::EditRole).toString(), QStringLiteral("Xenia"));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Xenia")), qint64(1));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Dayton")), qint64(0));
}

// A City typed while another program reads the collection: Enter is
// refused and told, and the cell keeps its editor with the text typed; a
// click on another City leaves it, refused and told again, its editor kept
// on its row; the list is not saved when the grid is left. The collection
// closing while the program still reads is refused again and hands the
// value to the closing; once the program has finished, Enter stores it on
// its own row.
void TestListEdits::cellRefusedUnderAReadStaysPending()
{
    MainWindowHarness h;
    QPersistentModelIndex cell;
    const QPointer<QLineEdit> editor = typeCityWithoutEnter(h, cell);
    QVERIFY(editor);
    frmCollection* w = h.w();
    QSignalSpy listsRead(&w->lookupLists(), &arq::LookupLists::changed);
    QTableView* grid = w->tabListEdits->DataGridTableEdits;

    arqtest::OutsideReader reader(h.fx->collectionPath(), 60);
    // Enter must not come before the other program holds its read, or the value would simply be
    // stored and nothing refused.
    QVERIFY(reader.waitUntilReading());
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(h.prompts.shown().size(), 1);
    const QString told = QStringLiteral("The change to the City list was not saved.\n"
                                        "The collection is in use by another program.\n"
                                        "It stays shown; leaving it or Exit saves it.");
    QCOMPARE(h.prompts.last().text, told);
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");
    QCOMPARE(editor->text(), QStringLiteral("Xenia"));
    // Another tab, then List Edits again, the editor in front: the value is
    // not told again and waits in its editor.
    QTRY_VERIFY(editor->hasFocus());
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QCoreApplication::processEvents();
    // The count stays at one through both tab changes. Showing the joined texts makes a failure
    // say which message came too much.
    QVERIFY2(h.prompts.shown().size() == 1, qPrintable(h.prompts.texts().join(u'|')));
    w->SSTab1->setCurrentIndex(arq::TabListEdits);
    QCoreApplication::processEvents();
    QVERIFY2(h.prompts.shown().size() == 1, qPrintable(h.prompts.texts().join(u'|')));
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");
    QCOMPARE(editor->text(), QStringLiteral("Xenia"));
    editor->setFocus();
    QCoreApplication::processEvents();
    // The owner clicks another City: the cell is left, refused and told
    // once more, and its editor stays on its row while the current cell
    // moves to the one clicked.
    const QModelIndex other = cell.model()->index(cell.row() == 0 ? 1 : 0, cell.column());
    // Read before the click, so that the end of the test can check that this row kept its value
    // although it became the current one.
    const QString otherCity = other.data(Qt::EditRole).toString();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
    QTRY_COMPARE(h.prompts.shown().size(), 2);
    QCoreApplication::processEvents();
    // Checked a second time after the events have run, as the wait above stops at the second
    // message and would not notice a third one close behind.
    QCOMPARE(h.prompts.shown().size(), 2);
    QCOMPARE(h.prompts.last().text, told);
    QCOMPARE(grid->currentIndex(), other);
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");
    QCOMPARE(editor->text(), QStringLiteral("Xenia"));
    leaveGrid(w);
    // No signal came, so the list was not read again. A read at this point would have replaced the
    // rows under the open editor.
    QCOMPARE(listsRead.count(), 0);
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");

    // Tries to store what is still open and hands back what was refused instead of showing a
    // message, so that the caller can deal with it. The editor stays open through this too.
    const arq::PendingValues pending = w->tabListEdits->storePending();
    QCOMPARE(pending.refused().size(), 1);
    QCOMPARE(pending.refused().first().what, QStringLiteral("The change to the City list"));
    QCOMPARE(pending.refused().first().typed.toString(), QStringLiteral("Xenia"));
    // The reason is kept with the value, so a caller can tell a collection that is busy for now
    // from a value the table will not take.
    QVERIFY(pending.refused().first().heldByAnotherProgram());
    QVERIFY2(editor && grid->indexWidget(cell) == editor, "the refused value's editor went");
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Xenia")), qint64(0));

    QVERIFY(reader.end());
    QCoreApplication::processEvents();
    // The refusals told so far are dropped, so that the check after Enter sees only what this last
    // attempt shows.
    h.prompts.clear();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Xenia")), qint64(1));
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("Dayton")), qint64(0));
    // The clicked city is still there once: the value went to the row of its editor, not to the
    // grid's current row.
    QCOMPARE(count(h, QStringLiteral("City"), QStringLiteral("City"), otherCity), qint64(1));
    // The view may delete the editor at once or only hide it first; either counts as closed. The
    // pointer is tested first because it may be null.
    QVERIFY(!editor || !editor->isVisible());
}

// The List Edits tab entered while another program holds the collection's
// write lock (BEGIN EXCLUSIVE, where reads wait too): the list it shows
// cannot be read again, which is told once in a notice on the main window;
// the grid shows no row as stored, says across its top that the list could
// not be read and takes no typing. Once that program has finished the page
// reads the list by itself and shows its rows, the one the other program
// saved among them; nothing is written.
void TestListEdits::listChosenUnderAHold()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    QVERIFY(enterListEdits(w));
    chooseList(w, QStringLiteral("Manufacturer"));
    // This count includes the line for a new row. With 2 manufacturers it is 3, and once the
    // outside row has been read it must be 4.
    const int rows = listEdits()->gridModel()->rowCount();
    QVERIFY(rows > 0);
    // The tab is left first because entering it again, further down, is what makes the page read
    // the list.
    w->SSTab1->setCurrentIndex(kDescriptionTab);
    QCOMPARE(arqtest::outsideOnce(h.fx->collectionPath(),
                                  QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) "
                                                 "VALUES ('Outside', 'Saved by another program')")),
             QStringLiteral("ok"));
    // Taken after the outside insert, so whatever is counted from here on would have been written
    // by the window itself.
    const qint64 changes = totalChanges(h.conn());
    h.prompts.clear();

    // Held by pointer, so that the test can end the hold and drop the object half way, while the
    // window goes on.
    auto other = std::make_unique<arqtest::OutsideHold>(h.fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(other->holding());
    w->SSTab1->setCurrentIndex(kListEditsTab);
    QCoreApplication::processEvents();
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("The list Manufacturer could not be read.\n"
                                                           "The collection is in use by another program.\n"
                                                           "Nothing was changed. It takes no typing until it is read; "
                                                           "the page reads it again by itself.")});
    // Rows from before are not left standing, since they could differ from what the other program
    // saved. No rows, read-only and no line for new ones together keep anyone from typing on stale
    // data.
    QCOMPARE(listEdits()->gridModel()->rowCount(), 0);
    QVERIFY(listEdits()->gridModel()->isReadOnly());
    QVERIFY(!listEdits()->gridModel()->allowAddNew());
    QCOMPARE(arq::shownOn(h.prompts).value(0).data(), static_cast<QObject*>(w));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    // The line is a label laid over the grid's viewport and found by its object name. It is
    // checked for null before its text is read.
    const QLabel* line =
        listEdits()->DataGridTableEdits->viewport()->findChild<QLabel*>(QStringLiteral("lblNotRead"));
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("This list could not be read. It takes no typing until it is read; the "
                                          "page reads it again by itself."));
    QVERIFY(other->end());
    other.reset();

    // Nothing is clicked here: the page must notice by itself that the collection is free again,
    // and it has five seconds to do so.
    QTRY_COMPARE_WITH_TIMEOUT(listEdits()->gridModel()->rowCount(), rows + 1, 5000);
    QVERIFY(!line->isVisible());
    QVERIFY(rowOf(QStringLiteral("MFGCode"), QStringLiteral("Outside")) >= 0);
    QVERIFY(!listEdits()->gridModel()->isReadOnly());
    QVERIFY(listEdits()->gridModel()->allowAddNew());
    // The notice from the failed read is still the only one; the repeated attempts and the final
    // success add none.
    QCOMPARE(h.prompts.shown().size(), 1);
    w->SSTab1->setCurrentIndex(kDescriptionTab);
    QCOMPARE(totalChanges(h.conn()), changes);
}

// Makes a QApplication, which the widgets need, and runs the slots. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestListEdits)

#include "tst_list_edits.moc"

#include "lookups/list_edits.h"

#include "core/rules/access_levels.h"
#include "platform/widgets/grid_format.h"
#include "lookups/list_edits_page.h"
#include "platform/db/recordset.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "platform/widgets/wait_cursor.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <functional>

namespace arq {

namespace {

const QString kPerson = QStringLiteral("Person");

// The grid's model: a cell accepted or a row deleted marks the list, and a
// person who is the party of a record is never deleted.
class ListEditsModel : public db::RecordsetModel {
public:
    using RecordsetModel::RecordsetModel;
    std::function<bool(int row)> mayDelete;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        const bool accepted = RecordsetModel::setData(index, value, role);
        if (accepted)
            DataGridTableEdits_AfterColUpdate();
        return accepted;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = {}) override
    {
        for (int r = row; r < row + count; ++r)
            if (mayDelete && !mayDelete(r))
                return false;
        const bool removed = RecordsetModel::removeRows(row, count, parent);
        if (removed)
            DataGridTableEdits_AfterDelete();
        return removed;
    }
};

// Starting to type in the empty last row is the grid's BeforeInsert.
class ListEditsDelegate : public db::RecordsetDelegate {
public:
    using RecordsetDelegate::RecordsetDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const db::RecordsetModel*>(index.model());
        if (model && model->isNewRowLine(index.row()))
            DataGridTableEdits_BeforeInsert();
        return RecordsetDelegate::createEditor(parent, option, index);
    }
};

// The tab's state and its connections to one main window.
class ListEditsTab : public QObject {
public:
    explicit ListEditsTab(ListEditsPage& p) : QObject(&p), page(p), model(new ListEditsModel(this))
    {
        setObjectName(QStringLiteral("listEditsTab"));
        // A list of many thousands of rows opens at once: the grid is handed
        // its rows a screenful or so at a time as it scrolls.
        model->setFetchBatch(256);
        for (const EditableList& l : editableLists())
            blnListEdited[l.entry] = false;
    }

    ListEditsPage& page;
    ListEditsModel* model;
    QMap<QString, bool> blnListEdited;
    QString caption;
    bool keyColumnHidden = false;

    QTableView* grid() const { return page.DataGridTableEdits; }

    void applyKeyColumn() const
    {
        if (grid()->model() == model && model->columnCount() > 0)
            grid()->setColumnHidden(0, keyColumnHidden);
    }

    // The grid loses the focus when the focus goes from it (or its cell
    // editor) to another widget of the program.
    void focusChanged(QWidget* old, QWidget* now)
    {
        const auto inGrid = [this](QWidget* w) { return w && (w == grid() || grid()->isAncestorOf(w)); };
        if (inGrid(old) && now && !inGrid(now))
            DataGridTableEdits_LostFocus();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == grid() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            deleteSelectedListRows();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<ListEditsTab> s_tab;

ListEditsTab* tab() { return s_tab.data(); }

void reportWriteFailure(const db::DbError& e)
{
    msgBox(e.description.isEmpty() ? QStringLiteral("The change could not be saved.") : e.description,
           Buttons::Ok, Icon::Critical);
}

// Whether the Person row of the grid's row may go: not while an acquisition
// or disposition names it as its party. A check that cannot be made refuses.
bool personMayBeDeleted(const ListEditsTab& t, int row)
{
    db::Recordset* rs = t.model->recordset();
    if (t.caption != kPerson || !rs)
        return true;
    const int keyField = rs->fieldIndex(QStringLiteral("seqKey"));
    db::Connection* conn = rs->connection();
    if (keyField < 0 || !conn)
        return false;
    const QVariant key = rs->rawValue(row, keyField);
    if (db::isNullValue(key))
        return true;
    bool ok = false;
    const qint64 uses = conn->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Receipt WHERE PersonSeqKey = ?) "
                                                    "+ (SELECT COUNT(*) FROM Disposition WHERE PersonSeqKey = ?)"),
                                     {key, key}, &ok)
                            .toLongLong();
    if (!ok) {
        reportWriteFailure(conn->lastError());
        return false;
    }
    if (uses > 0) {
        msgBox(personInUseText(), Buttons::Ok, Icon::Warning);
        return false;
    }
    return true;
}

void markEdited()
{
    ListEditsTab* t = tab();
    if (t && editableList(t->caption))
        t->blnListEdited[t->caption] = true;
}

// Stores the row still being edited and requeries the list; a failure is
// shown and leaves the list unsaved, with the change still pending.
bool saveList(db::Recordset* rs)
{
    if (!rs || !rs->isOpen())
        return true;
    if (rs->editMode() != db::EditMode::None && !rs->update()) {
        reportWriteFailure(rs->lastError());
        return false;
    }
    if (!rs->requery()) {
        reportWriteFailure(rs->lastError());
        return false;
    }
    return true;
}

} // namespace

const QList<EditableList>& editableLists()
{
    using S = AppState;
    static const QList<EditableList> lists = {
        {QStringLiteral("Appraiser"), &S::adoAppraiserRS, QStringLiteral("appraiser ASC"), false, true},
        {QStringLiteral("Caliber Or Gauge"), &S::adoCalOrGaugeRS, QStringLiteral("CalOrGauge ASC"), false, true},
        {QStringLiteral("City"), &S::adoCityRS, QStringLiteral("City ASC"), false, true},
        {QStringLiteral("Disposition Alien Residence"), &S::adoAlienRS, QStringLiteral("ResDOC ASC"), false, true},
        {QStringLiteral("Disposition ID"), &S::adoDispIDRS, QStringLiteral("DispID ASC"), false, true},
        {QStringLiteral("Importer"), &S::adoImporterRS, QStringLiteral("IMPCode ASC"), false, true},
        {QStringLiteral("Manufacturer"), &S::adoManufacturerRS, QStringLiteral("MFGCode ASC"), false, true},
        {QStringLiteral("MetalFinish"), &S::adoMetalFinishRS, QStringLiteral("Finish ASC"), true, true},
        {QStringLiteral("Model"), &S::adoModelRS, QStringLiteral("Model ASC"), false, true},
        {QStringLiteral("Nationality"), &S::adoCountryRS, QStringLiteral("LongName ASC"), true, true},
        {QStringLiteral("NRA Condition"), &S::adoNRAConditionsRS, QStringLiteral("ConditionCode ASC"), false, true},
        {QStringLiteral("Person"), &S::adoPersonRS, QStringLiteral("busName DESC"), true, false},
        {QStringLiteral("State"), &S::adoStateRS, QStringLiteral("State ASC"), false, true},
        {QStringLiteral("StockOrGripType"), &S::adoStockOrGripTypeRS, QStringLiteral("Type ASC"), true, true},
        {QStringLiteral("StorageLocation"), &S::adoStorageLocationRS, QStringLiteral("Location ASC"), true, true},
        {QStringLiteral("Type"), &S::adoTypeRS, QStringLiteral("Type ASC"), false, true},
        {QStringLiteral("Zip"), &S::adoZipRS, QStringLiteral("Zip ASC"), false, true},
    };
    return lists;
}

const EditableList* editableList(const QString& entry)
{
    for (const EditableList& l : editableLists())
        if (l.entry == entry)
            return &l;
    return nullptr;
}

QString insertRowHint()
{
    return QStringLiteral("To Insert a row, type in the bottom row marked with an asterisk (*)");
}

QString personInUseText()
{
    return QStringLiteral("This person is the party of an acquisition or disposition and cannot be deleted.");
}

void cmbSelectTable_Click()
{
    ListEditsTab* t = tab();
    if (!t)
        return;
    ListEditsPage& w = t->page;
    for (auto it = t->blnListEdited.begin(); it != t->blnListEdited.end(); ++it)
        it.value() = false;

    t->model->setReadOnly(userIsReadOnly());
    t->model->setAllowAddNew(true);
    t->keyColumnHidden = false;
    t->applyKeyColumn();
    w.lblHint1->setText(insertRowHint());

    if (const EditableList* list = editableList(w.cmbSelectTable->currentText())) {
        if (list->entry == kPerson) {
            w.lblHint1->setText(QString());
            t->model->setAllowAddNew(false);
        }
        t->caption = list->entry;
        w.DataGridTableEdits->setAccessibleName(list->entry);
        db::Recordset* rs = (app().*(list->recordset)).get();
        t->model->setRecordset(rs);
        if (rs) {
            rs->setSort(list->startingSort);
            t->model->refresh();
            rs->requery();
        }
        t->keyColumnHidden = list->keyColumnHidden;
        t->applyKeyColumn();
    }

    if (db::Recordset* rs = adoTableEditsRS())
        blankNullFields(*rs);
}

void DataGridTableEdits_AfterColUpdate() { markEdited(); }

void DataGridTableEdits_AfterDelete() { markEdited(); }

void DataGridTableEdits_BeforeInsert()
{
    db::Recordset* rs = adoTableEditsRS();
    if (rs && rs->isOpen() && !rs->bof() && !rs->eof())
        rs->moveLast();
}

void DataGridTableEdits_HeadClick(int colIndex)
{
    db::Recordset* rs = adoTableEditsRS();
    if (!rs || !rs->isOpen() || colIndex < 0 || colIndex >= rs->fieldCount())
        return;
    const QString name = rs->fieldInfo(colIndex).name;
    const QString ascending = name + QStringLiteral(" ASC");
    // A sort the recordset refuses leaves the order it had.
    rs->setSort(rs->sort() == ascending ? name + QStringLiteral(" DESC") : ascending);
}

void DataGridTableEdits_LostFocus()
{
    ListEditsTab* t = tab();
    if (!t)
        return;
    const bool anyEdited = std::any_of(t->blnListEdited.cbegin(), t->blnListEdited.cend(), [](bool b) { return b; });
    if (!anyEdited || !requireWriteAccess())
        return;
    WaitCursor wait;
    for (const EditableList& list : editableLists()) {
        if (!t->blnListEdited.value(list.entry))
            continue;
        if (!saveList((app().*(list.recordset)).get()))
            continue;
        t->blnListEdited[list.entry] = false;
        emit t->page.listSaved(list.entry);
    }
}

void deleteSelectedListRows()
{
    ListEditsTab* t = tab();
    if (!t || !t->model->recordset() || !t->grid()->selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex& index : t->grid()->selectionModel()->selectedRows())
        if (!t->model->isNewRowLine(index.row()))
            rows << index.row();
    if (rows.isEmpty() || !requireWriteAccess())
        return;
    for (int row : rows)
        if (!personMayBeDeleted(*t, row))
            return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        if (!t->model->removeRows(row, 1))
            return;
}

bool listEdited(const QString& entry)
{
    return tab() && tab()->blnListEdited.value(entry);
}

QString listEditsCaption()
{
    return tab() ? tab()->caption : QString();
}

db::Recordset* adoTableEditsRS()
{
    return tab() ? tab()->model->recordset() : nullptr;
}

db::RecordsetModel* listEditsModel()
{
    return tab() ? tab()->model : nullptr;
}

void connectListEdits(ListEditsPage& w)
{
    auto* t = new ListEditsTab(w);
    s_tab = t;
    QTableView* grid = w.DataGridTableEdits;
    grid->setModel(t->model);
    grid->setItemDelegate(new ListEditsDelegate(grid));
    grid->installEventFilter(t);
    t->model->mayDelete = [t](int row) { return personMayBeDeleted(*t, row); };

    QObject::connect(t->model, &QAbstractItemModel::modelReset, t, [t] { t->applyKeyColumn(); });
    QObject::connect(t->model, &db::RecordsetModel::writeFailed, t, &reportWriteFailure, Qt::QueuedConnection);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, t,
                     [](int column) { DataGridTableEdits_HeadClick(column); });
    QObject::connect(w.cmbSelectTable, &QComboBox::activated, t, [] { cmbSelectTable_Click(); });
    QObject::connect(qApp, &QApplication::focusChanged, t,
                     [t](QWidget* old, QWidget* now) { t->focusChanged(old, now); });
}

} // namespace arq

#include "lookups/list_edits_page.h"
#include "core/write_access.h"

#include "core/item_shell.h"
#include "core/rules/access_levels.h"
#include "core/rules/field_writes.h"
#include "lookups/list_edits.h"
#include "lookups/lookup_lists.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/refused_value.h"
#include "platform/session.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/form_builders.h"
#include "platform/widgets/grid_format.h"
#include "platform/widgets/read_retry.h"
#include "platform/widgets/recordset_model.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/wait_cursor.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace arq {

namespace {

const QString kPerson = QStringLiteral("Person");

// The grid's model: a cell accepted or a row deleted marks the list, and a
// person who is the party of a record is never deleted.
class ListEditsModel : public db::RecordsetModel {
public:
    explicit ListEditsModel(ListEditsPage* page) : RecordsetModel(page), m_page(page) {}
    std::function<bool(int row)> mayDelete;

    StoreResult store(const QModelIndex& index, const QVariant& value) override
    {
        StoreResult refused = RecordsetModel::store(index, value);
        if (!refused)
            m_page->afterColUpdate();
        return refused;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = {}) override
    {
        for (int r = row; r < row + count; ++r)
            if (mayDelete && !mayDelete(r))
                return false;
        const bool removed = RecordsetModel::removeRows(row, count, parent);
        if (removed)
            m_page->afterDelete();
        return removed;
    }

private:
    ListEditsPage* m_page;
};

// Starting to type in the empty last row is the grid's BeforeInsert.
class ListEditsDelegate : public db::RecordsetDelegate {
public:
    ListEditsDelegate(ListEditsPage* page, QObject* parent) : RecordsetDelegate(parent), m_page(page) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const db::RecordsetModel*>(index.model());
        if (model && model->isNewRowLine(index.row()))
            m_page->beforeInsert();
        return RecordsetDelegate::createEditor(parent, option, index);
    }

private:
    ListEditsPage* m_page;
};

// A change to the list that the collection refused, as a refused field
// edit is told: what was not saved, then the cause (typed: the value the
// cell was handed).
RefusedValue listRefusal(const QString& list, const db::DbError& e, const QVariant& typed = {})
{
    return {QStringLiteral("The change to the %1 list").arg(list), QString(), typed, e};
}

// A grid's refusal, with the list named.
RefusedValue listRefusal(const QString& list, const RefusedValue& refused)
{
    RefusedValue told = listRefusal(list, refused.cause, refused.typed);
    told.rowRemoval = refused.rowRemoval;
    return told;
}

// Tells it in a box, or in the update log when the system is ending the
// program (no one may be there to answer).
void reportWriteFailure(const QString& list, const db::DbError& e, const QVariant& typed = {})
{
    tellRefusedValue(listRefusal(list, e, typed));
}

// Stores the row still being edited and reads the list again; a failure is
// shown and leaves the list unsaved, with the change still pending.
bool saveList(LookupLists& lists, LookupList list, const QString& caption)
{
    db::Recordset* rs = lists.recordset(list);
    if (!rs || !rs->isOpen())
        return true;
    if (rs->editMode() != db::EditMode::None && !rs->update()) {
        reportWriteFailure(caption, rs->lastError());
        return false;
    }
    if (!lists.refresh(list)) {
        reportWriteFailure(caption, rs->lastError());
        return false;
    }
    return true;
}

} // namespace

QStringList ListEditsPage::listEditsLists()
{
    return {QStringLiteral("Appraiser"),       QStringLiteral("Caliber Or Gauge"),
            QStringLiteral("City"),            QStringLiteral("Disposition Alien Residence"),
            QStringLiteral("Disposition ID"),  QStringLiteral("Importer"),
            QStringLiteral("Manufacturer"),    QStringLiteral("MetalFinish"),
            QStringLiteral("Model"),           QStringLiteral("Nationality"),
            QStringLiteral("NRA Condition"),   QStringLiteral("Person"),
            QStringLiteral("State"),           QStringLiteral("StockOrGripType"),
            QStringLiteral("StorageLocation"), QStringLiteral("Type"),
            QStringLiteral("Zip")};
}

ListEditsPage::~ListEditsPage()
{
    // The handlers that watch the page's controls go before the controls do:
    // a control's last events must not reach a page that is already being
    // taken down.
    disconnect(qApp, nullptr, this, nullptr);
    DataGridTableEdits->removeEventFilter(this);
    const QObjectList helpers = children();
    for (QObject* o : helpers) {
        if (!o->isWidgetType() && !qobject_cast<QLayout*>(o))
            delete o;
    }
}

ListEditsPage::ListEditsPage(ItemShell& shell, LookupLists& lists, QWidget* parent)
    : QWidget(parent), PendingHolder(HolderPlace::ListEdits, shell.session()), m_shell(shell), m_lists(lists)
{
    setObjectName(QStringLiteral("tabListEdits"));
    using namespace forms;
    QWidget* p = this;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(twipsToPxX(240, this), twipsToPxY(120, this),
                          twipsToPxX(120, this), twipsToPxY(120, this));
    // The list's choice, and the hints beside it where the page is wide
    // enough for them, else under it across the page's width: the grid
    // keeps the height a narrow page would give hints wrapped in a narrow
    // column.
    auto* top = new FlowLayout;
    top->setSpacings(twipsToPxX(100, this) + style()->layoutSpacing(QSizePolicy::Label, QSizePolicy::Label, Qt::Horizontal),
                     twipsToPxY(60, this));
    auto* choice = make<QWidget>(p, QStringLiteral("fraSelectTable"));
    auto* h = new QHBoxLayout(choice);
    h->setContentsMargins(0, 0, 0, 0);
    Label33 = label(choice, QStringLiteral("Edit which list?"), QStringLiteral("Label33"));
    cmbSelectTable = make<QComboBox>(choice, QStringLiteral("cmbSelectTable"));
    cmbSelectTable->setEditable(true);
    cmbSelectTable->setInsertPolicy(QComboBox::NoInsert);
    cmbSelectTable->setCompleter(nullptr);
    cmbSelectTable->setProperty("sorted", true);
    cmbSelectTable->addItems(listEditsLists());
    cmbSelectTable->setCurrentIndex(-1);
    cmbSelectTable->setEditText(QString());
    cmbSelectTable->setMinimumWidth(twipsToPxX(2170, this));
    h->addWidget(Label33);
    h->addWidget(cmbSelectTable);
    h->addStretch();
    auto* hints = make<QWidget>(p, QStringLiteral("fraHints"));
    auto* hv = new QVBoxLayout(hints);
    hv->setContentsMargins(0, 0, 0, 0);
    lblHint1 = label(hints, QStringLiteral("To Insert a row, type in the bottom row marked with an asterisk (*)"),
                     QStringLiteral("lblHint1"));
    Label45 = label(hints, QStringLiteral("To Delete a row, select the row and press delete key on keypad. "),
                    QStringLiteral("Label45"));
    Label46 = label(hints, QStringLiteral("Click on column name to temporarily change sort order."),
                    QStringLiteral("Label46"));
    int widest = 0;
    for (QLabel* l : {lblHint1, Label45, Label46}) {
        l->setWordWrap(true);
        hv->addWidget(l);
        widest = qMax(widest, l->fontMetrics().horizontalAdvance(l->text()));
    }
    // Beside the choice the hints take at most about two lines each.
    hints->setMinimumWidth(widest / 2);
    top->addWidget(choice);
    top->addRestOfRow(hints);
    v->addLayout(top);
    DataGridTableEdits = make<db::RecordsetView>(p, QStringLiteral("DataGridTableEdits"));
    sizeRowsToFont(DataGridTableEdits);
    v->addWidget(DataGridTableEdits, 1);
    m_unread = new UnreadView(DataGridTableEdits->viewport(),
                              QStringLiteral("This list could not be read. It takes no typing until it is read; "
                                             "the page reads it again by itself."),
                              [this] { return m_shell.session().connection(); }, [this] { return readListAgain(); });
    connectHandlers();
}

void ListEditsPage::connectHandlers()
{
    auto* model = new ListEditsModel(this);
    m_model = model;
    // A list of many thousands of rows opens at once: the grid is handed
    // its rows a screenful or so at a time as it scrolls.
    m_model->setFetchBatch(256);
    for (const EditableList& l : editableLists())
        m_listEdited[l.entry] = false;
    QTableView* grid = DataGridTableEdits;
    grid->setModel(m_model);
    grid->setItemDelegate(new ListEditsDelegate(this, grid));
    grid->installEventFilter(this);
    model->mayDelete = [this](int row) { return personMayBeDeleted(row); };

    // Each list shows its columns as wide as their captions and the values of
    // the rows in view, a long value up to 2000 twips.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyKeyColumn();
        QTableView* grid = DataGridTableEdits;
        const QAbstractItemView* view = grid;
        fitColumnsToCaptions(grid);
        const int widest = twipsToPxX(2000, grid);
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                grid->setColumnWidth(c, qMax(grid->columnWidth(c), qMin(widest, view->sizeHintForColumn(c))));
    });
    m_model->setRequests(&m_shell.session().requests());
    connect(m_model, &db::RecordsetModel::writeFailed, this,
            [this](const RefusedValue& refused) {
                const RefusedValue told = listRefusal(m_caption, refused);
                m_shell.session().requests().noteTold({told});
                tellRefusedValue(told);
            },
            Qt::QueuedConnection);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListEditsPage::headClick);
    // Another list chosen: a request, in its turn after a store that runs.
    connect(cmbSelectTable, &QComboBox::activated, this, [this] {
        m_shell.session().requests().runOrQueue(RequestKind::Repoint, this, [this] { selectTableClick(); });
    });
    connect(qApp, &QApplication::focusChanged, this, &ListEditsPage::focusChanged);
}

StoreResult ListEditsPage::storeOpenCell()
{
    StoreResult refused = db::commitOpenCellEditor(DataGridTableEdits);
    if (refused)
        return listRefusal(m_caption, *refused);
    return {};
}

bool ListEditsPage::hasPending() const { return db::hasOpenCellEditor(DataGridTableEdits); }

PendingValues ListEditsPage::storePending()
{
    PendingValues pending;
    pending.add(storeOpenCell());
    return pending;
}

void ListEditsPage::applyKeyColumn() const
{
    if (DataGridTableEdits->model() == m_model && m_model->columnCount() > 0)
        DataGridTableEdits->setColumnHidden(0, m_keyColumnHidden);
}

// The grid loses the focus when the focus goes from it (or its cell editor)
// to another widget of the program.
void ListEditsPage::focusChanged(QWidget* old, QWidget* now)
{
    const auto inGrid = [this](QWidget* w) {
        return w && (w == DataGridTableEdits || DataGridTableEdits->isAncestorOf(w));
    };
    if (inGrid(old) && now && !inGrid(now))
        gridLostFocus();
}

bool ListEditsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGridTableEdits && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The rows' removal is a save of the owner's: a request, after the
        // one running.
        m_shell.session().requests().runOrQueue(RequestKind::Save, this, [this] {
            deleteSelectedRows();
            // A removal refused is told (queued, once the grid's edit is over)
            // while the request still runs.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Whether the Person row of the grid's row may go: not while an acquisition
// or disposition names it as its party. A check that cannot be made refuses.
bool ListEditsPage::personMayBeDeleted(int row)
{
    db::Recordset* rs = m_model->recordset();
    if (m_caption != kPerson || !rs)
        return true;
    const int keyField = rs->fieldIndex(QStringLiteral("seqKey"));
    db::Connection* conn = rs->connection();
    if (keyField < 0 || !conn)
        return false;
    const QVariant key = rs->rawValue(row, keyField);
    if (db::isNullValue(key))
        return true;
    const db::ReadResult<QVariant> uses = conn->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Receipt WHERE PersonSeqKey = ?) "
                                                                      "+ (SELECT COUNT(*) FROM Disposition WHERE PersonSeqKey = ?)"),
                                                       {key, key});
    if (uses.failed()) {
        reportWriteFailure(m_caption, uses.error());
        return false;
    }
    if (uses.value().toLongLong() > 0) {
        msgBox(personInUseText(), Buttons::Ok, Icon::Warning);
        return false;
    }
    return true;
}

void ListEditsPage::markEdited()
{
    if (editableList(m_caption))
        m_listEdited[m_caption] = true;
}

void ListEditsPage::selectTableClick()
{
    // A cell still being typed in belongs to the list shown: stored first,
    // as every move off a record stores what was typed for it; refused, the
    // list stays with the value in its cell, and the list box names it.
    if (!m_shell.storeBeforeLeaving({this}, QStringLiteral("list"))) {
        const QSignalBlocker block(cmbSelectTable);
        cmbSelectTable->setCurrentIndex(cmbSelectTable->findText(m_caption, Qt::MatchExactly));
        cmbSelectTable->setEditText(m_caption);
        return;
    }
    for (auto it = m_listEdited.begin(); it != m_listEdited.end(); ++it)
        it.value() = false;

    m_model->setReadOnly(userIsReadOnly(m_shell.session()));
    m_model->setAllowAddNew(true);
    m_keyColumnHidden = false;
    applyKeyColumn();
    lblHint1->setText(insertRowHint());

    m_listNotRead = false;
    if (const EditableList* list = editableList(cmbSelectTable->currentText())) {
        if (list->entry == kPerson) {
            lblHint1->setText(QString());
            m_model->setAllowAddNew(false);
        }
        m_caption = list->entry;
        DataGridTableEdits->setAccessibleName(list->entry);
        db::Recordset* rs = listRecordset(*list);
        m_model->setRecordset(rs);
        if (rs) {
            rs->setSort(list->startingSort);
            m_model->refresh();
            // A list that could not be read (another program's hold, say)
            // shows no rows, says so and takes no typing; it is told once
            // and read again by itself (or when it is chosen again).
            m_listNotRead = rs->requery().failed() && !rs->isOpen();
            if (m_listNotRead) {
                m_model->setReadOnly(true);
                m_model->setAllowAddNew(false);
                if (!m_retrying)
                    showNotice(notReadNotice(QStringLiteral("The list %1").arg(list->entry), rs->lastError(),
                                             QStringLiteral("Nothing was changed. It takes no typing until it is "
                                                            "read; the page reads it again by itself.")),
                               window());
            }
        }
        m_keyColumnHidden = list->keyColumnHidden;
        applyKeyColumn();
    }

    if (db::Recordset* rs = shownRecordset())
        blankNullFields(*rs);
    m_unread->readDone(!m_listNotRead);
}

bool ListEditsPage::readListAgain()
{
    m_retrying = true;
    selectTableClick();
    m_retrying = false;
    return !m_listNotRead;
}

db::Recordset* ListEditsPage::listRecordset(const EditableList& list) const
{
    return m_lists.recordset(list.list);
}

void ListEditsPage::afterColUpdate() { markEdited(); }

void ListEditsPage::afterDelete() { markEdited(); }

void ListEditsPage::beforeInsert()
{
    db::Recordset* rs = shownRecordset();
    if (rs && rs->isOpen() && !rs->bof() && !rs->eof())
        rs->moveLast();
}

void ListEditsPage::headClick(int colIndex)
{
    db::Recordset* rs = shownRecordset();
    if (!rs || !rs->isOpen() || colIndex < 0 || colIndex >= rs->fieldCount())
        return;
    const QString name = rs->fieldInfo(colIndex).name;
    const QString ascending = name + QStringLiteral(" ASC");
    // A sort the recordset refuses leaves the order it had.
    rs->setSort(rs->sort() == ascending ? name + QStringLiteral(" DESC") : ascending);
}

void ListEditsPage::gridLostFocus()
{
    // A cell holding a value refused keeps the rows it was typed on: the
    // lists are saved (and read again) when the grid is next left.
    if (db::hasOpenCellEditor(DataGridTableEdits))
        return;
    const bool anyEdited = std::any_of(m_listEdited.cbegin(), m_listEdited.cend(), [](bool b) { return b; });
    if (!anyEdited || !requireWriteAccess(m_shell.session()))
        return;
    // The lists' save is a store of the owner's: a request, after the one
    // running.
    m_shell.session().requests().runOrQueue(RequestKind::Store, this, [this] {
        WaitCursor wait;
        for (const EditableList& list : editableLists()) {
            if (!m_listEdited.value(list.entry))
                continue;
            if (!saveList(m_lists, list.list, list.entry))
                continue;
            m_listEdited[list.entry] = false;
            emit listSaved(list.entry);
        }
    });
}

void ListEditsPage::deleteSelectedRows()
{
    if (!m_model->recordset() || !DataGridTableEdits->selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex& index : DataGridTableEdits->selectionModel()->selectedRows())
        if (!m_model->isNewRowLine(index.row()))
            rows << index.row();
    if (rows.isEmpty() || !requireWriteAccess(m_shell.session()))
        return;
    for (int row : rows)
        if (!personMayBeDeleted(row))
            return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        if (!m_model->removeRows(row, 1))
            return;
}

bool ListEditsPage::listEdited(const QString& entry) const { return m_listEdited.value(entry); }

QString ListEditsPage::listCaption() const { return m_caption; }

db::Recordset* ListEditsPage::shownRecordset() const { return m_model->recordset(); }

db::RecordsetModel* ListEditsPage::gridModel() const { return m_model; }

void ListEditsPage::setReadOnly() { cmbSelectTable->setEnabled(false); }

} // namespace arq

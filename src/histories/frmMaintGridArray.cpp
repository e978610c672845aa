/*
 * Shows a catalogue above and one item's links to it below, and lets the user link, unlink and
 * edit entries. The kind supplies the queries, captions and key names, so the same code serves
 * both maintenance operations and other catalogues. Opening binds both grids. The add and remove
 * buttons go through requestSave, and both handlers write the link first and requery the lower
 * grid afterwards. Maintenance kinds also have their due values recomputed on activation and after
 * an add. An edited operation date leads to a recomputation of that one entry.
 */
#include "histories/frmMaintGridArray.h"

#include "histories/rules/history_links.h"
#include "histories/rules/maintenance.h"
#include "platform/widgets/grid_format.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"
#include "platform/update_log.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace arq {

frmMaintGridArray::frmMaintGridArray(const Session& session, db::Connection& conn, QWidget* parent)
    : SingleHistoryWindow(session, conn, QStringLiteral("frmMaintGridArray"), parent)
{
    cmdPrintAll = button("cmdPrintAll", "View/Edit/Print All");
    cmdPrintPreview = button("cmdPrintPreview", "Print Preview");
    cmdClose = button("cmdClose", "Close");
    cmdAdd = button("cmdAdd", "Add From Above");
    cmdRemove = button("cmdRemove", "Remove Below");
    LblAdd = label("LblAdd", QStringLiteral("Click this button to add the selected field trip to this item."));
    lblRemove = label("lblRemove", QStringLiteral("Click this button to remove the selected field trip from this item."));
    DataGrid1 = &addGrid(QStringLiteral("DataGrid1"));
    DataGrid2 = &addGrid(QStringLiteral("DataGrid2"));
    DataGrid1->editable = DataGrid1->addable = true;   // the catalogue is edited in place
    // Editable but not addable: new rows come in through add(), which supplies both the catalogue
    // key and the item.
    DataGrid2->editable = true;

    auto* top = new QGridLayout;
    top->addWidget(lblTitle, 0, 0, 1, 3);
    top->addWidget(cmdPrintPreview, 0, 3);
    top->addWidget(cmdPrintAll, 1, 0);
    top->addWidget(lblSortMsg, 1, 1);
    top->addWidget(cmdClose, 1, 3);
    top->setColumnStretch(2, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(cmdAdd);
    addRow->addWidget(LblAdd, 1);
    auto* removeRow = new QHBoxLayout;
    removeRow->addWidget(cmdRemove);
    removeRow->addWidget(lblRemove, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DataGrid1->caption);
    // The numbers are stretch factors, not pixels. With 3435 for the lower grid, this one gets
    // 2865 of 6300 parts, about 45 percent of the height the two share.
    layout->addWidget(DataGrid1->view, 2865);
    layout->addLayout(addRow);
    layout->addLayout(removeRow);
    layout->addWidget(DataGrid2->caption);
    layout->addWidget(DataGrid2->view, 3435);
    // Sizes are in twips, 1440 to the inch: 11550 by 8280 is about 8.0 by 5.75 inches.
    resize(twipsToPixels(11550, this), twipsToPixels(8280, this));
    setMinimumSize(twipsToPixels(7230, this), twipsToPixels(7230, this));

    connect(cmdAdd, &QPushButton::clicked, this, [this] { requestSave([this] { add(); }); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { requestSave([this] { remove(); }); });
    connect(cmdPrintPreview, &QPushButton::clicked, this, &frmMaintGridArray::printPreview);
    connect(cmdPrintAll, &QPushButton::clicked, this, &frmMaintGridArray::printAll);
    connect(cmdClose, &QPushButton::clicked, this, &HistoryFrame::closeByOwner);
    connect(DataGrid2->model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&) { itemCellEdited(topLeft); });
}

void frmMaintGridArray::applyKind()
{
    // A failed update is shown in a message once per target. Clearing the flag here lets the next
    // item or kind report its own failure.
    m_activationFailureShown = false;
    LblAdd->setText(m_kind.addLabel);
    lblRemove->setText(m_kind.removeLabel);
    cmdAdd->setText(m_kind.addButton);
    cmdRemove->setText(m_kind.removeButton);
    DataGrid1->caption->setText(m_kind.catalogue.caption);
    DataGrid2->caption->setText(m_kind.itemRows.caption);
    cmdPrintAll->setVisible(hasAllItemsOpener());
}

void frmMaintGridArray::openGrids()
{
    bindGrid(*DataGrid1, m_kind.catalogue.sql);
    // Maintenance operations show rows of twice the standard height; set,
    // not doubled again on each launch, in lines of the font it has now and
    // later.
    sizeRowsToFont(DataGrid1->view, {m_kind.doubleCatalogueRows ? 2 * kHistoryRowLines : kHistoryRowLines, 0});
    // The SQL and its parameters travel together in the BoundQuery, so the item's key is bound and
    // not written into the text.
    const BoundQuery q = itemRowsQuery(m_kind.itemRows, m_itemID);
    bindGrid(*DataGrid2, q.sql, q.params);
    formatGrids();
}

void frmMaintGridArray::applyAccessLevel()
{
    // The base class goes first. The two buttons then follow writesAllowed(), while the handlers
    // test readOnly() again for themselves.
    HistoryFrame::applyAccessLevel();
    const bool writes = writesAllowed();
    cmdAdd->setEnabled(writes);
    cmdRemove->setEnabled(writes);
}

void frmMaintGridArray::onActivate()
{
    // The due dates and rounds of the item's maintenance entries follow the
    // catalogue and the usage rows as they now stand; a Read Only user's
    // window writes nothing. The update saves: a request of the owner's,
    // after the one running, which asks again whether it may write.
    if (!isMaintenance() || readOnly())
        return;
    // The lambda captures only the window, so kind, item and access are read when it runs. That is
    // why the test above is repeated inside it.
    requestSave([this] {
        if (!isMaintenance() || readOnly())
            return;
        bool changed = false;
        db::DbError error;
        if (!updateItemMaintenance(connection(), m_itemID, true, error, &changed)) {
            // The log gets a line for each failure, but the message box appears only for the
            // first, so switching back and forth between windows does not repeat it.
            writeUpdateLog(errorLine(QStringLiteral("frmMaintGridArray.Activate"), error.number, error.description));
            if (!m_activationFailureShown) {
                m_activationFailureShown = true;
                reportWriteFailure(QStringLiteral("The due dates and rounds fired of this item could not be updated."),
                                   error);
            }
        }
        // Requerying only after a real change spares the grid a reload on each activation.
        if (changed)
            requeryGrid(*DataGrid2);
    });
}

// Reacts to the OperationDate column alone; edits to other columns leave the due date as it is.
// The column bound is tested first because fieldInfo() is asked for that column next.
void frmMaintGridArray::itemCellEdited(const QModelIndex& index)
{
    if (!index.isValid() || !DataGrid2->rs->isOpen() || index.column() >= DataGrid2->rs->fieldCount())
        return;
    if (DataGrid2->rs->fieldInfo(index.column()).name != QLatin1String("OperationDate") || readOnly())
        return;
    // The key is taken now and captured by value, because the row number may mean another entry
    // once the deferred call runs.
    const QVariant key = DataGrid2->rs->valueAt(index.row(), DataGrid2->rs->fieldIndex(QStringLiteral("opHistoryID")));
    if (key.isNull())
        return;
    // After the edit has been written: recompute that entry and show it.
    QTimer::singleShot(0, this, [this, key] {
        bool changed = false;
        db::DbError error;
        if (!updateOperationDue(connection(), key.toLongLong(), isMaintenance(), error, &changed))
            reportWriteFailure(QStringLiteral("The due date of this operation could not be updated."), error);
        if (changed)
            requeryGrid(*DataGrid2);
    });
}

// Links the current catalogue row to the item, dates the new entry if it is maintenance, then
// shows and selects it. A failed link ends the method, while a failed date or due date is reported
// and the link stays.
void frmMaintGridArray::add()
{
    if (readOnly() || !DataGrid1->hasCurrentRow() || !DataGrid1->rs->fieldCount())
        return;
    // The key is read from the first field, so the catalogue query must select its key column
    // first.
    const QVariant catalogueKey = DataGrid1->currentValue(DataGrid1->rs->fieldInfo(0).name);
    if (catalogueKey.isNull())
        return;
    db::DbError error;
    const auto link = addLink(connection(), m_kind, catalogueKey.toLongLong(), m_itemID, &error);
    if (!link) {
        reportWriteFailure(QStringLiteral("The link was not added."), error);
        return;
    }
    // The entry is dated today at midnight. The due date is computed only once that date has been
    // written, since the else branch is skipped when the UPDATE fails.
    if (isMaintenance()) {
        if (!connection().execute(
                QStringLiteral("UPDATE operationHistory SET OperationDate = ? WHERE opHistoryID = ?"),
                {QDateTime(QDate::currentDate(), QTime(0, 0)), *link}))
            reportWriteFailure(QStringLiteral("The date of the operation was not saved."), connection().lastError());
        else if (!updateOperationDue(connection(), *link, true, error))
            reportWriteFailure(QStringLiteral("The due date of this operation could not be updated."), error);
    }
    // The requery has to come before selectRow, as the new link is not among the grid's rows until
    // then.
    requeryGrid(*DataGrid2);
    formatGrid(DataGrid2->view, m_formName);
    DataGrid2->selectRow(m_kind.linkKey, *link, m_kind.columnAfterAdd);
    DataGrid2->view->setFocus();
}

// Deletes the link row by its own key, m_kind.linkKey; the catalogue entry is not named in the
// call.
void frmMaintGridArray::remove()
{
    if (readOnly())
        return;
    const QVariant linkKey = DataGrid2->currentValue(m_kind.linkKey);
    // An invalid or null key must stop here, because toLongLong() would turn it into 0 and pass
    // that on as a link.
    if (!linkKey.isValid() || linkKey.isNull())
        return;
    db::DbError error;
    if (!removeLink(connection(), m_kind, linkKey.toLongLong(), &error)) {
        reportWriteFailure(QStringLiteral("The link was not removed."), error);
        return;
    }
    requeryGrid(*DataGrid2);
    formatGrid(DataGrid2->view, m_formName);
}

void frmMaintGridArray::printPreview()
{
    // Built by the same call as in openGrids(), so the preview selects by the same query as the
    // lower grid.
    const BoundQuery q = itemRowsQuery(m_kind.itemRows, m_itemID);
    frmGridArray::HandOff h;
    h.sql = q.sql;
    h.params = q.params;
    openPreview(h);
}

void frmMaintGridArray::printAll()
{
    openAllItems(*DataGrid1);
}

} // namespace arq

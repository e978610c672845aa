/*
 * Shows a catalogue, the item's field trips and, below them, the usage rows that match the rows
 * chosen in both. Choosing a row in either upper grid stores its key in m_filter, and narrowUsage
 * then rebinds the usage grid from that filter. Adding a row takes its keys from the same filter
 * and writes it at once; a row that fails to save stays pending. While a usage row is pending, the
 * lower grid is not rebound and no second row can be started. m_binding silences the row handlers
 * while the upper grids are being loaded.
 */
#include "histories/frmMaintGridArray3.h"

#include "platform/widgets/grid_format.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arq {

frmMaintGridArray3::frmMaintGridArray3(const Session& session, db::Connection& conn, QWidget* parent)
    : SingleHistoryWindow(session, conn, QStringLiteral("frmMaintGridArray3"), parent)
{
    cmdClose = button("cmdClose", "Close");
    cmdPrintAll = button("cmdPrintAll", "View/Edit/Print All");
    cmdAddRowDG3 = button("cmdAddRowDG3", "Add Row");
    cmdPrintHistoryThisItem = button("cmdPrintHistoryThisItem", "View/Print This");
    cmdPrintHistoryAll = button("cmdPrintHistoryAll", "View/Print All");
    Command1 = button("Command1", "Apply Last Change");
    Label1 = label("Label1", QStringLiteral("To delete, highlight row and press delete key.  "));
    DataGrid1 = &addGrid(QStringLiteral("DataGrid1"));
    DataGrid2 = &addGrid(QStringLiteral("DataGrid2"));
    DataGrid3 = &addGrid(QStringLiteral("DataGrid3"));
    DataGrid1->editable = DataGrid1->addable = true;   // the catalogue is edited in place
    DataGrid3->editable = true;
    // The filter sees the Delete key before the view does; see eventFilter().
    DataGrid3->view->installEventFilter(this);

    auto* top = new QGridLayout;
    top->addWidget(lblTitle, 0, 0, 1, 3);
    top->addWidget(cmdClose, 0, 3);
    top->addWidget(cmdPrintAll, 1, 0);
    top->addWidget(lblSortMsg, 1, 1);
    top->setColumnStretch(2, 1);
    auto* usageRow = new QHBoxLayout;
    usageRow->addWidget(cmdAddRowDG3);
    usageRow->addWidget(cmdPrintHistoryThisItem);
    usageRow->addWidget(cmdPrintHistoryAll);
    usageRow->addWidget(Label1, 1);
    usageRow->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DataGrid1->caption);
    // Stretch factors of 2475, 2415 and 1875 add up to 6765, giving the three grids about 37, 36
    // and 28 percent of the height they share.
    layout->addWidget(DataGrid1->view, 2475);
    layout->addWidget(DataGrid2->caption);
    layout->addWidget(DataGrid2->view, 2415);
    layout->addLayout(usageRow);
    layout->addWidget(DataGrid3->caption);
    layout->addWidget(DataGrid3->view, 1875);
    resize(twipsToPixels(13020, this), twipsToPixels(8280, this));
    setMinimumSize(twipsToPixels(7230, this), twipsToPixels(7230, this));

    connect(cmdClose, &QPushButton::clicked, this, &HistoryFrame::closeByOwner);
    connect(cmdPrintAll, &QPushButton::clicked, this, &frmMaintGridArray3::printAll);
    connect(cmdAddRowDG3, &QPushButton::clicked, this, [this] { requestSave([this] { addRow(); }); });
    connect(cmdPrintHistoryThisItem, &QPushButton::clicked, this, &frmMaintGridArray3::printThis);
    connect(cmdPrintHistoryAll, &QPushButton::clicked, this, &frmMaintGridArray3::printAllUsage);
    connect(Command1, &QPushButton::clicked, this, [this] { requestSave([this] { applyLastChange(); }); });
    // This connects to the selection model the view has now. Setting another model on the view
    // would replace that object, and the handlers would no longer hear of row changes.
    connect(DataGrid1->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { catalogueRowChanged(); });
    connect(DataGrid2->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { tripRowChanged(); });
}

void frmMaintGridArray3::applyKind()
{
    // A window pointed at another item or kind starts without the choices
    // made for the one before.
    m_filter = UsageFilter{m_itemID, std::nullopt, std::nullopt};
    DataGrid1->caption->setText(m_kind.catalogue.caption);
    // A kind may come without trips; the middle caption is then blank and openGrids() leaves that
    // grid unbound.
    DataGrid2->caption->setText(m_kind.trips ? m_kind.trips->caption : QString());
    DataGrid3->caption->setText(m_kind.itemRows.caption);
    cmdPrintAll->setVisible(hasAllItemsOpener());
}

void frmMaintGridArray3::openGrids()
{
    // Loading a grid can move its current row and fire the handlers. With the flag set they return
    // at once, so the usage grid is not queried with a half-updated filter.
    m_binding = true;
    bindGrid(*DataGrid1, m_kind.catalogue.sql);
    if (m_kind.trips) {
        const BoundQuery trips = itemRowsQuery(*m_kind.trips, m_itemID);
        bindGrid(*DataGrid2, trips.sql, trips.params);
    }
    m_binding = false;
    // The handlers were silent during the binding, so they are run by hand to pick up the rows now
    // current.
    catalogueRowChanged();
    tripRowChanged();
    // Needed even after the two calls above, which narrow only when a key changes. For an item
    // with an empty catalogue and no trips, neither does, and the usage grid would otherwise not
    // be bound for it.
    narrowUsage();
    enableAddRow();
}

void frmMaintGridArray3::applyAccessLevel()
{
    HistoryFrame::applyAccessLevel();
    const bool writes = writesAllowed();
    Command1->setEnabled(writes);
    enableAddRow();
}

void frmMaintGridArray3::onActivate()
{
    // The catalogue and the trips may have changed in other windows.
    if (!usagePending()) {
        // Reached only with no usage row pending, so the reload cannot take away a row the user
        // still has to save.
        m_binding = true;
        requeryGrid(*DataGrid1);
        requeryGrid(*DataGrid2);
        m_binding = false;
        catalogueRowChanged();
        tripRowChanged();
        narrowUsage();
    }
    enableAddRow();
}

bool frmMaintGridArray3::usagePending() const
{
    // True from the start of an add or edit until it is written or given up. The open test comes
    // first so that a closed recordset counts as not pending.
    return DataGrid3->rs->isOpen() && DataGrid3->rs->editMode() != db::EditMode::None;
}

void frmMaintGridArray3::catalogueRowChanged()
{
    if (m_binding || !DataGrid1->hasCurrentRow())
        return;
    const QVariant key = DataGrid1->currentValue(m_kind.catalogueKey);
    if (!key.isValid() || key.isNull())
        return;
    // An empty optional differs from any number, so the first chosen row always narrows.
    // Afterwards, moving from key 12 to 15 rebinds, while landing on 12 again does nothing.
    if (m_filter.catalogueKey != key.toLongLong()) {
        m_filter.catalogueKey = key.toLongLong();
        narrowUsage();
    }
}

void frmMaintGridArray3::tripRowChanged()
{
    if (m_binding)
        return;
    // With no current trip the filter keeps the earlier choice, but enableAddRow() below still
    // turns Add Row off.
    if (DataGrid2->hasCurrentRow()) {
        const QVariant trip = DataGrid2->currentValue(QStringLiteral("fieldTripID"));
        if (trip.isValid() && !trip.isNull() && m_filter.fieldTripID != trip.toLongLong()) {
            m_filter.fieldTripID = trip.toLongLong();
            narrowUsage();
        }
    }
    enableAddRow();
}

// The one place that binds the usage grid. It declines during loading, before a kind is set, and
// while a row is pending, since rebinding would replace the recordset contents holding that row.
void frmMaintGridArray3::narrowUsage()
{
    if (m_binding || m_kind.name.isEmpty() || usagePending())
        return;
    const BoundQuery q = usageQuery(m_kind, m_filter);
    // The same query with the same parameters is left alone, which keeps the user's place in the
    // grid.
    if (q.sql == DataGrid3->sql && q.params == DataGrid3->params && DataGrid3->rs->isOpen())
        return;
    bindGrid(*DataGrid3, q.sql, q.params);
    formatGrid(DataGrid3->view, QString());
    enableAddRow();
}

// Add Row needs write access, a catalogue with rows, a current trip and both keys in the filter.
// Call this after anything that changes one of these or the number of usage rows.
void frmMaintGridArray3::enableAddRow()
{
    const bool catalogueRows = DataGrid1->rs->isOpen() && DataGrid1->rs->recordCount() > 0;
    cmdAddRowDG3->setEnabled(writesAllowed() && catalogueRows && DataGrid2->hasCurrentRow()
                             && m_filter.catalogueKey && m_filter.fieldTripID);
    DataGrid3->view->setEnabled(DataGrid3->rs->isOpen() && DataGrid3->rs->rawRowCount() > 0);
}

// Starts a row with the item, catalogue and trip keys and writes it straight away; the user fills
// in the rest afterwards by editing.
void frmMaintGridArray3::addRow()
{
    if (readOnly() || !m_filter.catalogueKey || !m_filter.fieldTripID || usagePending())
        return;
    db::Recordset& rs = *DataGrid3->rs;
    rs.addNew();
    rs.setValue(QStringLiteral("itemID"), m_itemID);
    rs.setValue(m_kind.catalogueKey, *m_filter.catalogueKey);
    rs.setValue(QStringLiteral("fieldTripID"), *m_filter.fieldTripID);
    // An empty usage grid has been disabled by enableAddRow(). It is enabled before the write so
    // that a row which fails to save can still be corrected.
    DataGrid3->view->setEnabled(true);
    applyLastChange();
}

// Returns false only when a write failed. Having nothing pending, or no right to write, counts as
// success.
bool frmMaintGridArray3::applyLastChange()
{
    db::Recordset& rs = *DataGrid3->rs;
    if (readOnly() || !rs.isOpen() || rs.editMode() == db::EditMode::None)
        return true;
    // Noted before update(), because a row that has been written is no longer being added.
    const bool adding = rs.editMode() == db::EditMode::Add;
    if (!rs.update()) {
        // The row stays pending: Apply Last Change writes it again.
        reportWriteFailure(QStringLiteral("The usage row was not saved."), rs.lastError());
        return false;
    }
    DataGrid3->model->refresh();
    // Only an add has a new key to look for, so an edit does not move the selection here.
    if (adding)
        DataGrid3->selectRow(m_kind.usageKey, rs.lastInsertKey(), 4);
    formatGrid(DataGrid3->view, QString());
    enableAddRow();
    DataGrid3->view->setFocus();
    return true;
}

bool frmMaintGridArray3::deleteUsageRow()
{
    if (readOnly() || !DataGrid3->hasCurrentRow())
        return false;
    const bool ok = DataGrid3->model->removeRows(DataGrid3->view->currentIndex().row(), 1);
    // Deleting the last usage row must also disable the grid, so the state is worked out again.
    enableAddRow();
    return ok;
}

bool frmMaintGridArray3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid3->view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        requestSave([this] { deleteUsageRow(); });
        // The key is consumed whether or not a row gets deleted, so the view does not handle it a
        // second time.
        return true;
    }
    return HistoryFrame::eventFilter(watched, event);
}

void frmMaintGridArray3::printThis()
{
    frmGridArray::HandOff h;
    // The WHERE clause is appended, so usageThisSql must end without one and must have fieldItem
    // among its tables.
    h.sql = m_kind.usageThisSql + QStringLiteral(" Where fieldItem.itemID = ?");
    h.params = {m_itemID};
    h.windowCaption = m_kind.usageThisCaption;
    openPreview(h);
    formatGrid(DataGrid1->view, QString());
}

void frmMaintGridArray3::printAllUsage()
{
    frmGridArray::HandOff h;
    h.sql = m_kind.usageAllSql;
    // Drops one closing semicolon, so "SELECT 1;" goes out as "SELECT 1". A semicolon followed by
    // a space would stay.
    if (h.sql.endsWith(QLatin1Char(';')))
        h.sql.chop(1);
    h.gridCaption = m_kind.usageAllGridCaption;
    h.windowCaption = m_kind.usageAllCaption;
    h.showSortHint = false;
    openPreview(h);
    formatGrid(DataGrid1->view, QString());
}

void frmMaintGridArray3::printAll()
{
    openAllItems(*DataGrid1);
}

} // namespace arq

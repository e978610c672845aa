/*
 * Shows two grids, the catalogue of accessories above and the current item's accessories below,
 * and moves links between them. openGrids() binds both queries; add() takes the current row of the
 * upper grid and remove() that of the lower one, each writes one link for m_itemID and then
 * rereads the lower grid. The two buttons reach these methods through requestSave(), while the
 * methods themselves check again for read-only use and a current row. Printing hands the lower
 * grid's query to the preview.
 */
#include "histories/frmGridArrayAdd.h"

#include "platform/widgets/grid_format.h"
#include "histories/rules/history_links.h"
#include "histories/rules/item_lists.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arq {

frmGridArrayAdd::frmGridArrayAdd(const Session& session, db::Connection& conn, QWidget* parent)
    : SingleHistoryWindow(session, conn, QStringLiteral("frmGridArrayAdd"), parent)
{
    setWindowTitle(QStringLiteral(" Arquebel - Grid Array"));
    cmdPrintPreview = button("cmdPrintPreview", "Print Preview");
    cmdClose = button("cmdClose", "Close");
    cmdAdd = button("cmdAdd", "Add Accessory");
    cmdRemove = button("cmdRemove", "Remove Accessory");
    Label1 = label("Label1", QStringLiteral("Click this button to add the accessory selected above to this items accessories."));
    Label2 = label("Label2", QStringLiteral("Click this button to remove the accessory selected below from this items accessories."));
    DataGrid1 = &addGrid(QStringLiteral("DataGrid1"));
    DataGrid2 = &addGrid(QStringLiteral("DataGrid2"));
    DataGrid2->editable = true;   // edits the accessory item itself

    auto* top = new QGridLayout;
    top->addWidget(lblTitle, 0, 0);
    top->addWidget(cmdPrintPreview, 0, 1);
    top->addWidget(lblSortMsg, 1, 0);
    top->addWidget(cmdClose, 1, 1);
    top->setColumnStretch(0, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(cmdAdd);
    addRow->addWidget(Label1, 1);
    auto* removeRow = new QHBoxLayout;
    removeRow->addWidget(cmdRemove);
    removeRow->addWidget(Label2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DataGrid1->caption);
    // The two numbers are stretch factors: the grids share the spare height as 3480 to 3105, a
    // little over half going to the upper one.
    layout->addWidget(DataGrid1->view, 3480);
    layout->addLayout(addRow);
    layout->addLayout(removeRow);
    layout->addWidget(DataGrid2->caption);
    layout->addWidget(DataGrid2->view, 3105);
    resize(twipsToPixels(13545, this), twipsToPixels(8130, this));

    connect(cmdAdd, &QPushButton::clicked, this, [this] { requestSave([this] { add(); }); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { requestSave([this] { remove(); }); });
    connect(cmdPrintPreview, &QPushButton::clicked, this, &frmGridArrayAdd::printPreview);
    connect(cmdClose, &QPushButton::clicked, this, &HistoryFrame::closeByOwner);
}

frmGridArrayAdd* frmGridArrayAdd::launch(const Session& session, db::Connection& conn, qint64 itemID, const QString& itemCaption,
                                         PreviewGridKeeper* previewGrid)
{
    // The kind is fixed here. No saved place, store function or all-items opener is passed on,
    // unlike the data sheet window's launch.
    return SingleHistoryWindow::launch(session, conn, QStringLiteral("Accessories"), itemID, itemCaption, WindowPlace{},
                                       {}, {}, previewGrid);
}

void frmGridArrayAdd::applyKind()
{
    DataGrid1->caption->setText(m_kind.catalogue.caption);
    DataGrid2->caption->setText(QStringLiteral("Accessories for ") + m_itemCaption + QStringLiteral(" are shown here"));
}

void frmGridArrayAdd::openGrids()
{
    bindGrid(*DataGrid1, m_kind.catalogue.sql);
    // The lower query depends on the item, so its parameters must go to bindGrid() along with the
    // SQL; the catalogue above is the same for every item.
    const BoundQuery q = itemRowsQuery(m_kind.itemRows, m_itemID);
    bindGrid(*DataGrid2, q.sql, q.params);
}

void frmGridArrayAdd::applyAccessLevel()
{
    // The base class applies its own part first; the two buttons that write then follow
    // writesAllowed().
    HistoryFrame::applyAccessLevel();
    const bool writes = writesAllowed();
    cmdAdd->setEnabled(writes);
    cmdRemove->setEnabled(writes);
}

void frmGridArrayAdd::onActivate()
{
    // Row 0 must exist before it is made current. With a current row set, Add Accessory has
    // something to work on at once.
    if (DataGrid1->rs->isOpen() && DataGrid1->rs->rawRowCount() > 0)
        DataGrid1->view->setCurrentIndex(DataGrid1->model->index(0, 1));
}

void frmGridArrayAdd::showItemRows()
{
    // The upper grid is left alone, since a changed link alters the item's list and not the
    // catalogue query.
    requeryGrid(*DataGrid2);
    formatGrid(DataGrid2->view, QString());
}

bool frmGridArrayAdd::add()
{
    // Returns false without a message when there is nothing to do; a message appears just when the
    // write itself fails. The read-only test stands here too because add() is public and can be
    // called without the button.
    if (readOnly() || !DataGrid1->hasCurrentRow())
        return false;
    // The seqKey of the upper row is the accessory's side of the link; m_itemID is the other side.
    const QVariant accessory = DataGrid1->currentValue(QStringLiteral("seqKey"));
    if (accessory.isNull())
        return false;
    db::DbError error;
    if (!addAccessoryLink(connection(), m_itemID, accessory.toLongLong(), &error)) {
        reportWriteFailure(QStringLiteral("The accessory was not added."), error);
        return false;
    }
    showItemRows();
    return true;
}

bool frmGridArrayAdd::remove()
{
    if (readOnly() || !DataGrid2->hasCurrentRow())
        return false;
    // The lower grid gives its key in the accessoryID column, not in seqKey as the upper one does
    // in add().
    const QVariant link = DataGrid2->currentValue(QStringLiteral("accessoryID"));
    if (link.isNull() || !link.isValid())
        return false;
    db::DbError error;
    // On failure the method returns before showItemRows(), so the grid keeps showing the rows it
    // had.
    if (!removeAccessoryLink(connection(), m_itemID, link.toLongLong(), &error)) {
        reportWriteFailure(QStringLiteral("The accessory was not removed."), error);
        return false;
    }
    showItemRows();
    return true;
}

void frmGridArrayAdd::printPreview()
{
    // Built anew from the same kind and item as in openGrids(), so the preview covers the item's
    // accessories and not the candidates above.
    const BoundQuery q = itemRowsQuery(m_kind.itemRows, m_itemID);
    frmGridArray::HandOff h;
    h.sql = q.sql;
    h.params = q.params;
    openPreview(h);
}

} // namespace arq

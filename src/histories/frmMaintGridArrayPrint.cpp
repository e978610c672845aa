/*
 * Shows one list in an editable grid with a print panel beneath it. It runs in two ways: as a
 * window pointed at an item, which goes through applyKind and openGrids, or inside a modal dialog,
 * where showModalView builds it and pointToView fills the kind from the request. In both, the grid
 * type decides which buttons appear. m_added remembers a row just started until it is cancelled,
 * the focus leaves the grid or another kind is applied. m_modal is set only in the dialog case and
 * changes what Close does.
 */
#include "histories/frmMaintGridArrayPrint.h"

#include "platform/widgets/grid_format.h"
#include "platform/widgets/own_dialog.h"
#include "histories/rules/history_links.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "report_wizard/grid_print_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arq {

frmMaintGridArrayPrint::frmMaintGridArrayPrint(const Session& session, db::Connection& conn, QWidget* parent)
    : SingleHistoryWindow(session, conn, QStringLiteral("frmMaintGridArrayPrint"), parent)
{
    setWindowTitle(QStringLiteral(" Arquebel - Item Grid Array"));
    cmdViewAllGunsmithing = button("cmdViewAllGunsmithing", "View All");
    cmdClose = button("cmdClose", "Close");
    cmdAddRowDG1 = button("cmdAddRowDG1", "Add Row");
    cmdCancelAddRowDG1 = button("cmdCancelAddRowDG1", "Cancel Add");
    cmdAddSelRowToCol = button("cmdAddSelRowToCol", "Add Selected Row To Collection");
    // These start hidden: addRow() brings up Cancel Add, and onActivate() shows the other two for
    // the grid types that use them.
    cmdViewAllGunsmithing->setVisible(false);
    cmdCancelAddRowDG1->setVisible(false);
    cmdAddSelRowToCol->setVisible(false);
    lblSortMsg->setObjectName(QStringLiteral("Label46"));
    Label1 = label("Label1", QStringLiteral("To delete, highlight row and press delete key on keyboard."));
    DataGrid1 = &addGrid(QStringLiteral("DataGrid1"));
    DataGrid1->editable = true;
    DataGrid1->view->installEventFilter(this);

    Picture1 = new GridPrintPanel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // A callback and not a fixed value, so the panel gets the caption and recordset as they stand
    // when it asks. The grid keeps ownership of the recordset; the panel sees a plain pointer.
    Picture1->setSource([this] {
        return GridPrintPanel::Source{DataGrid1->view, DataGrid1->rs.get(), DataGrid1->caption->text()};
    });
    connect(Picture1, &GridPrintPanel::printFinished, this, [this] { formatGrid(DataGrid1->view, QString()); });

    auto* top = new QHBoxLayout;
    top->addWidget(lblTitle, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(cmdViewAllGunsmithing);
    right->addWidget(cmdClose);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddRowDG1);
    buttons->addWidget(cmdCancelAddRowDG1);
    buttons->addWidget(cmdAddSelRowToCol);
    auto* hints = new QVBoxLayout;
    hints->addWidget(lblSortMsg);
    hints->addWidget(Label1);
    buttons->addLayout(hints, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(DataGrid1->caption);
    layout->addWidget(DataGrid1->view, 1);
    layout->addWidget(Picture1);
    resize(twipsToPixels(11535, this), twipsToPixels(9085, this));

    // In a dialog the view is a child, so closing means accepting the dialog, and only after the
    // open cells have been stored.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        // As the close box: a cell's value refused keeps the window open.
        if (!m_modal)
            closeByOwner();
        else if (storeOpenCells())
            m_modal->accept();
    });
    connect(cmdAddRowDG1, &QPushButton::clicked, this, [this] { requestSave([this] { addRow(); }); });
    connect(cmdCancelAddRowDG1, &QPushButton::clicked, this, [this] { requestSave([this] { cancelAddRow(); }); });
    connect(cmdViewAllGunsmithing, &QPushButton::clicked, this, &frmMaintGridArrayPrint::viewAllGunsmithing);
    connect(cmdAddSelRowToCol, &QPushButton::clicked, this, &frmMaintGridArrayPrint::addSelectedRowToCollection);
    // Counts as leaving the grid only when the focus goes to another widget of this window. A cell
    // editor lies inside the view, a switch to another application gives a null widget, and Cancel
    // Add is left out because its handler still needs m_added.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == DataGrid1->view && now && now != cmdCancelAddRowDG1 && isAncestorOf(now)
            && !DataGrid1->view->isAncestorOf(now))
            gridLostFocus();
    });
}

frmMaintGridArrayPrint::~frmMaintGridArrayPrint()
{
    // The watch of the application's focus goes before the window does: the
    // focus moves again as the window is taken down.
    disconnect(qApp, nullptr, this, nullptr);
}

// Runs a request as a modal view and returns when the dialog closes. Without a connection and a
// session it does nothing.
void frmMaintGridArrayPrint::showModalView(const AllItemsRequest& request)
{
    if (!request.conn || !request.session)
        return;
    auto* dialog = new QDialog(request.parent);
    dialog->setObjectName(QStringLiteral("frmMaintGridArrayPrintModal"));
    auto* view = new frmMaintGridArrayPrint(*request.session, *request.conn, dialog);
    // Makes the view an ordinary child widget, so that it sits in the dialog's layout and not in a
    // window of its own.
    view->setWindowFlags(Qt::Widget);
    // The dialog owns the view as its parent, so closing the view must not delete it.
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view->m_modal = dialog;
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    dialog->resize(view->size());
    // Must come before the title is copied, since pointToView() sets the view's title from the
    // request.
    view->pointToView(request);
    dialog->setWindowTitle(view->windowTitle());
    execOwnDialog(dialog);   // the opener's window takes it with it when closed while it is open
}

void frmMaintGridArrayPrint::pointToView(const AllItemsRequest& r)
{
    // A view of its own: the opener's rows, texts and row height.
    m_kind = HistoryKind{};
    m_kind.name = r.gridType.isEmpty() ? QStringLiteral("Text1") : r.gridType;
    // Without a caption in the request the window keeps its present title.
    m_kind.windowCaption = r.windowCaption.isEmpty() ? windowTitle() : r.windowCaption;
    m_kind.catalogue = {r.gridCaption, r.sql, {}};
    setWindowTitle(m_kind.windowCaption);
    lblTitle->setText(r.title);
    sizeRowsToFont(DataGrid1->view, r.rows);
    DataGrid1->caption->setText(r.gridCaption);
    // The request brings finished SQL and parameters, so they are bound as they are and not passed
    // through itemRowsQuery() as in openGrids().
    bindGrid(*DataGrid1, r.sql, r.params);
    applyAccessLevel();
    activate();
}

void frmMaintGridArrayPrint::applyKind()
{
    // A started row belongs to the list shown before. Keeping it would let Cancel Add act on a row
    // that is not in the new grid.
    m_added.reset();
    cmdCancelAddRowDG1->setVisible(false);
    DataGrid1->caption->setText(m_kind.catalogue.caption);
    if (gridType() == QLatin1String("Gunsmithing"))
        sizeRowsToFont(DataGrid1->view, {kHistoryRowLines, 1000});
}

void frmMaintGridArrayPrint::openGrids()
{
    // This window has a single list, and its query is held in the kind's catalogue entry, which is
    // bound here with the item's key.
    const BoundQuery q = itemRowsQuery(m_kind.catalogue, m_itemID);
    bindGrid(*DataGrid1, q.sql, q.params);
}

// Access only enables or disables the buttons; whether they are visible depends on the grid type
// and is settled in onActivate() and the add methods.
void frmMaintGridArrayPrint::applyAccessLevel()
{
    HistoryFrame::applyAccessLevel();
    const bool writes = writesAllowed();
    cmdAddRowDG1->setEnabled(writes);
    cmdCancelAddRowDG1->setEnabled(writes);
    cmdAddSelRowToCol->setEnabled(writes);
}

// Sets the buttons by grid type, then the current cell. Gunsmithing shows View All and may show
// Add Row, WishList may show Add Row and shows the collection button, and AllGunsmithing shows
// neither View All nor Add Row. Types not named here keep View All and Add Row as they were, apart
// from the test for new rows below.
void frmMaintGridArrayPrint::onActivate()
{
    const QString t = gridType();
    const bool gunsmithing = t == QLatin1String("Gunsmithing");
    const bool wishList = t == QLatin1String("WishList");
    if (gunsmithing || wishList || t == QLatin1String("AllGunsmithing") || t == QLatin1String("AllFieldTrips"))
        cmdViewAllGunsmithing->setVisible(gunsmithing);
    if (t == QLatin1String("AllGunsmithing"))
        cmdAddRowDG1->setVisible(false);
    else if (gunsmithing || wishList || t == QLatin1String("AllFieldTrips"))
        cmdAddRowDG1->setVisible(true);
    // A list whose rows cannot be started here shows no Add Row.
    if (cmdAddRowDG1->isVisible() && !newRowDefaults(t, m_itemID, QDateTime::currentDateTime())
        && !(DataGrid1->rs->fieldCount() && catalogueByKey(DataGrid1->rs->fieldInfo(0).name)))
        cmdAddRowDG1->setVisible(false);
    cmdAddSelRowToCol->setVisible(wishList);
    // A cell being typed in keeps the current cell where it is.
    if (DataGrid1->rs->isOpen() && DataGrid1->rs->rawRowCount() > 0 && !DataGrid1->typing()) {
        // Finds the first visible column. With columns 0 and 1 hidden it stops at 2; if all of
        // five are hidden it ends at 4, because the bound keeps it on the last one.
        int column = 0;
        while (column < DataGrid1->model->columnCount() - 1 && DataGrid1->view->isColumnHidden(column))
            ++column;
        DataGrid1->view->setCurrentIndex(DataGrid1->model->index(0, column));
    }
}

// Looks for defaults by grid type first, then by the name of the first field, which must be a
// known catalogue key. If neither gives any, no row is started.
void frmMaintGridArrayPrint::addRow()
{
    if (readOnly())
        return;
    auto defaults = newRowDefaults(gridType(), m_itemID, QDateTime::currentDateTime());
    if (!defaults && DataGrid1->rs->fieldCount()) {
        // A catalogue view without a kind of its own (the data-sheet templates).
        if (const auto cat = catalogueByKey(DataGrid1->rs->fieldInfo(0).name))
            defaults = NewRowDefaults{cat->table, cat->key, {{QStringLiteral("Name"), QString()}}, 1};
    }
    if (!defaults)
        return;
    // Shown before the row is started and hidden again if that fails, so a failed start leaves no
    // Cancel Add behind.
    cmdCancelAddRowDG1->setVisible(true);
    m_added = startAddedRow(*this, *DataGrid1, *defaults);
    if (!m_added)
        cmdCancelAddRowDG1->setVisible(false);
}

void frmMaintGridArrayPrint::cancelAddRow()
{
    if (readOnly())
        return;
    // With a remembered row, that row is cancelled; otherwise the grid is simply read again.
    // Either way m_added is cleared afterwards, so a second cancel cannot act on the same row.
    if (m_added)
        cancelAddedRow(*this, *DataGrid1, *m_added);
    else
        requeryGrid(*DataGrid1);
    m_added.reset();
    cmdCancelAddRowDG1->setVisible(false);
    formatGrid(DataGrid1->view, QString());
}

// Leaving the grid ends the chance to cancel: the started row is forgotten and the list is read
// again.
void frmMaintGridArrayPrint::gridLostFocus()
{
    cmdCancelAddRowDG1->setVisible(false);
    m_added.reset();
    requeryGrid(*DataGrid1);
    DataGrid1->view->viewport()->update();
}

void frmMaintGridArrayPrint::viewAllGunsmithing()
{
    // Switches the same window to the full list and keeps the item's key. onActivate() hides the
    // same two buttons for this type, so they stay hidden on later activations.
    pointTo(QStringLiteral("AllGunsmithing"), m_itemID, QString());
    cmdViewAllGunsmithing->setVisible(false);
    cmdAddRowDG1->setVisible(false);
    activate();
}

// Copies the chosen wish list row into a pick, announces it by signal and closes. Nothing is
// written here; that is left to whoever receives the signal.
void frmMaintGridArrayPrint::addSelectedRowToCollection()
{
    if (readOnly() || gridType() != QLatin1String("WishList"))
        return;
    if (!DataGrid1->hasCurrentRow()) {
        msgBox(QStringLiteral("Please select an item to add before clicking 'Add Selected Row to Collection' button."),
               Buttons::Ok);
        return;
    }
    // A null field becomes an empty string, so the pick's text members can be used without a null
    // test.
    auto text = [this](const char* field) {
        const QVariant v = DataGrid1->currentValue(QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    };
    WishListPick pick;
    pick.manufacturer = text("Manufacturer");
    pick.model = text("Model");
    pick.type = text("Type");
    pick.calOrGauge = text("CalOrGauge");
    pick.conditionCode = text("ConditionCode");
    const QVariant candR = DataGrid1->currentValue(QStringLiteral("CandR"));
    // Null and 0 give false; any other number, such as 1 or -1, gives true.
    pick.candR = !candR.isNull() && candR.toLongLong() != 0;   // the grid shows it "Yes"
    // Emitted before close(), so directly connected receivers run while this window is still open.
    emit addToCollectionRequested(pick);
    close();
}

bool frmMaintGridArrayPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (isDeleteKey(*DataGrid1, watched, event)) {
        // The deletion waits its turn through requestSave, but the key press is consumed at once.
        requestSave([this] { deleteCurrentRow(*this, *DataGrid1); });
        return true;
    }
    return HistoryFrame::eventFilter(watched, event);
}

} // namespace arq

#include "histories/history_frame.h"
#include "core/write_access.h"

#include "platform/widgets/grid_format.h"
#include "platform/widgets/owner_close.h"
#include "core/rules/access_levels.h"
#include "core/rules/field_writes.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/widgets/read_retry.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/refused_value.h"

#include <QCloseEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace arq {

namespace {

// A write the window's rows refused, told as the window tells it: what was
// not done, why, and that the rows stay as stored.
RuleNotice writeFailureNotice(const QString& what, const db::DbError& error)
{
    return {db::writeFailureText(what, error, QStringLiteral("The rows stay as they were stored.")), Icon::Critical,
            QStringLiteral("ARQB Notice")};
}

} // namespace

// ------------------------------------------------------------------ HistoryGrid

bool HistoryGrid::typing() const
{
    return db::hasOpenCellEditor(view);
}

bool HistoryGrid::hasCurrentRow() const
{
    if (!rs || !rs->isOpen() || !view || !view->currentIndex().isValid())
        return false;
    const int row = view->currentIndex().row();
    return row >= 0 && row < rs->rawRowCount() && !model->isNewRowLine(row);
}

QVariant HistoryGrid::currentValue(const QString& field) const
{
    if (!hasCurrentRow())
        return {};
    const int f = rs->fieldIndex(field);
    if (f < 0)
        return {};
    return rs->valueAt(view->currentIndex().row(), f);
}

bool HistoryGrid::selectRow(const QString& field, const QVariant& value, int column)
{
    if (!rs || !rs->isOpen())
        return false;
    const int f = rs->fieldIndex(field);
    if (f < 0)
        return false;
    for (qint64 r = 0; r < rs->rawRowCount(); ++r) {
        const QVariant v = rs->valueAt(r, f);
        if (!v.isNull() && v.toLongLong() == value.toLongLong()) {
            int c = column;
            if (c < 0 || view->isColumnHidden(c)) {
                for (c = 0; c < model->columnCount() && view->isColumnHidden(c); ++c) {
                }
            }
            view->setCurrentIndex(model->index(int(r), c));
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ HistoryFrame

HistoryFrame::HistoryFrame(const Session& session, db::Connection& conn, const QString& formName, QWidget* parent)
    : QWidget(parent, Qt::Window), PendingHolder(HolderPlace::History, session), m_formName(formName), m_conn(conn),
      m_session(&session)
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose);
    lblTitle = new QLabel(QStringLiteral("lblTitle"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(9.75);
    title.setBold(true);
    lblTitle->setFont(title);
    // An item's caption may be longer than the window is wide: the title
    // wraps and the window's top rows grow to hold it whole.
    lblTitle->setWordWrap(true);
    lblSortMsg = new QLabel(QStringLiteral("Click on column name to change sort order."), this);
    lblSortMsg->setObjectName(QStringLiteral("lblSortMsg"));
    m_retry = new ReadRetry(this, [this] { return m_conn.isOpen() ? &m_conn : nullptr; },
                            [this] { return openGridsOnce(true); });
    m_close = new OwnerClose(this, session.requests(), [this] { return storeOpenCells(); });
}

HistoryFrame::~HistoryFrame()
{
    for (auto& g : m_grids)
        g->model->setRecordset(nullptr);
}

QPushButton* HistoryFrame::button(const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* HistoryFrame::label(const char* name, const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

HistoryGrid& HistoryFrame::addGrid(const QString& name)
{
    auto g = std::make_unique<HistoryGrid>();
    g->caption = new QLabel(name, this);
    g->caption->setObjectName(name + QStringLiteral("Caption"));
    g->caption->setWordWrap(true);
    auto* view = new db::RecordsetView(this);
    g->view = view;
    g->view->setObjectName(name);
    g->view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows of two lines, a text wider than its column wrapped at its words
    // onto the second, that hold a cell's editor at the window's font, also
    // when the font grows while the window is open.
    g->view->setWordWrap(true);
    sizeRowsToFont(g->view, {kHistoryRowLines, 0});
    g->rs = std::make_unique<db::Recordset>();
    g->model = new db::RecordsetModel(this);
    g->model->setRecordset(g->rs.get());
    g->model->applyTo(g->view);
    g->notReadLine = notReadLine(g->view->viewport(),
                                 QStringLiteral("These rows could not be read. They take no typing until they are "
                                                "read; the window reads them again by itself."));
    HistoryGrid* grid = g.get();
    connect(g->model, &db::RecordsetModel::headerClicked, this,
            [grid](int column) { sortByHeaderClick(*grid->rs, column); });
    // A cell's value refused: told in a box, or in the update log when the
    // system is ending the program (no one may be there to answer).
    g->model->setRequests(&m_session->requests());
    connect(g->model, &db::RecordsetModel::writeFailed, this, [this](const RefusedValue& refused) {
        const RefusedValue told = refusalOf(refused);
        m_session->requests().noteTold({told});
        tellRefusedValue(told);
    });
    // The rows read again while a cell was being typed in, once it is stored
    // or taken back.
    connect(view, &db::RecordsetView::editorClosed, this, [this, grid] {
        QTimer::singleShot(0, this, [this, grid] { readDeferredRows(*grid); });
    });
    m_grids.push_back(std::move(g));
    return *grid;
}

bool HistoryFrame::bindGrid(HistoryGrid& grid, const QString& sql, const QVariantList& params)
{
    grid.sql = sql;
    grid.params = params;
    // A cell being typed in keeps the rows it was typed on until it is
    // stored or taken back: the grid is bound then.
    if (grid.typing()) {
        grid.deferredRead = HistoryGrid::DeferredRead::Bind;
        return true;
    }
    grid.deferredRead = HistoryGrid::DeferredRead::None;
    // After a read another program's hold refused, the window's next reads
    // would wait for it in vain: they are left to the window's retry.
    const bool held = readsLeftToRetry();
    if (held && grid.rs->isOpen())
        grid.rs->close();
    const bool ok = !held && !grid.rs->open(m_conn, sql, params).failed();
    grid.model->refresh();
    for (int c = 0; c < grid.model->columnCount(); ++c)
        grid.view->setColumnHidden(c, false);
    grid.notRead = !ok;
    grid.notReadLine->setVisible(!ok);
    grid.view->setEnabled(ok);
    if (!ok) {
        readFailed(held ? m_heldCause : grid.rs->lastError());
        return false;
    }
    if (grid.rs->recordCount() > 0)
        grid.view->setCurrentIndex(grid.model->index(0, 0));
    formatGrid(grid.view, QString());
    return true;
}

bool HistoryFrame::requeryGrid(HistoryGrid& grid)
{
    if (grid.typing()) {
        if (grid.deferredRead == HistoryGrid::DeferredRead::None)
            grid.deferredRead = HistoryGrid::DeferredRead::Requery;
        return true;
    }
    if (grid.deferredRead == HistoryGrid::DeferredRead::Bind)
        return bindGrid(grid, grid.sql, grid.params);
    // Rows not read are read again by the window's retry, which does not
    // wait for another program's hold.
    if (grid.notRead)
        return false;
    grid.deferredRead = HistoryGrid::DeferredRead::None;
    const int row = grid.view->currentIndex().isValid() ? grid.view->currentIndex().row() : 0;
    const int column = grid.view->currentIndex().isValid() ? grid.view->currentIndex().column() : 0;
    const bool ok = grid.rs->isOpen() ? !grid.rs->requery().failed() : !grid.rs->open(m_conn, grid.sql, grid.params).failed();
    grid.model->refresh();
    if (ok && grid.rs->rawRowCount() > 0)
        grid.view->setCurrentIndex(grid.model->index(int(std::min<qint64>(row, grid.rs->rawRowCount() - 1)), column));
    return ok;
}

void HistoryFrame::readDeferredRows(HistoryGrid& grid)
{
    if (grid.deferredRead == HistoryGrid::DeferredRead::None || grid.typing())
        return;
    // The end stores a cell and then closes the collection before this
    // window goes: rows are read again only on the connection still open.
    if (m_session && m_session->connection() != &m_conn)
        return;
    if (grid.deferredRead == HistoryGrid::DeferredRead::Bind)
        bindGrid(grid, grid.sql, grid.params);
    else
        requeryGrid(grid);
}

void HistoryFrame::formatGrids()
{
    for (auto& g : m_grids)
        formatGrid(g->view, m_formName);
}

bool HistoryFrame::pointTo(const QString& kindName, qint64 itemID, const QString& itemCaption)
{
    // A cell still being typed in belongs to the rows shown now.
    if (!storeOpenCells())
        return false;
    const auto kind = historyKind(kindName, m_sqlTexts);
    if (!kind) {
        msgBox(QStringLiteral("There is no history list named \"%1\".").arg(kindName), Buttons::Ok, Icon::Warning,
               QStringLiteral("ARQB Notice"));
        return false;
    }
    m_kind = *kind;
    m_itemID = itemID;
    m_itemCaption = itemCaption;
    setWindowTitle(m_kind.windowCaption);
    lblTitle->setText(m_kind.titlePrefix + itemCaption);
    applyKind();
    const bool read = openGridsOnce(false);
    show();
    raise();
    activateWindow();
    if (!read)
        showNotice(notReadNotice(QStringLiteral("The rows of this list"), m_openFailure,
                                 QStringLiteral("Nothing was changed. The window reads them again by itself.")),
                   this);
    return true;
}

bool HistoryFrame::readsLeftToRetry() const
{
    return m_retry->active() || (m_opening && m_openFailure.number == db::ErrInUse);
}

void HistoryFrame::readFailed(const db::DbError& cause)
{
    // Told once for the window's reads, when its grids have opened; what
    // was not read is read again from the event loop.
    if (m_opening) {
        if (!m_openFailure.isError())
            m_openFailure = cause;
    } else if (!m_retry->active()) {
        showNotice(notReadNotice(QStringLiteral("The rows of this list"), cause,
                                 QStringLiteral("Nothing was changed. The window reads them again by itself.")),
                   this);
    }
    if (!m_retry->active())
        m_heldCause = cause;
    m_retry->start();
    // Its Add, Remove and typing are off until the rows are read.
    if (!m_opening)
        applyAccessLevel();
}

bool HistoryFrame::openGridsOnce(bool silent)
{
    m_opening = true;
    m_openFailure.clear();
    m_retry->stop();
    openGrids();
    m_opening = false;
    applyAccessLevel();
    if (!m_openFailure.isError())
        return true;
    if (silent)
        m_openFailure.clear();
    m_retry->start();
    return false;
}

StoreResult HistoryFrame::storeOpenCell(HistoryGrid& grid)
{
    StoreResult refused = db::commitOpenCellEditor(grid.view);
    if (refused)
        return refusalOf(*refused);
    return {};
}

bool HistoryFrame::hasPending() const
{
    for (const auto& g : m_grids)
        if (g->typing())
            return true;
    return false;
}

PendingValues HistoryFrame::storePending()
{
    PendingValues pending;
    for (auto& g : m_grids)
        pending.add(storeOpenCell(*g));
    return pending;
}

bool HistoryFrame::storeOpenCells()
{
    // Asked as every move asks (one wait, one message) when the window
    // works for a session.
    if (m_session)
        return m_session->storeBeforeLeaving({this}, QStringLiteral("window"));
    const PendingValues pending = storePending();
    for (const RefusedValue& refused : pending.refused())
        tellRefusedValue(refused);
    return pending.refused().isEmpty();
}

RefusedValue HistoryFrame::refusalOf(RefusedValue refused) const
{
    QString list = windowTitle();
    list.remove(QRegularExpression(QStringLiteral("^Arquebel - ")));
    // The column typed in when the grid names it ("Location in Field Trips
    // for Selected Firearm"), else the change as a whole (a row's removal).
    refused.what = refused.what.isEmpty() ? QStringLiteral("The change in %1").arg(list)
                                          : QStringLiteral("%1 in %2").arg(refused.what, list);
    refused.item = m_itemCaption.trimmed();
    return refused;
}

bool HistoryFrame::readOnly() const { return !m_session || userIsReadOnly(*m_session); }

bool HistoryFrame::writesAllowed() const
{
    if (readOnly())
        return false;
    for (const auto& g : m_grids)
        if (g->notRead)
            return false;
    return true;
}

void HistoryFrame::applyAccessLevel()
{
    const bool ro = readOnly();
    for (auto& g : m_grids) {
        // Rows not read take no typing.
        const bool locked = ro || g->notRead;
        g->model->setReadOnly(locked || !g->editable);
        g->model->setAllowAddNew(!locked && g->addable);
        g->view->setEditTriggers(locked || !g->editable ? QAbstractItemView::NoEditTriggers
                                                    : QAbstractItemView::DoubleClicked
                                                          | QAbstractItemView::EditKeyPressed
                                                          | QAbstractItemView::AnyKeyPressed);
    }
}

void HistoryFrame::setPlace(const WindowPlace& saved, std::function<void(const WindowPlace&)> store)
{
    m_savedPlace = saved;
    m_storePlace = std::move(store);
}

WindowPlace HistoryFrame::currentPlace() const
{
    return placeToStore(geometry(), logicalDpiX(), logicalDpiY());
}

frmGridArray* HistoryFrame::openPreview(frmGridArray::HandOff handOff)
{
    if (handOff.gridCaption.isNull())
        handOff.gridCaption = lblTitle->text();
    return m_previewGrid ? m_previewGrid->showRows(m_conn, handOff) : nullptr;
}

bool HistoryFrame::openAllItems(HistoryGrid& catalogue)
{
    if (!m_allItemsOpener)
        return false;
    AllItemsRequest r;
    r.parent = this;
    r.conn = &m_conn;
    r.session = m_session;
    r.sql = catalogue.sql;
    r.rows = gridRowsOf(catalogue.view);
    r.gridCaption = m_kind.allItemsGridCaption;
    r.title = m_kind.allItemsTitle;
    r.gridType = m_kind.allItemsKind;
    const QPointer<HistoryFrame> self(this);
    m_allItemsOpener(r);
    if (self)   // else the window went away while the view was open
        requeryGrid(catalogue);
    return true;
}

bool HistoryFrame::openAllItems(const AllItemsRequest& request)
{
    if (!m_allItemsOpener)
        return false;
    AllItemsRequest r = request;
    if (!r.parent)
        r.parent = this;
    if (!r.conn)
        r.conn = &m_conn;
    if (!r.session)
        r.session = m_session;
    m_allItemsOpener(r);
    return true;
}

void HistoryFrame::requestSave(std::function<void()> save)
{
    if (m_session)
        m_session->requests().runOrQueue(RequestKind::Save, this, std::move(save));
}

void HistoryFrame::reportWriteFailure(const QString& what, const db::DbError& error)
{
    showNotice(writeFailureNotice(what, error));
}

void HistoryFrame::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
}

void HistoryFrame::activate()
{
    if (m_activating || m_kind.name.isEmpty())
        return;
    m_activating = true;
    applyAccessLevel();
    onActivate();
    formatGrids();
    m_activating = false;
    emit activated();
}

void HistoryFrame::showEvent(QShowEvent* e)
{
    if (!m_placeApplied) {
        m_placeApplied = true;
        if (const auto r = placeToRestore(m_savedPlace, logicalDpiX(), logicalDpiY()))
            setGeometry(*r);
    }
    QWidget::showEvent(e);
}

void HistoryFrame::closeByOwner()
{
    m_close->request();
}

void HistoryFrame::closeEvent(QCloseEvent* e)
{
    // The owner's close box: refused here; the cell being typed in is
    // stored first, from the event loop, and the window closes once it is,
    // a value refused keeping it open with it. (The program's own closes
    // come after the main window has stored every window's cells.)
    if (!m_close->goesOn(e))
        return;
    if (m_storePlace)
        m_storePlace(currentPlace());
    QWidget::closeEvent(e);
}

} // namespace arq

/*
 * Reads a query's rows in a step the user can interrupt and changes the window only afterwards, so
 * that a stopped query leaves the rows on screen alone. openRows gathers field details and the
 * first rows into an Opened value; takeRows, or the model's reorder, then puts that value into the
 * grid. New rows arrive through showRows or setRecordSource in the query's own order, while
 * headerClick runs the stored SQL and parameters again in another sort. In the Server profile
 * m_server switches off sorting and formatting. The window deletes itself on closing, which
 * PreviewGridKeeper follows through its QPointer.
 */
#include "report_wizard/frmGridArray.h"

#include "platform/widgets/grid_format.h"
#include "platform/widgets/interruptible_query.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "report_wizard/grid_print_panel.h"
#include "report_wizard/rules/grid_layout.h"
#include "report_wizard/rules/query_guard.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace arq {

void sortByHeaderClick(db::Recordset& rs, int column)
{
    if (!rs.isOpen() || column < 0 || column >= rs.fieldCount())
        return;
    const QString name = rs.fieldInfo(column).name;
    // With the rows in "Name ASC", a click on Name gives "Name DESC", and a click on another
    // column starts ascending.
    rs.setSort(nextSortOrder(rs.sort(), name));
}

// Connection and profile are fixed for the life of the window, so the keeper replaces the window
// when either differs.
frmGridArray::frmGridArray(db::Connection& conn, wizard::Profile profile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_conn(conn), m_profile(profile), m_server(profile == wizard::Profile::Server)
{
    setObjectName(QStringLiteral("frmGridArray"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(wizard::previewCaption(m_profile));

    lblSortMsg = new QLabel(QStringLiteral("Click on column name to change sort order."), this);
    lblSortMsg->setObjectName(QStringLiteral("lblSortMsg"));
    lblGridCaption = new QLabel(this);
    lblGridCaption->setObjectName(QStringLiteral("lblGridCaption"));
    lblGridCaption->setAlignment(Qt::AlignCenter);
    lblGridCaption->setVisible(false);

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setFont(QFont(QStringLiteral("Arial"), 8));
    DataGrid1->horizontalHeader()->setFont(QFont(QStringLiteral("Arial"), 9));
    DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_model = new WindowedRowsModel(this);
    DataGrid1->setModel(m_model);
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmGridArray::headerClick);

    Picture1 = new GridPrintPanel(this);
    // The lambda reads grid, caption and model when it is called, not now, so it picks up later
    // hand-offs and sorts. Without open rows the source's row reader stays null.
    Picture1->setSource([this] {
        GridPrintPanel::Source source{DataGrid1, nullptr, gridCaption()};
        if (m_model->isOpen())
            source.rows = std::make_shared<WindowedPrintRows>(m_model->windows(), m_model->fields());
        return source;
    });
    // The library's build leaves the grid as printing left it.
    if (!m_server)
        connect(Picture1, &GridPrintPanel::printFinished, this, [this] { formatGrid(DataGrid1, QString()); });

    auto* layout = new QVBoxLayout(this);
    // A twip is 1/1440 inch, so 120 twips are 1/12 inch, or 8 pixels at 96 dpi.
    layout->setContentsMargins(twipsToPixels(120, this), twipsToPixels(120, this), twipsToPixels(120, this),
                               twipsToPixels(120, this));
    layout->addWidget(lblSortMsg);
    layout->addWidget(lblGridCaption);
    if (m_server) {
        // No sort hint; the grid keeps its design width.
        lblSortMsg->setVisible(false);
        DataGrid1->setFixedWidth(twipsToPixels(9615, this));
    }
    layout->addWidget(DataGrid1, 1);
    layout->addWidget(Picture1);
    resize(twipsToPixels(9975, this), twipsToPixels(9085, this));
}

frmGridArray::~frmGridArray() = default;

frmGridArray* PreviewGridKeeper::showRows(db::Connection& conn, const frmGridArray::HandOff& handOff)
{
    // Connections are compared by address: an equal but separate connection object still gets a
    // new window.
    if (!m_window || &m_window->connection() != &conn || m_window->profile() != handOff.profile) {
        if (m_window)
            m_window->close();
        m_window = new frmGridArray(conn, handOff.profile);
    }
    frmGridArray* w = m_window;
    // A nullptr result does not mean that no window is left: after a failed query it stays open,
    // empty, and is still kept for the next hand-off.
    return w->showRows(handOff) ? w : nullptr;
}

bool frmGridArray::showRows(const HandOff& h)
{
    bool cancelled = false;
    QString error;
    Opened opened;
    // The hand-off's own reportQuery is passed, because m_reportQuery still describes the rows on
    // screen until a stop is ruled out.
    const bool shown = openRows(h.sql, h.params, QString(), h.reportQuery, &opened, &error, &cancelled);
    if (cancelled) {
        // Stopped by the user, who has been told: no empty window is left.
        if (!isVisible())
            close();
        return false;
    }
    // Kept for later calls: headerClick and setRecordSource read under the same check, and
    // setRecordSource reports with the same text.
    m_reportQuery = h.reportQuery;
    m_failureText = h.failureText;
    setGridCaption(h.gridCaption);
    setWindowTitle(h.windowCaption.isEmpty() ? wizard::previewCaption(m_profile) : h.windowCaption);
    lblSortMsg->setVisible(h.showSortHint && !m_server);
    takeRows(h.sql, h.params, shown ? &opened : nullptr);
    show();
    raise();
    activateWindow();
    if (!shown) {
        msgBox(m_failureText + error, Buttons::Ok, Icon::Critical);
        return false;
    }
    // A window that was already active gets no activation change from the calls above, so the
    // formatting cannot be left to changeEvent.
    if (!m_server)
        presentGrid();
    return true;
}

// There are three outcomes: true with *opened filled, false with *cancelled set, or false with the
// reason in *error. After a failure *opened may be partly filled, so callers must not show it.
bool frmGridArray::openRows(const QString& sql, const QVariantList& params, const QString& sort, bool reportQuery,
                            Opened* opened, QString* error, bool* cancelled)
{
    bool ok = false;
    const bool ran = runInterruptible(m_conn, [&] {
        if (reportQuery) {
            *error = wizard::checkReportQuery(m_conn, sql);
            if (!error->isEmpty())
                return;
        }
        // The fields' names and types, without reading a row.
        db::Recordset fields;
        // query_only holds for the whole connection, not for one statement. It is switched off
        // again before the result is tested, so a query that fails to prepare does not leave the
        // connection read-only.
        if (reportQuery)
            m_conn.execute(QStringLiteral("PRAGMA query_only = ON"));
        const bool prepared = fields.openDeferred(m_conn, sql.trimmed(), params);
        if (reportQuery)
            m_conn.execute(QStringLiteral("PRAGMA query_only = OFF"));
        if (!prepared) {
            *error = fields.lastError().description;
            return;
        }
        for (int i = 0; i < fields.fieldCount(); ++i)
            opened->fields << fields.fieldInfo(i);
        fields.close();
        // Further windows are read as the grid scrolls, long after this call, so the read-only
        // setting travels with the windows object.
        opened->windows.setQueryOnly(reportQuery);
        // The first rows are read only if opening worked, so lastError below belongs to whichever
        // of the two steps failed.
        ok = opened->windows.open(m_conn, sql, params, sort, db::OrderedWindows::Ties::ReadOrder)
             && opened->windows.read(db::OrderedWindows::From::Start, {}, WindowedRowsModel::kWindow,
                                     &opened->first);
        if (!ok)
            *error = opened->windows.lastError().description;
    });
    *cancelled = !ran;
    // A stop outranks a result: even if ok was already set, an interrupted run counts as not
    // shown.
    return ran && ok;
}

void frmGridArray::takeRows(const QString& sql, const QVariantList& params, const Opened* opened)
{
    // headerClick runs this SQL again with these parameters. The sort is cleared with them, so the
    // first click on a column of the new rows sorts ascending.
    m_sql = sql;
    m_params = params;
    m_sort.clear();
    if (opened)
        m_model->setRows(opened->windows, opened->fields, opened->first);
    else
        m_model->clear();
    // Other rows: no column stays hidden from the rows shown before.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DataGrid1->setColumnHidden(c, false);
}

// Captions, the read-only check and the failure text stay those of the last hand-off, and the
// window is not brought forward.
bool frmGridArray::setRecordSource(const QString& sql, const QVariantList& params)
{
    bool cancelled = false;
    QString error;
    Opened opened;
    const bool ok = openRows(sql, params, QString(), m_reportQuery, &opened, &error, &cancelled);
    if (cancelled)
        return false;   // stopped by the user, who has been told
    takeRows(sql, params, ok ? &opened : nullptr);
    if (!ok) {
        msgBox(m_failureText + error, Buttons::Ok, Icon::Critical);
        return false;
    }
    if (!m_server)
        presentGrid();
    return true;
}

void frmGridArray::setGridCaption(const QString& caption)
{
    lblGridCaption->setText(caption);
    lblGridCaption->setVisible(!caption.isEmpty());
}

QString frmGridArray::gridCaption() const { return lblGridCaption->text(); }

void frmGridArray::presentGrid()
{
    // An empty grid has no first cell to move to, but its columns are still formatted.
    if (m_model->rowCount() > 0)
        DataGrid1->setCurrentIndex(m_model->index(0, 0));
    formatGrid(DataGrid1, QString());
}

void frmGridArray::headerClick(int column)
{
    if (m_server || !m_model->isOpen() || column < 0 || column >= m_model->columnCount())
        return;
    // SQLite sorts the rows; a sort the user stops, or one that fails,
    // leaves the rows in the order they had.
    const QString sort = nextSortOrder(m_sort, m_model->fields().at(column).name);
    bool cancelled = false;
    QString error;
    Opened opened;
    if (!openRows(m_sql, m_params, sort, m_reportQuery, &opened, &error, &cancelled))
        return;
    // Stored only after success, so the next click works from the order really shown: if "Name
    // DESC" is stopped, m_sort stays "Name ASC" and the next click asks for "Name DESC" again.
    m_sort = sort;
    // takeRows would clear the sort and show hidden columns again; the fields are unchanged here,
    // so only the rows are exchanged.
    m_model->reorder(opened.windows, opened.first);
    DataGrid1->scrollToTop();
}

void frmGridArray::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The event comes on losing activation as well as on gaining it; isActiveWindow lets only the
    // gain through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_server)
        presentGrid();
}

} // namespace arq

#include "report_wizard/frmGridArray.h"

#include "platform/widgets/grid_format.h"
#include "platform/widgets/interruptible_query.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "report_wizard/grid_print_panel.h"
#include "report_wizard/rules/grid_layout.h"
#include "report_wizard/rules/query_guard.h"
#include "report_wizard/rules/wizard_context.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace arq {

QPointer<frmGridArray> frmGridArray::s_instance;

void sortByHeaderClick(db::Recordset& rs, int column)
{
    if (!rs.isOpen() || column < 0 || column >= rs.fieldCount())
        return;
    const QString name = rs.fieldInfo(column).name;
    rs.setSort(nextSortOrder(rs.sort(), name));
}

frmGridArray::frmGridArray(db::Connection& conn, QWidget* parent)
    : QWidget(parent, Qt::Window), m_conn(conn), m_rs(std::make_unique<db::Recordset>()),
      m_server(wizard::wizardContext().profile == wizard::Profile::Server)
{
    setObjectName(QStringLiteral("frmGridArray"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(wizard::previewCaption(wizard::wizardContext().profile));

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

    m_model = new db::RecordsetModel(this);
    m_model->setReadOnly(true);
    m_model->setRecordset(m_rs.get());
    m_model->applyTo(DataGrid1);
    connect(m_model, &db::RecordsetModel::headerClicked, this, &frmGridArray::headerClick);

    Picture1 = new GridPrintPanel(this);
    Picture1->setSource([this] { return GridPrintPanel::Source{DataGrid1, m_rs.get(), gridCaption()}; });
    // The library's build leaves the grid as printing left it.
    if (!m_server)
        connect(Picture1, &GridPrintPanel::printFinished, this, [this] { formatGrid(DataGrid1, QString()); });

    auto* layout = new QVBoxLayout(this);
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

frmGridArray::~frmGridArray()
{
    m_model->setRecordset(nullptr);
}

frmGridArray* frmGridArray::instance(db::Connection& conn)
{
    if (!s_instance || &s_instance->m_conn != &conn) {
        if (s_instance)
            s_instance->close();
        s_instance = new frmGridArray(conn);
    }
    return s_instance;
}

frmGridArray* frmGridArray::existing() { return s_instance; }

frmGridArray* frmGridArray::showRows(db::Connection& conn, const HandOff& h)
{
    frmGridArray* w = instance(conn);
    w->setGridCaption(h.gridCaption);
    w->setWindowTitle(h.windowCaption.isEmpty() ? wizard::previewCaption(wizard::wizardContext().profile)
                                                 : h.windowCaption);
    w->lblSortMsg->setVisible(h.showSortHint && !w->m_server);
    w->m_reportQuery = h.reportQuery;
    w->m_failureText = h.failureText;
    w->setRecordSource(h.sql, h.params);
    w->show();
    w->raise();
    w->activateWindow();
    if (!w->m_server)
        w->presentGrid();
    return w;
}

bool frmGridArray::setRecordSource(const QString& sql, const QVariantList& params)
{
    QString error;
    bool opened = false;
    const bool ran = runInterruptible(m_conn, [&] {
        opened = m_reportQuery ? wizard::openReportQuery(m_conn, sql, *m_rs, &error) : m_rs->open(m_conn, sql, params);
    });
    if (!opened && error.isEmpty())
        error = m_rs->lastError().description;
    m_model->refresh();
    // Other rows: no column stays hidden from the rows shown before.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DataGrid1->setColumnHidden(c, false);
    if (!ran)
        return false;   // stopped by the user, who has been told
    if (!opened) {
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
    if (m_rs->isOpen() && m_rs->recordCount() > 0) {
        m_rs->moveFirst();
        DataGrid1->setCurrentIndex(m_model->index(0, 0));
    }
    formatGrid(DataGrid1, QString());
}

void frmGridArray::headerClick(int column)
{
    if (!m_server)
        sortByHeaderClick(*m_rs, column);
}

void frmGridArray::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_server)
        presentGrid();
}

} // namespace arq

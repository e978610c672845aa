#include "reports/statistics_tab.h"

#include "platform/widgets/grid_format.h"
#include "core/rules/support_email.h"
#include "platform/app_state.h"
#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/report_recordset.h"
#include "reports/statistics_page.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

namespace arq {

namespace {

const QString kNoticeCaption = QStringLiteral("ARQB Notice");
const QString kNoData = QStringLiteral("No data to display");

// Holds a grid's painting for the life of the guard.
class GridFreeze {
public:
    explicit GridFreeze(QWidget* grid) : m_grid(grid) { m_grid->setUpdatesEnabled(false); }
    ~GridFreeze() { m_grid->setUpdatesEnabled(true); }
    GridFreeze(const GridFreeze&) = delete;
    GridFreeze& operator=(const GridFreeze&) = delete;

private:
    QWidget* m_grid;
};

db::Recordset* statisticsRS()
{
    auto& rs = app().adoStatisticsRS;
    return rs && rs->isOpen() ? rs.get() : nullptr;
}

} // namespace

QString sendUpdateLogText()
{
    return dataFolder() + QStringLiteral("/arqbUpdate.log to ") + supportEmail();
}

StatisticsTab::StatisticsTab(StatisticsPage& page, const StatisticsState& state, const StatisticsServices& svc,
                             QObject* parent)
    : QObject(parent), c(page), s(state), services(svc)
{
    m_model = new db::RecordsetModel(this);
    m_model->setReadOnly(true);
    m_model->setAllowAddNew(false);
    c.DataGridStatistics->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.DataGridStatistics->setSelectionMode(QAbstractItemView::SingleSelection);
    c.DataGridStatistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.DataGridStatistics->installEventFilter(this);
    c.comboItemSelection->installEventFilter(this);
    connect(m_model, &db::RecordsetModel::headerClicked, this, &StatisticsTab::headerClick);
    connect(c.DataGridStatistics, &QTableView::doubleClicked, this, [this] { goToItem(); });
    connect(c.Command3, &QPushButton::clicked, this, [this] { goToItem(); });
    connect(c.cmdCriteria, &QPushButton::clicked, this, [this] { criteriaClick(); });
    connect(c.cmdPrintRpt, &QPushButton::clicked, this, [this] { reportClick(); });
    connect(c.cmdRefresh, &QPushButton::clicked, this, [this] { refreshStatistics(); });
}

StatisticsTab::~StatisticsTab() = default;

bool StatisticsTab::eventFilter(QObject* watched, QEvent* event)
{
    // The grid records its row when the focus leaves it (for "Go").
    if (watched == c.DataGridStatistics && event->type() == QEvent::FocusOut)
        gridRowRecorder();
    if (watched == c.comboItemSelection && event->type() == QEvent::KeyPress && services.tabOnReturn) {
        int key = static_cast<QKeyEvent*>(event)->key();
        services.tabOnReturn(key);
    }
    return QObject::eventFilter(watched, event);
}

void StatisticsTab::bindGrid(db::Recordset& rs)
{
    if (m_model->recordset() != &rs)
        m_model->setRecordset(&rs);
    else
        m_model->refresh();
    m_model->applyTo(c.DataGridStatistics);
}

void StatisticsTab::fillFailed(const QString& description)
{
    writeUpdateLog(errorLine(QStringLiteral("fillStatistics"), db::ErrSqlite, description));
    msgBox(description + QStringLiteral(" encountered.  Please send this error message and ") + sendUpdateLogText());
}

bool StatisticsTab::repair()
{
    if (m_repairing)
        return false;   // the repair never starts inside itself
    m_repairing = true;
    msgBox(QStringLiteral("Inconsistent custom field values detected.  Please be patient as repair proceeds."));
    const bool ok = services.synchCustomStatsTable && services.synchCustomStatsTable()
        && services.openCollectionRecordsets && services.openCollectionRecordsets() && refreshStatistics();
    m_repairing = false;
    if (ok)
        msgBox(QStringLiteral("Inconsistent custom field values repair successful."));
    return ok;
}

void StatisticsTab::fillStatistics()
{
    // The grid does not repaint while it is rebound, sorted and totalled.
    QTableView* grid = c.DataGridStatistics;
    GridFreeze freeze(grid);
    WaitCursor wait;
    if (!statisticsRS() && !repair()) {
        wait.restore();
        m_model->setRecordset(nullptr);   // no rows of an earlier fill stay in view
        writeUpdateLog(QStringLiteral("Error, fillStatistics; the custom statistics table could not be repaired"));
        msgBox(QStringLiteral("Inconsistent custom field values repair failed.  Please send ") + sendUpdateLogText());
        return;
    }
    db::Recordset& rs = *statisticsRS();
    if (rs.recordCount() < 1) {
        wait.restore();
        msgBox(QStringLiteral("No data to display.  Please adjust criteria."));
        return;
    }
    // The criteria's own ORDER BY decides the order when they had one;
    // otherwise the default order. A report command's sort plays no part.
    rs.setSort(m_orderedQueries.contains(rs.source()) ? QString() : reports::kDefaultStatisticsSort);
    if (rs.lastError().isError()) {
        wait.restore();
        fillFailed(rs.lastError().description);
        return;
    }
    bindGrid(rs);
    formatYesNoColumns(grid);
    formatDateColumns(grid);
    fitColumnsToCaptions(grid);
    c.txtItemCount->setText(QString::number(rs.recordCount()));
    m_totals = reports::sumStatistics(rs, s.strCurrentItemKey ? *s.strCurrentItemKey : QString());
    const QChar point = QLocale().decimalPoint().at(0);
    const struct { QLineEdit* box; reports::Money amount; } boxes[] = {
        {c.txtTotalCost, m_totals.totalCost()},          {c.txtTotalValue, m_totals.totalValue()},
        {c.txtNetValue, m_totals.netValue()},            {c.txtTotalProceeds, m_totals.totalProceeds()},
        {c.txtNetProceeds, m_totals.netProceeds()},      {c.txtTotCumValue, m_totals.cumulativeValue()},
        {c.txtTotCumNetValue, m_totals.cumulativeNetValue()}};
    for (const auto& b : boxes)
        b.box->setText(reports::totalText(b.amount, point));
    rs.setAbsolutePosition(m_totals.currentRow + 1);
    grid->setCurrentIndex(m_model->index(int(m_totals.currentRow), 0));
}

bool StatisticsTab::refreshStatistics()
{
    db::Recordset* rs = statisticsRS();
    if (!rs || !rs->requery())
        return false;
    fillStatistics();
    rs = statisticsRS();
    if (!rs || rs->recordCount() <= 0)
        return rs != nullptr;
    rs->moveFirst();
    c.DataGridStatistics->setCurrentIndex(m_model->index(0, 0));
    return true;
}

// The grid's current row: the row the user chose in the grid, else the recordset's own.
void StatisticsTab::gridRowRecorder()
{
    db::Recordset* rs = statisticsRS();
    if (!rs || m_model->recordset() != rs)
        return;
    const QModelIndex current = c.DataGridStatistics->currentIndex();
    if (current.isValid())
        rs->setAbsolutePosition(current.row() + 1);
    if (rs->bof() || rs->eof())
        return;
    if (s.strCurrentItemKey)
        *s.strCurrentItemKey = rs->text(QStringLiteral("BarCodeValue"));
}

void StatisticsTab::goToItem()
{
    db::Recordset* rs = statisticsRS();
    if (!rs || m_model->recordset() != rs || rs->recordCount() <= 0) {
        msgBox(QStringLiteral("Please select an item to go to then click Go To Item."), Buttons::Ok, Icon::None,
               kNoticeCaption);
        return;
    }
    gridRowRecorder();
    if (rs->bof() || rs->eof()) {
        msgBox(QStringLiteral("Please select an item to go to then click Go To Item."), Buttons::Ok, Icon::None,
               kNoticeCaption);
        return;
    }
    GridFreeze freeze(c.DataGridStatistics);
    if (services.selectItemOfRow)
        services.selectItemOfRow(*rs);
    if (services.selectTab)
        services.selectTab(reports::goToTabIndex(c.comboItemSelection->currentText()));
}

void StatisticsTab::headerClick(int column)
{
    db::Recordset* rs = statisticsRS();
    if (!rs || column < 0 || column >= rs->fieldCount())
        return;
    const QString field = rs->fieldInfo(column).name;
    const QString before = rs->sort();
    rs->setSort(reports::nextHeaderSort(before, field));
    if (rs->lastError().isError() && rs->sort() == before) {
        msgBox(field.contains(u' ') ? QStringLiteral("Sorry, can not perform this sort on a field name that contains "
                                                     "spaces.  Please use Criteria button instead.")
                                    : rs->lastError().description);
    }
}

bool StatisticsTab::reopenShown()
{
    auto& rs = app().adoStatisticsRS;
    if (!rs)
        rs = std::make_unique<db::Recordset>();
    if (rs->isOpen())
        rs->close();
    db::Connection* conn = app().adoMainConn.get();
    if (!conn || !conn->isOpen() || !s.strShownStatisticsSQL || s.strShownStatisticsSQL->isEmpty())
        return false;
    return rs->open(*conn, *s.strShownStatisticsSQL, s.shownStatisticsParams ? *s.shownStatisticsParams
                                                                              : QVariantList());
}

void StatisticsTab::criteriaClick()
{
    auto& slot = app().adoStatisticsRS;
    if (!slot)
        slot = std::make_unique<db::Recordset>();
    const ReportRecordsetResult result = openReportRecordset(*slot, reports::kCallerStatistics);
    if (result.interrupted) {
        // Stopped by the user, who was told: the tab shows again what it
        // showed, and its next selection does not run the query again.
        reopenShown();
        return;
    }
    if (result.finalQueryBuilt) {
        // The next selection of the tab opens the same rows.
        if (s.strStatisticsSQL)
            *s.strStatisticsSQL = result.query.sql;
        if (s.statisticsParams)
            *s.statisticsParams = result.query.params;
        if (!result.canceled && !result.orderBy.isEmpty())
            m_orderedQueries.insert(result.query.sql);
    }
    db::Recordset* rs = statisticsRS();
    if (!result.opened || !rs) {
        msgBox(QStringLiteral("Invalid criteria entered.  Please try again."));
        reopenShown();
        return;
    }
    if (rs->recordCount() <= 0) {
        // Criteria that match nothing are not invalid: say so, and show
        // again what the tab showed before.
        msgBox(kNoData);
        if (reopenShown() && statisticsRS()->recordCount() > 0)
            fillStatistics();
        return;
    }
    fillStatistics();
    if ((rs = statisticsRS()) && rs->recordCount() > 0) {
        rs->moveFirst();
        c.DataGridStatistics->setCurrentIndex(m_model->index(0, 0));
    }
}

void StatisticsTab::reportClick()
{
    db::Recordset* rs = statisticsRS();
    if (!rs || rs->recordCount() <= 0) {
        msgBox(kNoData);
        return;
    }
    if (services.showStatisticsReport)
        services.showStatisticsReport(*rs);
}

} // namespace arq

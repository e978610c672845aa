#include "reports/statistics_page.h"

#include "platform/widgets/grid_format.h"
#include "core/current_item.h"
#include "core/item_shell.h"
#include "core/options.h"
#include "core/rules/field_writes.h"
#include "custom_fields/rules/statistics_headings.h"
#include "platform/db/connection.h"
#include "reports/report_commands.h"
#include "core/rules/support_email.h"
#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"
#include "platform/session.h"
#include "platform/update_log.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/report_recordset.h"
#include "reports/statistics_model.h"
#include "platform/db/ordered_windows.h"
#include "platform/prompts_about.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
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

// A cell of the grid's first column (none while the grid has no rows).
QModelIndex rowIndex(const QTableView* grid, qint64 row)
{
    return grid->model() ? grid->model()->index(int(row), 0) : QModelIndex();
}

QVector<db::FieldInfo> fieldsOf(const db::Recordset& rs)
{
    QVector<db::FieldInfo> fields;
    for (int i = 0; i < rs.fieldCount(); ++i)
        fields << rs.fieldInfo(i);
    return fields;
}

// The recordset's rows as SQLite reads them in windows, in the sort given.
bool openWindows(const db::Recordset& rs, const QString& sort, db::OrderedWindows* windows)
{
    return rs.connection() && windows->open(*rs.connection(), rs.source(), rs.parameters(), sort)
           && windows->fieldCount() == rs.fieldCount();
}

// The item key a row's BarCodeValue holds, none when it holds none.
std::optional<qint64> itemKeyOf(const QVariant& key)
{
    bool whole = false;
    const qint64 value = db::isNullValue(key) ? 0 : key.toLongLong(&whole);
    return whole ? std::optional<qint64>(value) : std::nullopt;
}

// The item key of the recordset's current row.
std::optional<qint64> itemKeyOf(const db::Recordset& rs)
{
    return itemKeyOf(rs.value(QStringLiteral("BarCodeValue")));
}

} // namespace

QString sendUpdateLogText()
{
    return dataFolder() + QStringLiteral("/arqbUpdate.log to ") + supportEmail();
}

StatisticsPage::StatisticsPage(ItemShell& shell, const std::unique_ptr<db::Connection>& connection,
                               QWidget* parent)
    : QWidget(parent), m_shell(shell), adoStatisticsRS(std::make_shared<db::Recordset>()), m_connection(connection)
{
    buildControls();
    // Each newly shown item is the row the grid returns to, until the user
    // chooses another row of the grid.
    connect(&m_shell.currentItem(), &CurrentItem::changed, this, [this] {
        const std::optional<qint64> key = m_shell.currentItem().key();
        m_recordedKey = key ? QString::number(*key) : QString();
    });
    m_model = new db::RecordsetModel(this);
    m_model->setReadOnly(true);
    m_model->setAllowAddNew(false);
    m_windows = new StatisticsGridModel(m_connection, this);
    DataGridStatistics->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGridStatistics->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGridStatistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGridStatistics->installEventFilter(this);
    comboItemSelection->installEventFilter(this);
    connect(m_model, &db::RecordsetModel::headerClicked, this, [this](int column) {
        if (!showsWindows())
            headerClick(column);
    });
    connect(DataGridStatistics->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (showsWindows())
            headerClick(column);
    });
    connect(DataGridStatistics, &QTableView::doubleClicked, this, [this] { goToItem(); });
    connect(Command3, &QPushButton::clicked, this, [this] { goToItem(); });
    connect(cmdCriteria, &QPushButton::clicked, this, [this] { criteriaClick(); });
    connect(cmdPrintRpt, &QPushButton::clicked, this, [this] { reportClick(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { refreshStatistics(); });
}

StatisticsPage::~StatisticsPage()
{
    DataGridStatistics->removeEventFilter(this);
    comboItemSelection->removeEventFilter(this);
    m_model->setRecordset(nullptr);
}

db::Connection* StatisticsPage::connection() const
{
    db::Connection* conn = m_connection.get();
    return conn && conn->isOpen() ? conn : nullptr;
}

QString StatisticsPage::defaultStatisticsSql() const
{
    const classCFHeadings* h = headings();
    return h ? h->strCustomStatsSQL() : QString();
}

void StatisticsPage::setStatisticsSql(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
}

void StatisticsPage::enterTab()
{
    m_shownSql = m_sql.isEmpty() ? defaultStatisticsSql() : m_sql;
    m_shownParams = m_sql.isEmpty() ? QVariantList() : m_params;
    reopenShown();
    // The fill repairs the statistics table when the recordset could not be
    // opened; the repair reloads the item, which comes back here. That nested
    // entry leaves the filling to the fill already running.
    if (m_entering)
        return;
    m_entering = true;
    fillStatistics();
    m_entering = false;
}

bool StatisticsPage::eventFilter(QObject* watched, QEvent* event)
{
    // The grid records its row when the focus leaves it (for "Go").
    if (watched == DataGridStatistics && event->type() == QEvent::FocusOut)
        gridRowRecorder();
    if (watched == comboItemSelection && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        tabOnReturn(m_shell.options(), key);
    }
    return QWidget::eventFilter(watched, event);
}

void StatisticsPage::bindGrid(db::Recordset& rs)
{
    if (m_model->recordset() != &rs)
        m_model->setRecordset(&rs);
    else
        m_model->refresh();
    m_model->applyTo(DataGridStatistics);
    m_windows->clear();
}

bool StatisticsPage::showsWindows() const
{
    return DataGridStatistics->model() == m_windows && !m_windows->isEmpty();
}

bool StatisticsPage::showWindows(db::Recordset& rs, qint64 currentRow, const QVector<QVariant>& currentValues)
{
    db::OrderedWindows windows;
    if (!openWindows(rs, rs.sort(), &windows))
        return false;
    showWindows(windows, rs, currentRow, currentValues);
    return true;
}

void StatisticsPage::showWindows(const db::OrderedWindows& windows, const db::Recordset& rs, qint64 currentRow,
                                 const QVector<QVariant>& currentValues)
{
    m_windows->setRows(windows, fieldsOf(rs), m_totals.rows, currentRow, currentValues);
    if (DataGridStatistics->model() != m_windows) {
        m_model->setRecordset(nullptr);
        DataGridStatistics->setModel(m_windows);
    }
    // Formats are set anew, as for a grid bound again to a recordset.
    DataGridStatistics->setItemDelegate(new db::RecordsetDelegate(DataGridStatistics));
    m_windowRow = currentRow;
}

void StatisticsPage::fillFailed(const QString& description)
{
    writeUpdateLog(errorLine(QStringLiteral("fillStatistics"), db::ErrSqlite, description));
    msgBox(description + QStringLiteral(" encountered.  Please send this error message and ") + sendUpdateLogText());
}

bool StatisticsPage::repair()
{
    if (m_repairing)
        return false;   // the repair never starts inside itself
    m_repairing = true;
    // The repair saves: it runs as a request of the owner's (a part of the
    // one running, if one runs), and those asked meanwhile wait their turn.
    const RequestRunner::Running request(m_shell.session().requests(), RequestKind::Save);
    msgBox(QStringLiteral("Inconsistent custom field values detected.  Please be patient as repair proceeds."));
    classCFHeadings* h = headings();
    const bool ok = h && h->synchCustomStatsTable(*adoStatisticsRS) && m_reopener && m_reopener->reopenRecordsets()
                    && refreshStatistics();
    m_repairing = false;
    if (ok)
        msgBox(QStringLiteral("Inconsistent custom field values repair successful."));
    return ok;
}

bool StatisticsPage::tableOutOfStep(db::DbError* cause)
{
    *cause = m_openError.isError()
        ? m_openError
        : db::DbError(db::ErrNotOpen, QStringLiteral("The collection is not open."));
    // Another program's hold refused the read itself: nothing was read to
    // show the table out of step.
    if (m_openError.number == db::ErrInUse)
        return false;
    classCFHeadings* h = headings();
    if (!h)
        return false;
    db::DbError readError;
    switch (h->statsTableState(&readError)) {
    case classCFHeadings::TableState::OutOfStep:
        return true;
    case classCFHeadings::TableState::NotRead:
        *cause = readError;
        return false;
    case classCFHeadings::TableState::InStep:
        return false;
    }
    return false;
}

void StatisticsPage::figuresNotRead(const db::DbError& cause)
{
    // The rows shown before stay, for Go To Item, with the totals of them.
    lblNotRead->show();
    const RuleNotice notice = notReadNotice(QStringLiteral("The statistics"), cause,
                                            QStringLiteral("Nothing was changed. They are read when you choose this "
                                                           "tab again."));
    // Another program's hold is no fault to report: the update log says it
    // as the notice does.
    if (cause.number == db::ErrInUse)
        writeUpdateLog(QString(notice.text).replace(u'\n', u' '));
    else
        writeUpdateLog(errorLine(QStringLiteral("fillStatistics"), cause.number, cause.description));
    showNotice(notice, window());
}

void StatisticsPage::fillStatistics()
{
    // The grid does not repaint while it is rebound, sorted and totalled.
    QTableView* grid = DataGridStatistics;
    GridFreeze freeze(grid);
    WaitCursor wait;
    if (!statisticsRS()) {
        db::DbError cause;
        if (!m_repairing && !tableOutOfStep(&cause)) {
            wait.restore();
            figuresNotRead(cause);
            return;
        }
    }
    if (!statisticsRS() && !repair()) {
        wait.restore();
        m_model->setRecordset(nullptr);   // no rows of an earlier fill stay in view
        m_windows->clear();
        writeUpdateLog(QStringLiteral("Error, fillStatistics; the custom statistics table could not be repaired"));
        msgBox(QStringLiteral("Inconsistent custom field values repair failed.  Please send ") + sendUpdateLogText());
        return;
    }
    db::Recordset& rs = *statisticsRS();
    // The criteria's own ORDER BY decides the order when they had one;
    // otherwise the default order. A report command's sort plays no part.
    const bool ownOrder = m_orderedQueries.contains(rs.source());
    // Rows in the default order are read from SQLite as the grid shows
    // them, the count and totals taken by one aggregate; rows in the
    // criteria's order are the recordset's own.
    db::OrderedWindows windows;
    reports::StatisticsTotals totals;
    db::OrderedWindows::Row currentRow;
    bool windowed = !ownOrder && openWindows(rs, reports::kDefaultStatisticsSort, &windows);
    if (windowed) {
        const db::ReadResult<reports::StatisticsTotals> read =
            reports::totalStatistics(rs, &windows, m_recordedKey, &currentRow);
        // A read another program's hold refused is no empty collection: the
        // recordset's own read would be refused the same way.
        if (read.failed() && read.error().number == db::ErrInUse) {
            wait.restore();
            figuresNotRead(read.error());
            return;
        }
        windowed = read.found();
        if (windowed)
            totals = read.value();
    }
    const qint64 rows = windowed ? totals.rows : rs.recordCount();
    if (!windowed && rs.lastError().isError()) {
        wait.restore();
        figuresNotRead(rs.lastError());
        return;
    }
    lblNotRead->hide();
    if (rows < 1) {
        wait.restore();
        msgBox(QStringLiteral("No data to display.  Please adjust criteria."));
        return;
    }
    rs.setSort(ownOrder ? QString() : reports::kDefaultStatisticsSort);
    if (rs.lastError().isError()) {
        wait.restore();
        fillFailed(rs.lastError().description);
        return;
    }
    if (windowed) {
        m_totals = totals;
        // The windows the totals were taken from, in the order just set.
        showWindows(windows, rs, totals.currentRow, currentRow);
    } else {
        bindGrid(rs);
        const db::ReadResult<reports::StatisticsTotals> read = reports::totalStatistics(rs, nullptr, m_recordedKey);
        if (read.failed()) {
            m_totals = {};
            wait.restore();
            fillFailed(read.error().description);
            return;
        }
        m_totals = read.value();
    }
    formatYesNoColumns(grid);
    formatDateColumns(grid);
    fitColumnsToCaptions(grid);
    showTotal(txtItemCount, QString::number(m_totals.rows));
    const QChar point = QLocale().decimalPoint().at(0);
    const struct { QLineEdit* box; Money amount; } boxes[] = {
        {txtTotalCost, m_totals.totalCost()},          {txtTotalValue, m_totals.totalValue()},
        {txtNetValue, m_totals.netValue()},            {txtTotalProceeds, m_totals.totalProceeds()},
        {txtNetProceeds, m_totals.netProceeds()},      {txtTotCumValue, m_totals.cumulativeValue()},
        {txtTotCumNetValue, m_totals.cumulativeNetValue()}};
    for (const auto& b : boxes)
        showTotal(b.box, b.amount.text(point));
    if (!windowed)
        rs.setAbsolutePosition(m_totals.currentRow + 1);
    grid->setCurrentIndex(rowIndex(grid, m_totals.currentRow));
}

bool StatisticsPage::refreshStatistics()
{
    db::Recordset* rs = statisticsRS();
    if (!rs || rs->requery().failed())
        return false;
    fillStatistics();
    rs = statisticsRS();
    if (!rs || (showsWindows() ? m_totals.rows : rs->recordCount()) <= 0)
        return rs != nullptr;
    if (showsWindows())
        m_windowRow = 0;
    else
        rs->moveFirst();
    DataGridStatistics->setCurrentIndex(rowIndex(DataGridStatistics, 0));
    return true;
}

// The grid's current row: the row the user chose in the grid, else the recordset's own.
void StatisticsPage::gridRowRecorder()
{
    if (showsWindows()) {
        const QModelIndex current = DataGridStatistics->currentIndex();
        if (current.isValid())
            m_windowRow = current.row();
        if (m_windowRow < 0 || m_windowRow >= m_totals.rows)
            return;
        const QVariant key = m_windows->value(m_windowRow, m_windows->fieldIndex(QStringLiteral("BarCodeValue")));
        m_recordedKey = db::isNullValue(key) ? QString() : key.toString();
        return;
    }
    db::Recordset* rs = statisticsRS();
    if (!rs || m_model->recordset() != rs)
        return;
    const QModelIndex current = DataGridStatistics->currentIndex();
    if (current.isValid())
        rs->setAbsolutePosition(current.row() + 1);
    if (rs->bof() || rs->eof())
        return;
    m_recordedKey = rs->text(QStringLiteral("BarCodeValue"));
}

void StatisticsPage::goToItem()
{
    db::Recordset* rs = statisticsRS();
    // The rows shown stay chosen from also while the statistics could not
    // be read again.
    if (showsWindows()) {
        // The chosen row read again by its key, as the shell reads it.
        db::Recordset chosen;
        if (m_totals.rows > 0)
            gridRowRecorder();
        const bool rowShown = m_totals.rows > 0 && m_windowRow >= 0 && m_windowRow < m_totals.rows;
        std::optional<qint64> key;
        if (rowShown && m_windows->openRow(chosen, m_windowRow) && chosen.recordCount() > 0) {
            key = itemKeyOf(chosen);
        } else if (rowShown && chosen.lastError().isError()) {
            // Not read again (another program's hold, say): the item of the
            // row as shown, which the shell's load reads or says it cannot.
            key = itemKeyOf(m_windows->value(m_windowRow, m_windows->fieldIndex(QStringLiteral("BarCodeValue"))));
        }
        if (!key && !(rowShown && chosen.recordCount() > 0)) {
            msgBox(QStringLiteral("Please select an item to go to then click Go To Item."), Buttons::Ok, Icon::None,
                   kNoticeCaption);
            return;
        }
        GridFreeze freeze(DataGridStatistics);
        emit itemChosen(key, reports::goToTabIndex(comboItemSelection->currentText()));
        return;
    }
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
    GridFreeze freeze(DataGridStatistics);
    emit itemChosen(itemKeyOf(*rs), reports::goToTabIndex(comboItemSelection->currentText()));
}

void StatisticsPage::headerClick(int column)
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
        return;
    }
    // The grid reads the rows again in the new order, from the first; the
    // recordset's own rows when SQLite cannot order them so.
    if (showsWindows() && rs->sort() != before && !showWindows(*rs, 0, {})) {
        bindGrid(*rs);
        formatYesNoColumns(DataGridStatistics);
        formatDateColumns(DataGridStatistics);
    }
}

classCFHeadings* StatisticsPage::headings() const
{
    CustomHeadingsKeeper* keeper = m_reportEnvironment.customHeadings;
    if (!keeper)
        return nullptr;
    classCFHeadings& headings = keeper->headings();
    headings.followStatisticsRows(adoStatisticsRS);
    return &headings;
}

db::Recordset* StatisticsPage::statisticsRS() const
{
    return adoStatisticsRS->isOpen() ? adoStatisticsRS.get() : nullptr;
}

bool StatisticsPage::reopenWithoutCriteria()
{
    classCFHeadings* h = headings();
    return h && h->refreshAdoStatisticsRS(*adoStatisticsRS, h->strCustomStatsSQL());
}

void StatisticsPage::closeRecordsets()
{
    if (adoStatisticsRS->isOpen())
        adoStatisticsRS->close();
}

bool StatisticsPage::reopenShown()
{
    db::Recordset* rs = adoStatisticsRS.get();
    if (rs->isOpen())
        rs->close();
    m_openError.clear();
    db::Connection* conn = connection();
    if (!conn || m_shownSql.isEmpty())
        return false;
    headings();   // a heading changed while they are open reopens them
    // The rows are read when a reader needs them all: the grid reads
    // what it shows from SQLite.
    if (rs->openDeferred(*conn, m_shownSql, m_shownParams))
        return true;
    m_openError = rs->lastError();
    return false;
}

void StatisticsPage::criteriaClick()
{
    if (connection())
        headings();   // a heading changed while they are open reopens them
    const QPointer<StatisticsPage> self(this);
    const ReportRecordsetResult result =
        openReportRecordset(*adoStatisticsRS, reports::kCallerStatistics, m_reportEnvironment);
    if (!self)
        return;   // the window went away while the criteria dialog was open
    if (result.interrupted) {
        // Stopped by the user, who was told: the tab shows again what it
        // showed, and its next selection does not run the query again.
        reopenShown();
        return;
    }
    if (result.finalQueryBuilt) {
        // The next selection of the tab opens the same rows.
        m_sql = result.query.sql;
        m_params = result.query.params;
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
        m_windowRow = 0;
        DataGridStatistics->setCurrentIndex(rowIndex(DataGridStatistics, 0));
    }
}

void StatisticsPage::reportClick()
{
    db::Recordset* rs = statisticsRS();
    if (!rs || rs->recordCount() <= 0) {
        msgBox(kNoData);
        return;
    }
    reports::showStatisticsReport(*rs, m_shell.session().ownerName());
}

} // namespace arq

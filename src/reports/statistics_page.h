#pragma once
// The Statistics page of the main window: every item (or those of the last
// criteria) as one row of the grid, with the count and the money totals
// above it; header sort, go-to an item, criteria and the statistics report.
// The page owns its handlers and the SELECTs it shows; what it needs of the
// shell comes through ItemShell, what the shell must do it says with a
// signal.
#include "platform/db/db_error.h"
#include "reports/report_recordset.h"
#include "reports/rules/statistics_totals.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arq::db {
class Connection;
class OrderedWindows;
class Recordset;
class RecordsetModel;
}

namespace arq {

class ItemShell;
class classCFHeadings;

// What opens the shell's recordsets again after the Statistics repair
// renamed the statistics table's columns; false when they did not open.
class RecordsetReopener {
public:
    virtual ~RecordsetReopener() = default;
    virtual bool reopenRecordsets() = 0;
};
class StatisticsGridModel;

class StatisticsPage : public QWidget {
    Q_OBJECT
public:
    // connection: the slot holding the main connection (it is opened anew
    // after a restore or a heading change), read at each use.
    StatisticsPage(ItemShell& shell, const std::unique_ptr<db::Connection>& connection, QWidget* parent = nullptr);
    ~StatisticsPage() override;

    QPushButton* cmdCriteria = nullptr;          // "Criteria"
    QFrame* Frame4 = nullptr;                    // "Go To Item"
    QComboBox* comboItemSelection = nullptr;     // drop-down list, sorted
    QPushButton* Command3 = nullptr;             // "Go"
    QPushButton* cmdPrintRpt = nullptr;          // "Report"
    QPushButton* cmdRefresh = nullptr;           // "Refresh", never visible
    QLineEdit* txtItemCount = nullptr;
    QLineEdit* txtTotalCost = nullptr;
    QLineEdit* txtTotCumValue = nullptr;
    QLineEdit* txtTotCumNetValue = nullptr;
    QLineEdit* txtTotalValue = nullptr;
    QLineEdit* txtNetValue = nullptr;
    QLineEdit* txtTotalProceeds = nullptr;
    QLineEdit* txtNetProceeds = nullptr;
    QLabel* Label47 = nullptr;
    QLabel* lblNotRead = nullptr;                // shown while the figures could not be read
    QTableView* DataGridStatistics = nullptr;

    // Entering the tab: opens the statistics rows (adoStatisticsRS) on the
    // criteria SELECT (or the default statistics SELECT) and fills the page.
    void enterTab();
    // Fills the grid and the boxes from the statistics rows. When they
    // could not be opened, repairs the custom statistics table first if a
    // read of it shows it out of step with the headings; a read that failed
    // (another program's hold, say) repairs nothing: the page says its
    // figures could not be read, keeps the rows it showed, and reads again
    // when the tab is chosen next.
    void fillStatistics();
    // Requeries the statistics rows, fills, and moves to the first row;
    // false when they are not open or cannot be read again.
    bool refreshStatistics();
    // Opens the statistics rows again on the default statistics SELECT,
    // without criteria (the Reports menu's description with custom fields).
    bool reopenWithoutCriteria();
    // Closes the statistics rows (the collection closes).
    void closeRecordsets();

    // The handlers of the page's controls.
    void gridRowRecorder();
    void goToItem();                 // double click and "Go"
    void headerClick(int column);
    void criteriaClick();
    void reportClick();

    // The criteria SELECT the tab opens next ("" for the default) with its
    // bound values, and the SELECT it opened last.
    QString statisticsSql() const { return m_sql; }
    QVariantList statisticsParams() const { return m_params; }
    void setStatisticsSql(const QString& sql, const QVariantList& params = {});
    QString shownStatisticsSql() const { return m_shownSql; }
    // The default statistics SELECT (the custom headings' one).
    QString defaultStatisticsSql() const;

    const reports::StatisticsTotals& lastTotals() const { return m_totals; }
    // The statistics rows the page shows, in their Sort (nullptr while none
    // are open).
    const db::Recordset* statisticsRows() const { return statisticsRS(); }

    // What the Criteria button's report recordset builder reads (the
    // collection's state, the criteria dialog's parent); the shell sets it.
    void setReportEnvironment(const ReportEnvironment& env) { m_reportEnvironment = env; }
    // What the repair has open the shell's recordsets again (not owned;
    // without one the repair fails).
    void setRecordsetReopener(RecordsetReopener* reopener) { m_reopener = reopener; }
    ReportEnvironment& reportEnvironment() { return m_reportEnvironment; }

signals:
    // The user chose the grid's row: the shell loads the item with the
    // row's key (none when the row has none; the current item then stays)
    // and shows the tab.
    void itemChosen(std::optional<qint64> key, int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    // The width a total's box has by design, and what shows a total in it.
    int designedTotalWidth(const QLineEdit* box) const;
    void showTotal(QLineEdit* box, const QString& value);
    // Each total under its caption where the three groups of totals so fit
    // side by side in the page's width, else after its caption: the groups
    // then take fewer rows.
    void arrangeTotals();
    int totalsWidthStacked() const;
    void bindGrid(db::Recordset& rs);
    // Shows the statistics rows in the recordset's Sort, read from SQLite
    // as the grid shows them, standing on currentRow (whose values are
    // given, when known); false when they cannot be read so.
    bool showWindows(db::Recordset& rs, qint64 currentRow, const QVector<QVariant>& currentValues);
    // The same with windows already opened over rs in its Sort.
    void showWindows(const db::OrderedWindows& windows, const db::Recordset& rs, qint64 currentRow,
                     const QVector<QVariant>& currentValues);
    bool showsWindows() const;
    bool repair();
    // Whether the statistics rows that could not be opened failed for a
    // custom statistics table out of step, as read now; false with the
    // cause of the failed read in *cause otherwise.
    bool tableOutOfStep(db::DbError* cause);
    // The figures could not be read: said on the page and told once.
    void figuresNotRead(const db::DbError& cause);
    void fillFailed(const QString& description);
    bool reopenShown();
    db::Connection* connection() const;
    // The statistics rows when they are open.
    db::Recordset* statisticsRS() const;
    // The item custom headings of the report environment, following the
    // page's statistics rows (nullptr while the environment has none).
    classCFHeadings* headings() const;

    // The groups of totals, and the caption and box of each total.
    QList<QWidget*> m_totalGroups;
    QList<QBoxLayout*> m_totalPairs;
    bool m_totalsStacked = false;
    ItemShell& m_shell;
    // The statistics rows the page shows; the Reports menu reopens them
    // through the page, and a change of an item custom heading reopens them
    // while they are open.
    const std::shared_ptr<db::Recordset> adoStatisticsRS;
    // The key of the item whose row the grid returns to when it is filled:
    // the item shown last, or the one of the grid row the user chose since
    // ("" when none).
    QString m_recordedKey;
    RecordsetReopener* m_reopener = nullptr;
    ReportEnvironment m_reportEnvironment;
    const std::unique_ptr<db::Connection>& m_connection;
    db::RecordsetModel* m_model = nullptr;
    // The rows as the grid reads them from SQLite, and the row the page
    // stands on in them (the recordset's current row when it shows the
    // recordset itself).
    StatisticsGridModel* m_windows = nullptr;
    qint64 m_windowRow = -1;
    // Why the statistics rows last failed to open (none when they opened).
    db::DbError m_openError;
    QString m_sql;
    QVariantList m_params;
    QString m_shownSql;
    QVariantList m_shownParams;
    // The criteria SELECTs of this page that carry their own ORDER BY: the
    // default sort applies to every other SELECT.
    QSet<QString> m_orderedQueries;
    reports::StatisticsTotals m_totals;
    bool m_repairing = false;
    bool m_entering = false;
};

// The message tail naming the update log and the support address.
QString sendUpdateLogText();

} // namespace arq

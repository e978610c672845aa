#pragma once
// The Statistics tab of the main window: every item (or those of the last
// criteria) as one row of the grid, with the count and the money totals
// above it; header sort, go-to an item, criteria and the statistics report.
// The handlers work on the controls of the StatisticsPage; the main window
// gives them its state and a few services.
#include "reports/rules/statistics_totals.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arq::db {
class Recordset;
class RecordsetModel;
}

namespace arq {

class StatisticsPage;

// The main window's state the tab reads and writes.
struct StatisticsState {
    QString* strCurrentItemKey = nullptr;
    QString* strStatisticsSQL = nullptr;          // the criteria SELECT the tab opens next ("" for the default)
    QVariantList* statisticsParams = nullptr;     // its bound values
    const QString* strShownStatisticsSQL = nullptr;  // the SELECT the tab opened last
    const QVariantList* shownStatisticsParams = nullptr;
};

// What the tab asks of the main window and of the custom fields.
struct StatisticsServices {
    // Selects the item selector's first entry equal to the selector caption
    // of the recordset's current row (loading that item); false when no
    // entry matches and the current item stays.
    std::function<bool(const db::Recordset& row)> selectItemOfRow;
    std::function<void(int tab)> selectTab;
    // Renames the custom statistics table's columns to the headings, rebuilds
    // the statistics SELECT and reopens adoStatisticsRS on it.
    std::function<bool()> synchCustomStatsTable;
    std::function<bool()> openCollectionRecordsets;
    // Shows the statistics report over the rows (modeless preview, landscape).
    std::function<void(db::Recordset& rows)> showStatisticsReport;
    std::function<bool(int& keyCode)> tabOnReturn;
};

class StatisticsTab : public QObject {
    Q_OBJECT
public:
    StatisticsTab(StatisticsPage& page, const StatisticsState& state,
                  const StatisticsServices& services, QObject* parent = nullptr);
    ~StatisticsTab() override;

    // Fills the grid and the boxes from adoStatisticsRS; repairs the custom
    // statistics table first when the recordset could not be opened.
    void fillStatistics();
    // Requeries adoStatisticsRS, fills, and moves to the first row; false
    // when the recordset is not open or cannot be read again.
    bool refreshStatistics();

    // The handlers of the tab's controls.
    void gridRowRecorder();
    void goToItem();                 // double click and "Go"
    void headerClick(int column);
    void criteriaClick();
    void reportClick();

    const reports::StatisticsTotals& lastTotals() const { return m_totals; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindGrid(db::Recordset& rs);
    bool repair();
    void fillFailed(const QString& description);
    bool reopenShown();

    StatisticsPage& c;   // the page whose controls the handlers work on
    StatisticsState s;
    StatisticsServices services;
    db::RecordsetModel* m_model = nullptr;
    // The criteria SELECTs of this tab that carry their own ORDER BY: the
    // default sort applies to every other SELECT.
    QSet<QString> m_orderedQueries;
    reports::StatisticsTotals m_totals;
    bool m_repairing = false;
};

// The message tail naming the update log and the support address.
QString sendUpdateLogText();

} // namespace arq

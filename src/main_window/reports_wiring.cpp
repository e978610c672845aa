// Gives the report recordset builder and the Statistics tab what they need
// of the main window.
#include "main_window/reports_wiring.h"

#include "custom_fields/rules/statistics_headings.h"
#include "lookups/item_caption.h"
#include "main_window/frmCollection.h"
#include "main_window/main_window_services.h"
#include "main_window/options.h"
#include "platform/db/recordset.h"
#include "reports/report_recordset.h"
#include "reports/statistics_tab.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace arq {

void installReportHandlers(frmCollection* w)
{
    ReportEnvironment& env = reportEnvironment();
    env.currentItemKey = [w] { return w->txtSeqKey->text(); };
    env.statisticsSQL = [] {
        const auto& sql = mainWindowServices().customStatsSQL;
        return sql ? sql() : QString();
    };
    env.dialogParent = w;

    StatisticsControls c;
    c.cmdCriteria = w->cmdCriteria;
    c.comboItemSelection = w->comboItemSelection;
    c.Command3 = w->Command3;
    c.cmdPrintRpt = w->cmdPrintRpt;
    c.cmdRefresh = w->cmdRefresh;
    c.txtItemCount = w->txtItemCount;
    c.txtTotalCost = w->txtTotalCost;
    c.txtTotCumValue = w->txtTotCumValue;
    c.txtTotCumNetValue = w->txtTotCumNetValue;
    c.txtTotalValue = w->txtTotalValue;
    c.txtNetValue = w->txtNetValue;
    c.txtTotalProceeds = w->txtTotalProceeds;
    c.txtNetProceeds = w->txtNetProceeds;
    c.DataGridStatistics = w->DataGridStatistics;

    StatisticsState s;
    s.strCurrentItemKey = &w->strCurrentItemKey;
    s.strStatisticsSQL = &w->strStatisticsSQL;
    s.statisticsParams = &w->strStatisticsParams;
    s.strShownStatisticsSQL = &w->strShownStatisticsSQL;
    s.shownStatisticsParams = &w->strShownStatisticsParams;

    StatisticsServices svc;
    svc.selectItemOfRow = [w](const db::Recordset& row) {
        const ItemCaptionBuilder caption(row, QStringLiteral("BarCodeValue"));
        const int entry = caption.valid() ? w->findItemSelectEntry(caption.currentRow()) : -1;
        if (entry < 0)
            return false;
        w->setItemSelectListIndex(entry);
        return true;
    };
    svc.selectTab = [w](int tab) { w->SSTab1->setCurrentIndex(tab); };
    svc.openCollectionRecordsets = [w] { return w->openCollectionRecordsets(); };
    svc.synchCustomStatsTable = [] {
        const auto& synch = mainWindowServices().synchCustomStatsTable;
        return synch ? synch() : objCFHeadings().synchCustomStatsTable();
    };
    svc.showStatisticsReport = [](db::Recordset& rows) {
        if (const auto& show = mainWindowServices().showStatisticsReport)
            show(rows);
    };
    svc.tabOnReturn = [](int& key) { return tabOnReturn(key); };

    QPointer<StatisticsTab> tab = new StatisticsTab(c, s, svc, w);
    mainWindowServices().fillStatistics = [tab] {
        if (tab)
            tab->fillStatistics();
    };
}

} // namespace arq

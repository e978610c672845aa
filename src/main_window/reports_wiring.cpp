// Gives the report recordset builder and the Statistics tab what they need
// of the main window.
#include "main_window/reports_wiring.h"

#include "custom_fields/rules/statistics_headings.h"
#include "lookups/rules/item_caption.h"
#include "main_window/frmCollection.h"
#include "main_window/main_window_services.h"
#include "core/options.h"
#include "platform/db/recordset.h"
#include "reports/report_recordset.h"
#include "reports/statistics_page.h"
#include "reports/statistics_tab.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace arq {

void installReportHandlers(frmCollection* w)
{
    ReportEnvironment& env = reportEnvironment();
    env.currentItemKey = [w] { return w->shownItemKey(); };
    env.statisticsSQL = [] {
        const auto& sql = mainWindowServices().customStatsSQL;
        return sql ? sql() : QString();
    };
    env.dialogParent = w;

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

    QPointer<StatisticsTab> tab = new StatisticsTab(*w->tabStatistics, s, svc, w);
    mainWindowServices().fillStatistics = [tab] {
        if (tab)
            tab->fillStatistics();
    };
}

} // namespace arq

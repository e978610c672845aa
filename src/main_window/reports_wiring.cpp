// Gives the report recordset builder and the Statistics page what they need
// of the main window.
#include "main_window/reports_wiring.h"

#include "lookups/rules/item_caption.h"
#include "main_window/frmCollection.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "reports/report_recordset.h"
#include "reports/statistics_page.h"

#include <QTabWidget>

namespace arq {

namespace {

// The window's recordsets opened again for the Statistics repair.
class ShellRecordsetReopener : public QObject, public RecordsetReopener {
public:
    explicit ShellRecordsetReopener(frmCollection* w) : QObject(w), m_window(w) {}
    bool reopenRecordsets() override { return m_window->openCollectionRecordsets(); }

private:
    frmCollection* m_window;
};

} // namespace

void installReportHandlers(frmCollection* w)
{
    // The Statistics tab's criteria: the collection of the application
    // state, the dialog over the window, the tab's own statistics SELECT.
    StatisticsPage* page = w->tabStatistics;
    ReportEnvironment env;
    env.state = &w->session().state();
    env.customHeadings = &w->customHeadings();
    env.dialogParent = w;
    page->setReportEnvironment(env);
    // Go to the item of the chosen row: the selector's first entry with the
    // row's caption (the current item stays when none has it), then the tab.
    QObject::connect(page, &StatisticsPage::itemChosen, w, [w](const db::Recordset& row, int tab) {
        const ItemCaptionBuilder caption(row, QStringLiteral("BarCodeValue"));
        const int entry = caption.valid() ? w->findItemSelectEntry(caption.currentRow()) : -1;
        if (entry >= 0)
            w->setItemSelectListIndex(entry);
        w->SSTab1->setCurrentIndex(tab);
    });
    page->setRecordsetReopener(new ShellRecordsetReopener(w));
}

} // namespace arq

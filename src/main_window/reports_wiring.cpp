// Gives the report recordset builder and the Statistics page what they need
// of the main window.

#include "main_window/frmCollection.h"
#include "main_window/item_selector.h"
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

} // namespace arq

// Gives the report recordset builder and the Statistics tab what they need
// of the window.
void frmCollection::installReportHandlers()
{
    using namespace arq;
    frmCollection* w = this;
    // The Statistics tab's criteria: the collection of the window's
    // session, the dialog over the window, the tab's own statistics SELECT.
    StatisticsPage* page = w->tabStatistics;
    ReportEnvironment env;
    env.session = &w->session();
    env.customHeadings = &w->customHeadings();
    env.dialogParent = w;
    page->setReportEnvironment(env);
    // Go to the item of the chosen row (the current item stays when the
    // selector has none with its key), then the tab.
    QObject::connect(page, &StatisticsPage::itemChosen, w, [w](std::optional<qint64> key, int tab) {
        w->requestMove([w, key, tab] {
            if (key)
                w->selectItemOfKey(*key);
            w->SSTab1->setCurrentIndex(tab);
        });
    });
    page->setRecordsetReopener(new ShellRecordsetReopener(w));
}

#include "main_window/reports_menu.h"

#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/pictures_page.h"
#include "main_window/main_window_services.h"
#include "platform/db/recordset.h"
#include "report_wizard/report_windows.h"
#include "reports/report_commands.h"

namespace arq {

void installReportsMenu(frmCollection* w)
{
    reports::buildReportsMenu(w->mnuReports);
    // Reports ▸ Rubrion starts the report wizard beside the main window.
    reports::reportMenuHooks().launchWizard = [w] { wizard::launchWizard({}, w); };
    // The single-item report frames the picture the Pictures tab shows.
    reports::reportMenuHooks().currentPicturePath = [w] {
        const db::Recordset* rs = w->tabPictures->AdoPictures ? w->tabPictures->AdoPictures->recordset() : nullptr;
        if (!rs || !rs->isOpen() || rs->bof() || rs->eof())
            return QString();
        return rs->text(QStringLiteral("ItemPicture"));
    };
    reports::reportMenuHooks().refillStatistics = [] {
        if (const auto& fill = mainWindowServices().fillStatistics)
            fill();
    };
    // The Statistics tab's Report button prints its rows on the statistics layout.
    mainWindowServices().showStatisticsReport = [](db::Recordset& rows) { reports::showStatisticsReport(rows); };
}

} // namespace arq

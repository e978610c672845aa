#include "main_window/reports_menu.h"

#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/pictures_page.h"
#include "platform/db/recordset.h"
#include "report_wizard/report_windows.h"
#include "reports/report_commands.h"
#include "reports/statistics_page.h"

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
    reports::reportMenuHooks().refillStatistics = [w] { w->tabStatistics->fillStatistics(); };
}

} // namespace arq

#include "main_window/reports_menu.h"

#include "core/current_item.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/pictures_page.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "report_wizard/report_windows.h"
#include "reports/report_commands.h"
#include "reports/statistics_page.h"

#include <memory>

namespace arq {

void installReportsMenu(frmCollection* w)
{
    auto* commands = new reports::ReportCommands(w);
    // A command runs with the window's item, picture and state as they are when it is chosen.
    QObject::connect(commands, &reports::ReportCommands::commandChosen, w, [w, commands](const QString& control) {
        reports::ReportRun run;
        run.state = &w->session().state();
        const std::optional<qint64> key = w->currentItem().key();
        run.environment.currentItemKey = key ? QString::number(*key) : QString();
        run.environment.dialogParent = w;
        run.environment.customHeadings = &w->customHeadings();
        run.licenseNumber = w->licence().licence().LicenseNumber();
        run.currentPicturePath = w->tabPictures->currentPicturePath();
        commands->run(control, run);
    });
    // Reports ▸ Rubrion starts the report wizard beside the main window,
    // which keeps the wizard's context and its one window.
    auto wizardHolder = std::make_shared<wizard::WizardHolder>();
    QObject::connect(commands, &reports::ReportCommands::wizardRequested, w, [w, wizardHolder] {
        wizard::launchWizard(w->session(), *wizardHolder, w);
    });
    QObject::connect(commands, &reports::ReportCommands::statisticsReopened, w->tabStatistics,
                     &StatisticsPage::fillStatistics);
    commands->buildMenu(w->mnuReports);
}

} // namespace arq

// Puts the Reports menu's entries into a newly built main window.

#include "core/current_item.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/pictures_page.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "report_wizard/report_windows.h"
#include "reports/report_commands.h"
#include "reports/statistics_page.h"

#include <memory>

// Puts the Reports menu's entries into the window.
void frmCollection::installReportsMenu()
{
    using namespace arq;
    frmCollection* w = this;
    reports::ReportCommands* commands = reportCommands();
    // A command runs with the window's item, picture and state as they are when it is chosen.
    QObject::connect(commands, &reports::ReportCommands::commandChosen, w, [w, commands](const QString& control) {
        reports::ReportRun run;
        run.session = &w->session();
        run.environment.currentItemKey = w->currentItem().key();
        run.environment.dialogParent = w;
        run.environment.customHeadings = &w->customHeadings();
        run.licenseNumber = w->licence().licence().LicenseNumber();
        run.currentPicturePath = w->tabPictures->currentPicturePath();
        run.statistics = w->tabStatistics;
        commands->run(control, run);
    });
    // Reports ▸ Rubrion starts the report wizard beside the main window,
    // which keeps the wizard's context and its one window; its previews
    // show in the window's preview grid.
    auto wizardHolder = std::make_shared<wizard::WizardHolder>(w->previewGrid());
    QObject::connect(commands, &reports::ReportCommands::wizardRequested, w, [w, wizardHolder] {
        wizard::launchWizard(w->session(), *wizardHolder, w, w->auxRecordsets());
    });
    QObject::connect(commands, &reports::ReportCommands::statisticsReopened, w->tabStatistics,
                     &StatisticsPage::fillStatistics);
    commands->buildMenu(w->mnuReports);
}

// Connects every subsystem's handlers to a newly built main window.
#include "main_window/install_handlers.h"

#include "core/frmUsers.h"
#include "core/frmUtilities.h"
#include "core/security_switch.h"
#include "lookups/item_load.h"
#include "main_window/custom_fields_buttons.h"
#include "main_window/frmCollection.h"
#include "main_window/help_menu.h"
#include "main_window/history_buttons.h"
#include "main_window/pictures_tab.h"
#include "main_window/reports_menu.h"
#include "main_window/reports_wiring.h"
#include "platform/app_state.h"
#include "transactions/party_records.h"

#include <QAction>
#include <QMenu>

namespace arq {

namespace {

void installUtilitiesMenu(frmCollection* w)
{
    QObject::connect(w->mnuEnableSecurity, &QAction::triggered, w, [w] {
        toggleSecurity();
        w->mnuEnableSecurity->setChecked(app().gblnSecurityEnabled);
    });
    QObject::connect(w->mnuUserMgt, &QAction::triggered, w, [w] { frmUsers::showModal(w); });
    QObject::connect(w->mnuDBUtilities, &QAction::triggered, w, [] { frmUtilities::showModal(); });
}

} // namespace

void installMainWindowHandlers(frmCollection* w)
{
    installUtilitiesMenu(w);
    installItemSelectionHandlers(w);
    installPartyRecordHandlers(w);
    connectPicturesTab(*w);
    connectHelpMenu(*w);
    connectHistoryButtons(*w);
    connectCustomFieldButtons(*w);
    installReportHandlers(w);
    installReportsMenu(w);
}

} // namespace arq

// Connects every subsystem's handlers to a newly built main window.
#include "main_window/install_handlers.h"

#include "core/frmUsers.h"
#include "core/frmUtilities.h"
#include "core/write_access.h"
#include "lookups/list_edits_page.h"
#include "export_import/exp_imp_launcher.h"
#include "main_window/custom_fields_buttons.h"
#include "main_window/import_refresh.h"
#include "main_window/description_page.h"
#include "main_window/item_selector.h"
#include "main_window/frmCollection.h"
#include "main_window/frmPicThumbs.h"
#include "main_window/item_load.h"
#include "main_window/help_menu.h"
#include "main_window/history_buttons.h"
#include "main_window/pictures_page.h"
#include "main_window/reports_menu.h"
#include "main_window/reports_wiring.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "transactions/party_page.h"
#include "transactions/party_tabs.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

namespace arq {

namespace {

void installUtilitiesMenu(frmCollection* w)
{
    QObject::connect(w->mnuEnableSecurity, &QAction::triggered, w, [w] {
        toggleSecurity(w->session().state());
        w->mnuEnableSecurity->setChecked(w->session().state().gblnSecurityEnabled);
    });
    QObject::connect(w->mnuUserMgt, &QAction::triggered, w, [w] { frmUsers::showModal(w->session(), w); });
    // The export and import window of the utilities window; an import brings
    // the lists and the item selector up to date (while the window is there).
    QObject::connect(w->mnuDBUtilities, &QAction::triggered, w, [w] {
        frmUtilities::showModal(w->session(), w->reopener(), [win = QPointer<frmCollection>(w)](QWidget* parent, bool importMode,
                                                                                              const QString& folder) {
            if (!win)
                return;
            showExpImpModal(win->session(), parent, importMode, folder, [win](const QString&) {
                if (win)
                    reloadListsAfterImport(*win);
            });
        });
    });
}

} // namespace

// The pages' handlers, and what the shell does when a page tells it something.
void installPages(frmCollection* w)
{
    // A written caption field moves the item's entry in the selector and loads the item again.
    QObject::connect(w->tabDescription, &DescriptionPage::itemCaptionWritten, w, [w](const QString& oldCaption) {
        moveItemSelectEntry(*w, oldCaption);
        qint64 position = 0;
        reselectComboItem(*w, position);
    });
    installPartyRecordHandlers(*w->tabReceipt, *w->tabDisposition, w->session().state());
    QObject::connect(w->tabListEdits, &ListEditsPage::listSaved, w, [w](const QString& entry) {
        if (entry == QLatin1String("Person")) {
            w->tabReceipt->loadPersonLists();
            w->tabDisposition->loadPersonLists();
        } else {
            w->markListForReload(entry);
        }
    });
}

void installMainWindowHandlers(frmCollection* w)
{
    installUtilitiesMenu(w);
    installItemSelectionHandlers(w);
    installPages(w);
    QObject::connect(w->tabPictures, &PicturesPage::picturesPresent, w->cmdPicThumbs, &QPushButton::setEnabled);
    QObject::connect(w->cmdPicThumbs, &QPushButton::clicked, w, [w] { frmPicThumbs::showThumbnails(*w); });
    connectHelpMenu(*w);
    connectHistoryButtons(*w);
    connectCustomFieldButtons(*w);
    installReportHandlers(w);
    installReportsMenu(w);
}

} // namespace arq

// Connects every subsystem's handlers to a newly built main window.

#include "core/current_item.h"
#include "core/frmUsers.h"
#include "core/frmUtilities.h"
#include "core/write_access.h"
#include "lookups/list_edits_page.h"
#include "export_import/exp_imp_launcher.h"
#include "main_window/description_page.h"
#include "main_window/item_selector.h"
#include "main_window/frmCollection.h"
#include "main_window/frmPicThumbs.h"
#include "main_window/item_load.h"
#include "main_window/pictures_page.h"
#include "platform/session.h"
#include "transactions/party_page.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

// The Utilities menu: the security switch, the users and the utilities
// window, whose export and import window brings the lists and the item
// selector up to date after an import (while this window is there).
void frmCollection::installUtilitiesMenu()
{
    frmCollection* w = this;
    connect(mnuEnableSecurity, &QAction::triggered, this, [w] {
        arq::toggleSecurity(w->session());
        w->mnuEnableSecurity->setChecked(w->session().securityEnabled());
    });
    connect(mnuUserMgt, &QAction::triggered, this, [w] { frmUsers::showModal(w->session(), w); });
    // The utilities are a request: asked while a store runs, they wait
    // their turn.
    connect(mnuDBUtilities, &QAction::triggered, this, [w] {
        w->requests().runOrQueue(arq::RequestKind::Utility, w, [w] {
            frmUtilities::showModal(w->session(), w->reopener(), [win = QPointer<frmCollection>(w)](QWidget* parent,
                                                                                                  bool importMode,
                                                                                                  const QString& folder) {
                if (!win)
                    return;
                arq::showExpImpModal(win->session(), parent, importMode, folder, [win](const QString&) {
                    if (win)
                        win->reloadListsAfterImport();
                });
            });
        });
    });
}

// The pages' handlers, and what the shell does when a page tells it something.
void frmCollection::installPages()
{
    using namespace arq;
    frmCollection* w = this;
    // A written caption field rewrites the item's entry in the selector,
    // from inside the field's store: nothing is shown again, and the entry
    // current stays current.
    QObject::connect(w->tabDescription, &DescriptionPage::itemCaptionWritten, w, [w] { w->renameShownItemEntry(); });
    PartyPage::pair(*w->tabReceipt, *w->tabDisposition);
    // No item shown (an empty collection, the last item gone): its pages
    // take nothing until Add Item makes one.
    QObject::connect(&w->currentItem(), &CurrentItem::changed, w, [w] { w->showItemState(); });
    // A saved list is read again (LookupLists::changed): each page fills its
    // own boxes of it, the page on show at once, the others when next shown.
}

// The Thumbnails button: enabled while the item has pictures.
void frmCollection::installThumbnailsButton()
{
    connect(tabPictures, &arq::PicturesPage::picturesPresent, cmdPicThumbs, &QPushButton::setEnabled);
    connect(cmdPicThumbs, &QPushButton::clicked, this, [this] { frmPicThumbs::showThumbnails(*this); });
}

void frmCollection::installHandlers()
{
    installUtilitiesMenu();
    installItemSelectionHandlers();
    installPages();
    installThumbnailsButton();
    connectHelpMenu();
    connectHistoryButtons();
    connectCustomFieldButtons();
    installReportHandlers();
    installReportsMenu();
    tabDescription->connectFields();
    connectItemRecords();
    connectTabSwitch();
}

// The item's pages take typing, and the commands on the item act, only
// while an item is shown; the Description page says in one line how to
// begin one.
void frmCollection::showItemState()
{
    const bool shown = currentItem().key().has_value();
    tabDescription->setItemShown(shown);
    for (QWidget* page : std::initializer_list<QWidget*>{tabPictures, tabReceipt, tabDisposition})
        page->setEnabled(shown);
    enableItemCommands();
}

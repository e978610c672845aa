#include "main_window/tab_switch.h"
#include "core/current_item.h"
#include "core/write_access.h"

#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "core/options.h"
#include "main_window/up_down_control.h"
#include "core/rules/access_levels.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/widgets/recordset_model.h"
#include "platform/widgets/nullable_date_picker.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "lookups/list_edits_page.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>


namespace arq {

namespace {

// Stage 1: the controls that only their own tab shows.
void hideTabTools(frmCollection& w)
{
    w.tabPictures->setToolsShown(false);
    w.tabDescription->setToolsShown(false);
    w.tabDisposition->setToolsShown(false);
    w.tabReceipt->setToolsShown(false);
}

// Stage 2: finishing the tab that was left.
void leaveTab(frmCollection& w, int previousTab)
{
    switch (previousTab) {
    case TabReceipt:
        if (w.tabReceipt->personChanged)
            if (const auto key = w.currentItem().key())
                w.tabDisposition->load(*key);
        w.tabReceipt->personChanged = false;
        break;
    case TabDisposition:
        if (w.tabDisposition->personChanged)
            if (const auto key = w.currentItem().key())
                w.tabReceipt->load(*key);
        w.tabDisposition->personChanged = false;
        break;
    case TabListEdits:
        // A list saved here is read again; each page fills its own boxes of
        // it (LookupLists::changed).
        w.tabListEdits->gridLostFocus();
        break;
    default: break;
    }
}

// A party tab entered: the item buttons (not for a read-only user), then
// the page's own buttons and fields.
void enterPartyTab(frmCollection& w, PartyPage& page)
{
    if (!userIsReadOnly(w.session()))
        w.enableItemButtons(true);
    page.enterTab();
}

// Stage 3: the tab entered.
void enterTab(frmCollection& w, int tab)
{
    switch (tab) {
    case TabPictures:
        w.tabPictures->setToolsShown(true);
        w.tabPictures->enablePictureButtons();
        w.enableItemButtons(true);
        if (w.options().autoFitPicture)
            w.tabPictures->fitPicture();
        break;
    case TabDescription:
        w.tabDescription->setToolsShown(true);
        w.enableItemButtons(true);
        break;
    case TabReceipt:
        enterPartyTab(w, *w.tabReceipt);
        break;
    case TabDisposition:
        enterPartyTab(w, *w.tabDisposition);
        break;
    case TabListEdits:
        w.enableItemButtons(false);
        // A cell still holding a value (refused when the tab was left) keeps
        // its list shown: entering the tab neither stores nor tells it.
        if (!db::hasOpenCellEditor(w.tabListEdits->DataGridTableEdits))
            w.tabListEdits->selectTableClick();
        break;
    case TabStatistics:
        w.enableItemButtons(false);
        w.tabStatistics->enterTab();
        break;
    default: break;
    }
}

} // namespace

} // namespace arq

// The tab control's Click: sets up the controls around the current tab and
// finishes the work of the tab that was left, in four stages (hide, leave,
// enter, focus); the Thumbnails button shows with the Pictures tab alone.
void frmCollection::switchTab(int previousTab)
{
    using namespace arq;
    hideTabTools(*this);
    if (previousTab == TabPictures)
        cmdPicThumbs->hide();
    leaveTab(*this, previousTab);
    const int tab = SSTab1->currentIndex();
    if (tab == TabPictures)
        cmdPicThumbs->show();
    enterTab(*this, tab);
    focusCurrentTab();
}

void frmCollection::connectTabSwitch()
{
    connect(this, &frmCollection::tabClick, this, [this](int previousTab) { switchTab(previousTab); });
}

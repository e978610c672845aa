#include "main_window/item_load.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"

#include "platform/widgets/grid_format.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption_list.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "platform/widgets/recordset_model.h"
#include "main_window/item_selector.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/session.h"
#include "platform/barcode.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/widgets/nullable_date_picker.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"
#include "platform/prompts_about.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabWidget>

namespace arq {

namespace {

// A load drops the added item's wait and the party pages' person changes,
// whether or not it finds its item.
void startItemLoad(frmCollection& w)
{
    w.setAddedItemWaiting(false);
    w.tabReceipt->personChanged = false;
    w.tabDisposition->personChanged = false;
}

} // namespace

} // namespace arq

// The item load of an entry of the selector: showItemOfKey with the key and
// the caption of the entry (nothing when it is none).
void frmCollection::showEntry(int entry)
{
    if (entry >= 0 && entry < comboItemSelect->count()) {
        m_selectorEntryHint = entry;
        const arq::ItemCaptionModel* model = selectorModel();
        showItemOfKey(model->keyAt(entry), model->list().caption(entry));
    } else {
        arq::startItemLoad(*this);
    }
}

// Shows the item with that key and selector caption: the current item
// reads its row, the Description tab shows its columns and remembers the
// shown values, the Pictures tab points at the item, its receipt and
// disposition are loaded, the current tab is refreshed and focused.
// Loading writes nothing to the database. When no item has the key,
// nothing changes. When the item's row could not be read (another
// program holds the collection), nothing changes either: the owner is told
// and the selector names the item shown again. A page whose rows could not
// be read shows nothing and takes no entry, and the owner is told once.
// The values typed for the item shown are stored first, on it; one
// refused keeps that item shown with them (even to show the same item).
void frmCollection::showItemOfKey(qint64 key, const QString& caption)
{
    if (!storeBeforeLeavingItem())
        return;
    const arq::WaitCursor hourglass(this);
    arq::startItemLoad(*this);

    arq::db::Connection* conn = connection();
    if (!conn || !conn->isOpen())
        return;
    const arq::db::ReadDone shown = currentItem().show(*conn, key, caption);
    // The read failed: no word of the other item is left on screen.
    if (shown.failed()) {
        arq::showNotice(arq::itemNotReadNotice(caption, key, shown.error(), currentItem().caption()), this);
        return;
    }
    // No item has this key: the window goes on showing its item.
    if (!shown.found())
        return;
    showPagesOfShownItem();
}

// The pages show the current item, its row read: the Description tab shows
// its columns and remembers the shown values, the Pictures tab points at
// it, its receipt and disposition are read, the current tab is refreshed
// and focused. A page whose rows could not be read shows nothing and takes
// no entry, and the owner is told once.
void frmCollection::showPagesOfShownItem()
{
    arq::startItemLoad(*this);
    arq::db::Connection* conn = connection();
    const std::optional<qint64> shownKey = currentItem().key();
    if (!conn || !conn->isOpen() || !shownKey)
        return;
    const qint64 key = *shownKey;
    const QString caption = currentItem().caption();
    tabDescription->showItem(currentItem().row());
    QStringList notRead;
    arq::db::DbError pageError;
    const auto page = [&](const QString& name, const std::optional<arq::db::DbError>& failed) {
        if (!failed)
            return;
        if (notRead.isEmpty())
            pageError = *failed;
        notRead << name;
    };
    page(QStringLiteral("Pictures"), tabPictures->showItem(conn, key));
    page(QStringLiteral("Receipt"), tabReceipt->showItem(key));
    page(QStringLiteral("Disposition"), tabDisposition->showItem(key));
    runTabClick(0);
    focusCurrentTab();
    if (!notRead.isEmpty())
        arq::showNotice(arq::itemPagesNotReadNotice(notRead, caption, pageError), this);
}

void frmCollection::focusCurrentTab()
{
    QWidget* target = nullptr;
    switch (SSTab1->currentIndex()) {
    case 0: tabPictures->focusNote(); return;
    case 2: tabReceipt->focusAdd(); return;
    case 3: tabDisposition->focusAdd(); return;
    case 4:
        // A cell holding a value keeps the focus the page gives it back.
        if (arq::db::hasOpenCellEditor(tabListEdits->DataGridTableEdits))
            return;
        target = tabListEdits->cmbSelectTable;
        break;
    case 5: target = tabStatistics->cmdCriteria; break;
    default: break;
    }
    if (target && target->isEnabled())
        target->setFocus();
}

// The tab control's Click: from the tab switch and from the item load, which
// runs it for the tab on show.
void frmCollection::runTabClick(int previousTab)
{
    m_lastTab = SSTab1->currentIndex();
    emit tabClick(previousTab);
}

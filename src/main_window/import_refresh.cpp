// Bringing the main window up to date after rows were added to the
// collection from outside it (an import): the item's row, the persons and
// the lookup lists are read again, and the item selector refilled; the
// pages refill their combo boxes and person lists as the lists say changed.
// The current item of the window stays selected when it is still there;
// otherwise the first item is. Does nothing for recordsets that are not
// open. The values typed are stored first; while one is refused the
// refresh is owed, and runs as soon as each is saved or taken back. A read
// of the items that fails is told with its cause, and changes nothing
// more: the item stays shown, the selector and the lists as they were.
#include "core/current_item.h"
#include "core/rules/field_writes.h"

#include "main_window/description_page.h"
#include "main_window/frmCollection.h"
#include "main_window/item_selector.h"
#include "lookups/lookup_lists.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/pending_holder.h"
#include "platform/session.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/prompts_about.h"

#include <memory>
#include <optional>

void frmCollection::reloadListsAfterImport()
{
    using namespace arq;
    frmCollection& w = *this;
    LookupLists& a = w.lookupLists();
    // What was typed for the item shown is stored on it before its row and
    // the lists are read again; a value refused keeps all as shown, and the
    // refresh waits for the values to be saved or taken back.
    if (!w.storeBeforeLeavingItem(arq::importRefreshRefusedNotice)) {
        oweImportRefresh();
        return;
    }
    if (m_owedImportRefresh)
        m_owedImportRefresh->stop();
    // The shown item's row read again as the import left it (the first item
    // by maker is selected when it is gone), and the selector rebuilt. A
    // read that fails is told with its cause: the item stays shown (its row
    // read again at its next store or load), the selector as it was.
    arq::db::Connection* conn = w.connection();
    if ((w.currentItem().row().isOpen() || w.currentItem().key()) && conn && conn->isOpen()) {
        std::optional<arq::db::DbError> failed;
        const arq::db::ReadResult<QVariant> anyItem = conn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Firearm)"));
        if (anyItem.failed()) {
            failed = anyItem.error();
        } else if (anyItem.value().toBool()) {
            const arq::db::ReadDone row = w.currentItem().reread();
            if (row.failed())
                failed = row.error();
            qint64 position = 0;
            const arq::db::ReadResult<bool> selector = w.loadComboItemSelect(position);
            if (selector.failed() && !failed)
                failed = selector.error();
        }
        // The lists are not read while the items could not be: they keep
        // their entries, and the owner is told once.
        if (failed) {
            const arq::CurrentItem& item = w.currentItem();
            arq::showNotice(arq::itemNotReadNotice(item.caption(), item.keyOrZero(), *failed, item.caption()), &w);
            return;
        }
    }
    // The lists an import adds to are read again; each page fills its own
    // boxes of them (LookupLists::changed): the page on show at once, the
    // others when next shown, the persons' lists on both party pages at once.
    for (LookupList list : {LookupList::Manufacturer, LookupList::Importer, LookupList::Type,
                            LookupList::CalOrGauge, LookupList::Appraiser, LookupList::Condition, LookupList::Model,
                            LookupList::City, LookupList::State, LookupList::Zip, LookupList::Identification,
                            LookupList::Person})
        a.refresh(list);
}

void frmCollection::oweImportRefresh()
{
    if (!m_owedImportRefresh) {
        // Asking whether a value is pending reads nothing: it may be asked
        // often. The refresh runs once none is, outside the close's wait.
        m_owedImportRefresh = new QTimer(this);
        m_owedImportRefresh->setInterval(200);
        connect(m_owedImportRefresh, &QTimer::timeout, this, [this] {
            if (requests().running() || m_state != RequestState::Idle || m_unloaded || !connection() || !connection()->isOpen()
                || arq::anyPending(pendingHolders()))
                return;
            m_owedImportRefresh->stop();
            reloadListsAfterImport();
        });
    }
    m_owedImportRefresh->start();
}

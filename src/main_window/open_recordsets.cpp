// Opening and closing the main window: its Load, openCollectionRecordsets
// with every shared recordset, and its Unload.
#include "main_window/frmCollection.h"

#include "platform/db/lock_wait.h"
#include "core/write_access.h"
#include "core/current_item.h"

#include "core/rules/connections.h"
#include "core/rules/field_writes.h"
#include "platform/end_signals.h"
#include "platform/refused_value.h"
#include "platform/widgets/focus_commit.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "main_window/item_selector.h"
#include "platform/db/connection.h"
#include "lookups/lookup_lists.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmBasicInstr.h"
#include "custom_fields/rules/statistics_headings.h"
#include "transactions/party_page.h"
#include "histories/history_frame.h"
#include "lookups/list_edits_page.h"
#include "platform/pending_holder.h"
#include "core/options.h"
#include "core/rules/access_levels.h"
#include "platform/session.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "reports/rules/classFFL.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/wait_cursor.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "main_window/store_values_wait.h"
#include "main_window/tab_captions.h"
#include "reports/report_commands.h"
#include "reports/statistics_page.h"

#include <QAction>
#include <optional>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using arq::db::Recordset;

namespace {

struct OpenFailure {
    QString procedure;
    arq::db::DbError error;
};

// Opens one look-up list on the main connection; throws OpenFailure.
void openList(arq::LookupLists& lists, arq::db::Connection* conn, arq::LookupList list)
{
    if (!conn || !conn->isOpen()) {
        arq::db::DbError e;
        e.number = arq::db::ErrNotOpen;
        e.description = QStringLiteral("Operation is not allowed when the object is closed.");
        throw OpenFailure{QStringLiteral("openCollectionRecordsets"), e};
    }
    if (!lists.open(list, *conn))
        throw OpenFailure{QStringLiteral("openCollectionRecordsets"), lists.recordset(list)->lastError()};
}

// A combo filler's result; a filler that cannot read its list ends the opening.
void checkFilled(bool filled, const char* name)
{
    if (!filled) {
        arq::db::DbError e;
        e.number = arq::db::ErrNotOpen;
        e.description = QStringLiteral("The list of %1 could not be read.").arg(QLatin1String(name));
        throw OpenFailure{QLatin1String(name), e};
    }
}


// The window's look-up lists and party rows, closed in the collection's
// closing order: the item's lists, the party pages' rows (Receipt first),
// then the persons and the party pages' lists.
class WindowRows {
public:
    explicit WindowRows(frmCollection& w) : m_w(w) {}
    void closeRows()
    {
        forEach([](arq::PartyPage& p) { p.closeRows(); }, [](arq::LookupLists& l, arq::LookupList list) { l.close(list); });
    }
    void releaseRows()
    {
        forEach([](arq::PartyPage& p) { p.releaseRows(); },
                [](arq::LookupLists& l, arq::LookupList list) { l.release(list); });
    }

private:
    template <class Page, class List> void forEach(Page page, List list)
    {
        for (arq::LookupList l : arq::LookupLists::all()) {
            if (l == arq::LookupList::Person) {
                page(*m_w.tabReceipt);
                page(*m_w.tabDisposition);
            }
            list(m_w.lookupLists(), l);
        }
    }
    frmCollection& m_w;
};

} // namespace

bool frmCollection::load()
{
    m_unloaded = false;
    m_holdItemLoad = true;
    const bool opened = openCollectionRecordsets();
    m_holdItemLoad = false;

    if (opened) {
        if (SSTab1->currentIndex() != 1)
            tabDescription->hideNotes();
        if (session().showBasicInstructions()) {
            const QPointer<frmCollection> self(this);
            frmBasicInstr::showModal(session(), this);
            if (!self)
                return false;   // unloaded while the instructions were open: nothing more is loaded
        }

        arq::db::Recordset& items = currentItem().row();
        if (items.isOpen() && comboItemSelect->count() > 0) {
            bool ok = false;
            const qint64 key = options().lastItemViewed.trimmed().toLongLong(&ok);
            // A key that is no number is looked for like a missing one: the
            // first item by maker is shown.
            int entry = ok ? itemSelectEntryOfKey(key) : -1;
            if (entry < 0) {
                // The first item by maker unread: the selector's first entry.
                const arq::db::ReadResult<qint64> first = arq::firstItemKey(*connection());
                entry = first.found() ? itemSelectEntryOfKey(first.value()) : -1;
            }
            setItemSelectListIndex(entry >= 0 ? entry : 0);
        }
        showItemState();
    }
    return opened;
}

bool frmCollection::openCollectionRecordsets()
{
    m_lastLoadError.clear();
    m_picturesOpen = true;
    arq::WaitCursor wait;
    try {
        readStartupIni();
        tabPictures->setZoomMultiplier(100);

        const arq::MainWindowOptions& o = options();
        mnuEnableSecurity->setChecked(session().securityEnabled());
        mnuOptionsAutoDD->setChecked(o.autoDropDown);
        mnuOptionsTabOnRet->setChecked(o.tabOnReturn);
        mnuOptionsShowCandRNote->setChecked(o.showCandRNote);
        mnuOptionsAutoFitPicture->setChecked(o.autoFitPicture);
        tabDescription->setCandRNoteShown(o.showCandRNote);
        tabStatistics->comboItemSelection->setCurrentIndex(0);

        applyAccessLevel();
        // Every opening replaces the System row and the rows of the
        // window's owners with new, closed ones.
        session().databases().adoSystemRS = std::make_unique<Recordset>();
        m_reportCommands->renewRecordsets();
        lookupLists().renew();
        tabReceipt->renewRows();
        tabDisposition->renewRows();

        if (connection() && connection()->isOpen())
            openAuxRecordsets(*m_auxRecordsets, *connection());

        using L = arq::LookupList;
        arq::LookupLists& lists = lookupLists();
        auto openLookup = [&](L list) { openList(lists, connection(), list); };
        openLookup(L::Person);
        tabPictures->showNoPicture();

        // The selector reads the key and caption columns of every item; the
        // current item shows none until an entry is selected (the first item
        // by maker, then the remembered one).
        {
            const arq::db::ReadResult<qint64> first = arq::firstItemKey(*connection());
            if (first.failed())
                throw OpenFailure{QStringLiteral("openCollectionRecordsets"), first.error()};
            currentItem().closeRow();
            if (!currentItem().open(*connection()))
                throw OpenFailure{QStringLiteral("openCollectionRecordsets"), currentItem().row().lastError()};
            if (first.found()) {
                m_addedItemWaiting = false;
                qint64 position = 0;
                const arq::db::ReadResult<bool> selected = loadComboItemSelect(position);
                if (selected.failed())
                    throw OpenFailure{QStringLiteral("openCollectionRecordsets"), selected.error()};
            }
        }

        // Each list opens, then every page fills its own boxes of it (a
        // page's table says which of its boxes show the list).
        auto openAndFill = [&](L list) {
            openLookup(list);
            const bool description = tabDescription->fillList(list);
            const bool receipt = tabReceipt->fillList(list);
            const bool disposition = tabDisposition->fillList(list);
            checkFilled(description || receipt || disposition, "fillList");
        };
        for (L list : {L::Manufacturer, L::Country, L::MetalFinish, L::StockOrGripType, L::StorageLocation,
                       L::Importer, L::Type, L::CalOrGauge, L::Appraiser, L::Condition, L::Model})
            openAndFill(list);
        tabReceipt->loadPersonLists();
        tabDisposition->loadPersonLists();
        for (L list : {L::City, L::State, L::Zip, L::Identification, L::ResidenceDocument})
            openAndFill(list);

        if (const std::optional<arq::RuleNotice> expiry = m_licence.licence().checkFFLExpiration())
            arq::showNotice(*expiry);
    } catch (const OpenFailure& f) {
        m_lastLoadError = f.error.description;
        writeUpdateLog(errorLine(f.procedure, f.error.number, f.error.description));
        return false;
    }
    return true;
}

bool frmCollection::storeOpenValues(bool ownerEnd, arq::RuleNotice (*refusedNotice)(const QList<arq::RefusedValue>&))
{
    // Every open window is asked for the values it keeps and has not
    // stored: its pending fields (typed, or refused by an earlier store)
    // and its cells still being typed in. At the owner's end, every value
    // refused (whatever refused it) stops it: named in one message, each
    // left in its field, nothing closed. A request of the window or a store
    // under way goes first.
    if (m_state != RequestState::Idle || requests().running(arq::RequestKind::Store))
        return false;
    m_state = RequestState::Ending;
    const QPointer<frmCollection> self(this);
    const bool stored = storeValuesOf(pendingHolders(), ownerEnd, false, refusedNotice);
    if (self && m_state == RequestState::Ending)
        m_state = RequestState::Idle;
    return stored;
}

QList<arq::PendingHolder*> frmCollection::pendingHolders() const
{
    // Every page and window that joined the session's list as it was made,
    // in the order the message names their values: this window's pages
    // with fields, the windows open beside it, then the Pictures and List
    // Edits pages and the history windows.
    return session().pendingHolders();
}

bool frmCollection::storeValuesOf(const QList<arq::PendingHolder*>& holders, bool endMayStop, bool everyRefusalStops,
                                  const std::function<arq::RuleNotice(const QList<arq::RefusedValue>&)>& refusedNotice)
{
    if (!arq::anyPending(holders))
        return true;
    // One wait for another program's hold on the collection for all of
    // them; each store hands back what was refused.
    arq::PendingValues pending;
    {
        arq::StoreValuesWait wait(session());
        const QPointer<frmCollection> self(this);
        bool again = true;
        while (again && self) {
            for (arq::PendingHolder* holder : holders) {
                if (!holder->hasPending())
                    continue;
                const arq::PendingValues refused = holder->storePending();
                for (const arq::RefusedValue& r : refused.refused())
                    pending.add(r);
            }
            // The keys the owner typed while the values waited for another
            // program reach their fields before the window leaves them (a
            // move, a close, the end): what they changed is stored too.
            again = pending.refused().isEmpty() && arq::db::deliverHeldInput() && self && arq::anyPending(holders);
        }
        if (!self)
            return false;
    }
    // An end signal that came during the wait ends the program: no one may
    // be there to answer a box, each refusal goes to the update log.
    const QList<arq::RefusedValue> stops = pending.settle(endMayStop && !arq::endSignalPending());
    // Each refused value is told once for the end the owner asked: a value
    // its own field told since the end was asked is not named again (it
    // still stops the end).
    const auto toldAlready = [this](const arq::RefusedValue& r) {
        for (const arq::RefusedValue& t : m_toldSinceEndAsked)
            if (t.what == r.what && t.item == r.item && t.typed == r.typed)
                return true;
        return false;
    };
    QList<arq::RefusedValue> told;
    for (const arq::RefusedValue& r : stops)
        if (!toldAlready(r))
            told << r;
    if (!told.isEmpty()) {
        // An end asked meanwhile (during a window's close, a move) does not
        // name them again.
        requests().noteTold(told);
        arq::showNotice(refusedNotice(told));
    }
    const bool stored = stops.isEmpty() && !(everyRefusalStops && !pending.refused().isEmpty());
    // A move refused keeps the item: the moves asked during its wait are
    // not made either (its box said why).
    if (!stored && everyRefusalStops)
        requests().dropQueued(arq::RequestKind::Move);
    return stored;
}

bool frmCollection::storeBeforeLeaving(const QList<arq::PendingHolder*>& holders, const QString& shown)
{
    // The end, or a store under way (an event of its wait asked this
    // move), goes first: the move is not made.
    if (m_state == RequestState::Ending || requests().running(arq::RequestKind::Store))
        return false;
    return storeValuesOf(holders, true, true,
                         [&shown](const QList<arq::RefusedValue>& refused) { return arq::moveRefusedNotice(refused, shown); });
}

bool frmCollection::storeBeforeLeavingItem(arq::RuleNotice (*refusedNotice)(const QList<arq::RefusedValue>&))
{
    const QList<arq::PendingHolder*> holders = pendingHolders();
    const bool mayMove = m_state != RequestState::Ending && !requests().running(arq::RequestKind::Store);
    return mayMove
        && (refusedNotice ? storeValuesOf(holders, true, true, refusedNotice)
                          : storeBeforeLeaving(holders, QStringLiteral("item")));
}

void frmCollection::runUnload()
{
    writeStartupIni();

    // The start tab: the caption of the current tab, as shown.
    if (connection())
        tabCaptions->storeStartTab(*connection());

    // The window's own rows close with the database: the pictures' first,
    // the start tab's and the current item's at their place among the
    // shared recordsets.
    if (m_picturesOpen)
        tabPictures->closeRows();
    arq::CollectionOwners owners;
    owners.closeReportRows = [this] { m_reportCommands->closeRecordsets(); };
    owners.closeWindowRows = [this] {
        tabCaptions->closeStartTabRow();
        currentItem().closeRow();
    };
    WindowRows rows(*this);
    owners.closeListsAndPartyRows = [&rows] { rows.closeRows(); };
    owners.releaseListsAndPartyRows = [&rows] { rows.releaseRows(); };
    owners.closeStatisticsRows = [this] { tabStatistics->closeRecordsets(); };
    owners.closeCustomFieldRows = [this] { closeAuxRecordSets(*m_auxRecordsets); };
    arq::closeDatabaseAndTell(session(), true, owners);
    if (const std::optional<arq::RuleNotice> failure = m_licence.release())
        arq::showNotice(*failure);
    // The custom headings live as long as the main window's run.
    m_customHeadings.release();
    m_picturesOpen = false;
    emit unloading();
    unloadOtherForms(objectName());
}

void frmCollection::unloadOtherForms(const QString& keepName)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w == this || !w->isWindow() || qobject_cast<QMenu*>(w) || w->objectName() == keepName)
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        w->close();
    }
}

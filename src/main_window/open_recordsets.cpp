// Opening and closing the main window: its Load, openCollectionRecordsets
// with every shared recordset, and its Unload.
#include "main_window/frmCollection.h"
#include "core/write_access.h"
#include "core/current_item.h"

#include "core/rules/connections.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "main_window/item_selector.h"
#include "platform/db/connection.h"
#include "lookups/lookup_fillers.h"
#include "main_window/description_fillers.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmBasicInstr.h"
#include "custom_fields/rules/statistics_headings.h"
#include "transactions/party_page.h"
#include "core/options.h"
#include "core/rules/access_levels.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "reports/rules/classFFL.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/wait_cursor.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "main_window/tab_captions.h"
#include "reports/report_commands.h"
#include "reports/statistics_page.h"

#include <QAction>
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
using RecordsetSlot = std::unique_ptr<Recordset> arq::AppState::*;

namespace {

// The shared recordsets that every opening replaces with a new, closed one.
const RecordsetSlot kRenewed[] = {
    &arq::AppState::adoSystemRS,
    &arq::AppState::adoManufacturerRS,   &arq::AppState::adoCountryRS,
    &arq::AppState::adoMetalFinishRS,    &arq::AppState::adoStockOrGripTypeRS,
    &arq::AppState::adoStorageLocationRS, &arq::AppState::adoImporterRS,      &arq::AppState::adoTypeRS,
    &arq::AppState::adoCalOrGaugeRS,     &arq::AppState::adoNRAConditionsRS,  &arq::AppState::adoModelRS,
    &arq::AppState::adoPersonRS,         &arq::AppState::adoQryReceiptsRS,    &arq::AppState::adoReceiptRS,
    &arq::AppState::adoQryDispositionsRS, &arq::AppState::adoDispositionRS,   &arq::AppState::adoAppraiserRS,
    &arq::AppState::adoCityRS,           &arq::AppState::adoDispIDRS,         &arq::AppState::adoStateRS,
    &arq::AppState::adoZipRS,            &arq::AppState::adoAlienRS,
};

struct OpenFailure {
    QString procedure;
    arq::db::DbError error;
};

// Opens one shared recordset on the main connection; throws OpenFailure.
void openShared(arq::AppState& state, RecordsetSlot slot, const QString& sql, const QVariantList& params = {})
{
    auto& rs = state.*slot;
    if (!rs)
        rs = std::make_unique<Recordset>();
    arq::db::Connection* conn = state.adoMainConn.get();
    if (!conn || !conn->isOpen()) {
        arq::db::DbError e;
        e.number = arq::db::ErrNotOpen;
        e.description = QStringLiteral("Operation is not allowed when the object is closed.");
        throw OpenFailure{QStringLiteral("openCollectionRecordsets"), e};
    }
    if (!rs->open(*conn, sql, params))
        throw OpenFailure{QStringLiteral("openCollectionRecordsets"), rs->lastError()};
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

void fill(arq::PartyPage& page, arq::PartyList list, const char* name) { checkFilled(page.fillList(list), name); }
void fill(arq::DescriptionPage& page, bool (*filler)(arq::DescriptionPage&), const char* name)
{
    checkFilled(filler(page), name);
}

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
        if (session().state().gblnShowBasicInstr) {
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
                const std::optional<qint64> first = arq::firstItemKey(*connection());
                entry = first ? itemSelectEntryOfKey(*first) : -1;
            }
            setItemSelectListIndex(entry >= 0 ? entry : 0);
        }
    }
    return opened;
}

bool frmCollection::openCollectionRecordsets()
{
    m_lastLoadError.clear();
    arq::AppState& state = session().state();
    state.gblnPicturesOpen = true;
    arq::WaitCursor wait;
    try {
        readStartupIni();
        tabPictures->setZoomMultiplier(100);

        const arq::MainWindowOptions& o = options();
        mnuEnableSecurity->setChecked(state.gblnSecurityEnabled);
        mnuOptionsAutoDD->setChecked(o.autoDropDown);
        mnuOptionsTabOnRet->setChecked(o.tabOnReturn);
        mnuOptionsShowCandRNote->setChecked(o.showCandRNote);
        mnuOptionsAutoFitPicture->setChecked(o.autoFitPicture);
        tabDescription->setCandRNoteShown(o.showCandRNote);
        tabStatistics->comboItemSelection->setCurrentIndex(0);

        applyAccessLevel();
        clearListReloads();
        for (RecordsetSlot slot : kRenewed)
            state.*slot = std::make_unique<Recordset>();
        m_reportCommands->renewRecordsets();

        if (connection() && connection()->isOpen())
            openAuxRecordsets(*m_auxRecordsets, *connection());

        using S = arq::AppState;
        openShared(state, &S::adoPersonRS,
                   QStringLiteral("Select seqKey, prefix, firstName, mi, lastName, suffix, "
                                  "busName, Street1, Street2, City, State, Zip, Country, "
                                  "LicenseNo, nonLicenseID, nonLicenseDOB, AlienResidenceDoc, Known "
                                  "From Person Order By lastName, firstName, BusName"));
        tabPictures->showNoPicture();

        // The selector reads the key and caption columns of every item; the
        // items recordset holds the row of the item shown, first the first
        // item by maker.
        {
            const std::optional<qint64> first = arq::firstItemKey(*connection());
            currentItem().closeRow();
            if (!currentItem().openRow(*connection(), first.value_or(0)) && currentItem().row().lastError().isError())
                throw OpenFailure{QStringLiteral("openCollectionRecordsets"), currentItem().row().lastError()};
            if (first) {
                m_addedItemWaiting = false;
                qint64 position = 0;
                arq::db::DbError error;
                if (!loadComboItemSelect(position, &error) && error.isError())
                    throw OpenFailure{QStringLiteral("openCollectionRecordsets"), error};
                if (!arq::userIsReadOnly(session()))
                    CommandDeleteRecord->setEnabled(true);
            }
        }

        openShared(state, &S::adoManufacturerRS, QStringLiteral("Select * From Manufacturer Order by MFGCode"));
        fill(*tabDescription, arq::loadComboManufacturer, "loadComboManufacturer");
        openShared(state, &S::adoCountryRS,
                   QStringLiteral("Select seqKey, LongName, ShortName, Notes  From Country Order by LongName"));
        fill(*tabDescription, arq::loadComboNationality, "loadComboNationality");
        openShared(state, &S::adoMetalFinishRS,
                   QStringLiteral("Select seqKey, Finish, Notes  From MetalFinish Order by Finish"));
        fill(*tabDescription, arq::loadComboMetalFinish, "loadComboMetalFinish");
        openShared(state, &S::adoStockOrGripTypeRS,
                   QStringLiteral("Select seqKey, Type, Notes  From StockOrGripType Order by Type"));
        fill(*tabDescription, arq::loadComboStockOrGripType, "loadComboStockOrGripType");
        openShared(state, &S::adoStorageLocationRS,
                   QStringLiteral("Select seqKey, Location, Notes  From StorageLocation Order by Location"));
        fill(*tabDescription, arq::loadComboStorageLocation, "loadComboStorageLocation");
        openShared(state, &S::adoImporterRS, QStringLiteral("Select * From Importer Order by IMPCode"));
        fill(*tabDescription, arq::loadComboImporter, "loadComboImporter");
        openShared(state, &S::adoTypeRS, QStringLiteral("Select * From Type Order by Type"));
        fill(*tabDescription, arq::loadComboType, "loadComboType");
        openShared(state, &S::adoCalOrGaugeRS, QStringLiteral("Select * From CalOrGauge Order by CalOrGauge"));
        fill(*tabDescription, arq::loadComboCalOrGauge, "loadComboCalOrGauge");
        openShared(state, &S::adoAppraiserRS, QStringLiteral("Select * From Appraiser Order by Appraiser"));
        fill(*tabDescription, arq::loadComboAppraisedBy, "loadComboAppraisedBy");
        openShared(state, &S::adoNRAConditionsRS,
                   QStringLiteral("Select ConditionCode, Description From NRAConditions Order by seqKey"));
        fill(*tabDescription, arq::loadComboCondition, "loadComboCondition");
        openShared(state, &S::adoModelRS, QStringLiteral("Select Model, Description From Model Order By Model"));
        fill(*tabDescription, arq::loadComboModel, "loadComboModel");
        tabReceipt->loadPersonLists();
        tabDisposition->loadPersonLists();
        openShared(state, &S::adoCityRS, QStringLiteral("Select * From City Order By City"));
        fill(*tabReceipt, arq::PartyList::City, "loadComboRecCity");
        fill(*tabDisposition, arq::PartyList::City, "loadComboDispCity");
        openShared(state, &S::adoStateRS, QStringLiteral("Select * From State Order By State"));
        fill(*tabReceipt, arq::PartyList::State, "loadComboRecState");
        fill(*tabDisposition, arq::PartyList::State, "loadComboDispState");
        openShared(state, &S::adoZipRS, QStringLiteral("Select * From Zip Order By Zip"));
        fill(*tabReceipt, arq::PartyList::Zip, "loadComboRecZip");
        fill(*tabDisposition, arq::PartyList::Zip, "loadComboDispZip");
        openShared(state, &S::adoDispIDRS, QStringLiteral("Select * From DispID Order By DispID"));
        fill(*tabDisposition, arq::PartyList::Id, "loadComboDispID");
        openShared(state, &S::adoAlienRS, QStringLiteral("Select * From Alien Order By ResDOC"));
        fill(*tabDisposition, arq::PartyList::AlienRes, "loadComboDispAlienRes");

        if (const std::optional<arq::RuleNotice> expiry = m_licence.licence().checkFFLExpiration())
            arq::showNotice(*expiry);
    } catch (const OpenFailure& f) {
        m_lastLoadError = f.error.description;
        writeUpdateLog(errorLine(f.procedure, f.error.number, f.error.description));
        return false;
    }
    return true;
}

void frmCollection::runUnload()
{
    writeStartupIni();

    // The start tab: the caption of the current tab, as shown.
    arq::AppState& state = session().state();
    if (connection())
        tabCaptions->storeStartTab(*connection());

    // The window's own rows close with the database: the pictures' first,
    // the start tab's and the current item's at their place among the
    // shared recordsets.
    if (state.gblnPicturesOpen)
        tabPictures->closeRows();
    arq::CollectionOwners owners;
    owners.closeReportRows = [this] { m_reportCommands->closeRecordsets(); };
    owners.closeWindowRows = [this] {
        tabCaptions->closeStartTabRow();
        currentItem().closeRow();
    };
    owners.closeStatisticsRows = [this] { tabStatistics->closeRecordsets(); };
    owners.closeCustomFieldRows = [this] { closeAuxRecordSets(*m_auxRecordsets); };
    arq::closeDatabaseAndTell(state, true, owners);
    if (const std::optional<arq::RuleNotice> failure = m_licence.release())
        arq::showNotice(*failure);
    // The custom headings live as long as the main window's run.
    m_customHeadings.release();
    state.gblnPicturesOpen = false;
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

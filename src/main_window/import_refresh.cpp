#include "main_window/import_refresh.h"
#include "core/current_item.h"

#include "main_window/description_page.h"
#include "main_window/frmCollection.h"
#include "main_window/item_selector.h"
#include "lookups/lookup_fillers.h"
#include "main_window/description_fillers.h"
#include "transactions/party_fillers.h"
#include "transactions/party_page.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <memory>

namespace arq {

namespace {
bool requery(std::unique_ptr<db::Recordset>& rs)
{
    return rs && rs->isOpen() && rs->requery();
}
} // namespace

void reloadListsAfterImport(frmCollection& w)
{
    AppState& a = w.session().state();
    // The shown item's row read again as the import left it (the first item
    // by maker is selected when it is gone), and the selector rebuilt.
    db::Recordset& row = w.currentItem().row();
    if (row.isOpen() && w.connection()
        && w.connection()->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Firearm)")).toBool()) {
        row.requery();
        if (row.recordCount() > 0)
            row.moveFirst();
        qint64 position = 0;
        loadComboItemSelect(w, position);
    }
    // Each list's fillers: the Description page's, or the party tabs'.
    const struct {
        std::unique_ptr<db::Recordset> AppState::*rs;
        bool (*description)(DescriptionPage&);
        bool (*fillers[2])();
    } lists[] = {
        {&AppState::adoManufacturerRS, loadComboManufacturer, {}},
        {&AppState::adoImporterRS, loadComboImporter, {}},
        {&AppState::adoTypeRS, loadComboType, {}},
        {&AppState::adoCalOrGaugeRS, loadComboCalOrGauge, {}},
        {&AppState::adoAppraiserRS, loadComboAppraisedBy, {}},
        {&AppState::adoNRAConditionsRS, loadComboCondition, {}},
        {&AppState::adoModelRS, loadComboModel, {}},
        {&AppState::adoCityRS, nullptr, {loadComboRecCity, loadComboDispCity}},
        {&AppState::adoStateRS, nullptr, {loadComboRecState, loadComboDispState}},
        {&AppState::adoZipRS, nullptr, {loadComboRecZip, loadComboDispZip}},
        {&AppState::adoDispIDRS, nullptr, {loadComboDispID, nullptr}},
    };
    for (const auto& l : lists) {
        if (!requery(a.*(l.rs)))
            continue;
        if (l.description)
            l.description(*w.tabDescription);
        for (auto* fill : l.fillers)
            if (fill)
                fill();
    }
    if (requery(a.adoPersonRS)) {
        w.tabReceipt->loadPersonLists();
        w.tabDisposition->loadPersonLists();
    }
}

} // namespace arq

#include "main_window/import_refresh.h"

#include "main_window/item_selector.h"
#include "lookups/lookup_fillers.h"
#include "main_window/description_fillers.h"
#include "transactions/party_fillers.h"
#include "transactions/party_tabs.h"
#include "platform/app_state.h"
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

void reloadListsAfterImport()
{
    AppState& a = app();
    // The shown item's row read again as the import left it (the first item
    // by maker is selected when it is gone), and the selector rebuilt.
    if (a.adoFirearmRS && a.adoFirearmRS->isOpen() && a.adoMainConn
        && a.adoMainConn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Firearm)")).toBool()) {
        requery(a.adoFirearmRS);
        if (a.adoFirearmRS->recordCount() > 0)
            a.adoFirearmRS->moveFirst();
        qint64 position = 0;
        loadComboItemSelect(position);
    }
    const struct {
        std::unique_ptr<db::Recordset> AppState::*rs;
        bool (*fillers[2])();
    } lists[] = {
        {&AppState::adoManufacturerRS, {loadComboManufacturer, nullptr}},
        {&AppState::adoImporterRS, {loadComboImporter, nullptr}},
        {&AppState::adoTypeRS, {loadComboType, nullptr}},
        {&AppState::adoCalOrGaugeRS, {loadComboCalOrGauge, nullptr}},
        {&AppState::adoAppraiserRS, {loadComboAppraisedBy, nullptr}},
        {&AppState::adoNRAConditionsRS, {loadComboCondition, nullptr}},
        {&AppState::adoModelRS, {loadComboModel, nullptr}},
        {&AppState::adoCityRS, {loadComboRecCity, loadComboDispCity}},
        {&AppState::adoStateRS, {loadComboRecState, loadComboDispState}},
        {&AppState::adoZipRS, {loadComboRecZip, loadComboDispZip}},
        {&AppState::adoDispIDRS, {loadComboDispID, nullptr}},
    };
    for (const auto& l : lists) {
        if (!requery(a.*(l.rs)))
            continue;
        for (auto* fill : l.fillers)
            if (fill)
                fill();
    }
    if (requery(a.adoPersonRS)) {
        loadComboRecName();
        loadComboDispName();
    }
}

} // namespace arq

#include "app_state.h"

#include <iterator>

namespace arq {

namespace {

using SharedRecordset = std::unique_ptr<db::Recordset> AppState::*;

// The order in which closeDatabase closes the shared recordsets.
constexpr SharedRecordset kClosingOrder[] = {
    &AppState::adoSecurityRS, &AppState::adoSystemRS,
    // (the main window's own rows close here: windowRowsClosingAt)
    &AppState::adoManufacturerRS, &AppState::adoCountryRS, &AppState::adoMetalFinishRS,
    &AppState::adoStockOrGripTypeRS, &AppState::adoStorageLocationRS, &AppState::adoImporterRS,
    &AppState::adoTypeRS, &AppState::adoCalOrGaugeRS, &AppState::adoNRAConditionsRS, &AppState::adoModelRS,
    &AppState::adoQryReceiptsRS, &AppState::adoReceiptRS, &AppState::adoQryDispositionsRS,
    &AppState::adoDispositionRS, &AppState::adoPersonRS, &AppState::adoAppraiserRS, &AppState::adoCityRS,
    &AppState::adoDispIDRS, &AppState::adoStateRS, &AppState::adoZipRS, &AppState::adoAlienRS,
};

} // namespace

int AppState::closingOrderCount() { return int(std::size(kClosingOrder)); }

int AppState::windowRowsClosingAt() { return 2; }

std::unique_ptr<db::Recordset>* AppState::closingOrder(int i)
{
    return (i >= 0 && i < closingOrderCount()) ? &(this->*kClosingOrder[i]) : nullptr;
}

void AppState::reset()
{
    *this = AppState();
}

} // namespace arq

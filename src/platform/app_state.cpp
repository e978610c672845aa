#include "app_state.h"

#include <iterator>

namespace arq {

namespace {

using SharedRecordset = std::unique_ptr<db::Recordset> AppState::*;

// The order in which closeDatabase closes the shared recordsets.
constexpr SharedRecordset kClosingOrder[] = {
    &AppState::adoSecurityRS, &AppState::adoBoundBookRS, &AppState::adoReportRS,
    &AppState::adoSystemRS, &AppState::adoDefaultTabRS, &AppState::adoFirearmRS,
    // (the look-up lists and the party rows, held by the main window)
    &AppState::adoStatisticsRS,
};
// The statistics rows close after the rows held outside the state.
constexpr SharedRecordset kAfterOwnedRows = &AppState::adoStatisticsRS;

} // namespace

int AppState::closingOrderCount() { return int(std::size(kClosingOrder)); }

std::unique_ptr<db::Recordset>* AppState::closingOrder(int i)
{
    return (i >= 0 && i < closingOrderCount()) ? &(this->*kClosingOrder[i]) : nullptr;
}

int AppState::ownedRowsPlace()
{
    for (int i = 0; i < closingOrderCount(); ++i)
        if (kClosingOrder[i] == kAfterOwnedRows)
            return i;
    return closingOrderCount();
}

void AppState::reset()
{
    *this = AppState();
}

} // namespace arq

#include "app_state.h"

#include <iterator>

namespace arq {

namespace {

using SharedRecordset = std::unique_ptr<db::Recordset> AppState::*;

// The order in which closeDatabase closes the shared recordsets.
constexpr SharedRecordset kClosingOrder[] = {
    &AppState::adoSecurityRS, &AppState::adoSystemRS,
};

} // namespace

int AppState::closingOrderCount() { return int(std::size(kClosingOrder)); }

std::unique_ptr<db::Recordset>* AppState::closingOrder(int i)
{
    return (i >= 0 && i < closingOrderCount()) ? &(this->*kClosingOrder[i]) : nullptr;
}

void AppState::reset()
{
    *this = AppState();
}

} // namespace arq

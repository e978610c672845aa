#include "app_state.h"

namespace arq {

AppState& app()
{
    static AppState state;
    return state;
}

int AppState::closingOrderCount() { return 36; }

std::unique_ptr<db::Recordset>* AppState::closingOrder(int i)
{
    std::unique_ptr<db::Recordset>* order[] = {
        &adoSecurityRS, &adoBoundBookRS, &adoReportRS, &adoMaxKeyRS, &adoSystemRS,
        &adoDefaultTabRS, &adoFirearmRS, &adoManufacturerRS, &adoCountryRS,
        &adoMetalFinishRS, &adoStockOrGripTypeRS, &adoStorageLocationRS,
        &adoImporterRS, &adoTypeRS, &adoCalOrGaugeRS, &adoNRAConditionsRS,
        &adoModelRS, &adoQryReceiptsRS, &adoReceiptRS, &adoQryDispositionsRS,
        &adoDispositionRS, &adoPersonRS, &adoAppraiserRS, &adoCityRS, &adoDispIDRS,
        &adoStateRS, &adoZipRS, &adoAlienRS, &adoStatisticsRS, &adoAmmunitionRS,
        &adoFieldItemRS, &adoAmmoRoundsRS, &adoLoadRoundsRS, &adoAccessoriesRS,
        &adoOperationHistoryRS, &adoDataSheetItemRS,
    };
    constexpr int n = int(sizeof(order) / sizeof(order[0]));
    return (i >= 0 && i < n) ? order[i] : nullptr;
}

void AppState::reset()
{
    *this = AppState();
}

bool isReadOnlyLevel(const QString& level)
{
    bool ok = false;
    const double v = level.trimmed().toDouble(&ok);
    return !ok || v <= 1.0;
}

} // namespace arq

#pragma once
// The SQL texts that the item-history windows read when they open. The main
// window sets them each time it opens its recordsets, always to the same values.
#include <QString>

namespace arq {

struct HistorySqlTexts {
    QString gstrFieldTripSQL;
    QString gstrFieldItemSQL;
    QString gstrItemFieldTripsSQL;
    QString gstrDataSheetSQL;
    QString gstrAccessoryItemsSQL;
    QString gstrAccessoriesSQL;
    QString gstrLoadSQL;
    QString gstrLoadHistorySQL;
    QString gstrAmmunitionSQL;
    QString gstrAmmoHistorySQL;
    QString gstrAmmoUsageSQL;
    QString gstrLoadUsageSQL;
    QString gstrAllAmmoUsageSQL;
    QString gstrAllLoadUsageSQL;
    QString gstrWishListSQL;
    QString gstrOperationSQL;
    QString gstrOperationHistorySQL;
    QString gstrGunsmithHistorySQL;
    QString gstrAllGunsmithHistorySQL;
};

// The texts in force (empty until the main window first opens its recordsets).
HistorySqlTexts& historySql();
// The values the main window sets.
HistorySqlTexts standardHistorySql();

} // namespace arq

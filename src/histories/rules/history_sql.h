#pragma once
// The SQL texts that the item-history windows read when they open: each
// window holds its own copy of the standard texts.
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

// The texts the history windows read.
HistorySqlTexts standardHistorySql();

} // namespace arq

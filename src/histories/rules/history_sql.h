#pragma once
// The SQL texts that the item-history windows read when they open: each
// window holds its own copy of the standard texts.
#include <QString>

namespace arq {

struct HistorySqlTexts {
    QString fieldTripSql;
    QString fieldItemSql;
    QString itemFieldTripsSql;
    QString dataSheetSql;
    QString accessoryItemsSql;
    QString accessoriesSql;
    QString loadSql;
    QString loadHistorySql;
    QString ammunitionSql;
    QString ammoHistorySql;
    QString ammoUsageSql;
    QString loadUsageSql;
    QString allAmmoUsageSql;
    QString allLoadUsageSql;
    QString wishListSql;
    QString operationSql;
    QString operationHistorySql;
    QString gunsmithHistorySql;
    QString allGunsmithHistorySql;
};

// The texts the history windows read.
HistorySqlTexts standardHistorySql();

} // namespace arq

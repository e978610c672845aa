#pragma once
// The rules of the Statistics tab that need no window: the count and money
// totals of the rows shown, summed exactly in ten-thousandths (Money, the
// stored precision of money), the header-click sort and the tab a go-to
// lands on.
#include "platform/db/read_result.h"
#include "platform/money.h"
#include <QString>
#include <QVariantList>
#include <QVector>

namespace arq::db {
struct DbError;
class OrderedWindows;
class Recordset;
}

namespace arq::reports {

inline const QString kDefaultStatisticsSort = QStringLiteral("Manufacturer, Model, Type, CalOrGauge, SerialNo");

using arq::Money;

struct StatisticsTotals {
    qint64 rows = 0;
    Money heldCost;           // purchase prices of items still held
    Money heldValue;          // current values of items still held
    Money disposedCost;       // purchase prices of disposed items
    Money proceeds;           // sale prices of disposed items
    qint64 currentRow = 0;    // 0-based position of the current item's row (the last one that matches), else 0

    Money totalCost() const { return heldCost + disposedCost; }
    Money totalValue() const { return heldValue; }
    Money netValue() const { return heldValue - heldCost; }
    Money totalProceeds() const { return proceeds; }
    Money netProceeds() const { return proceeds - disposedCost; }
    Money cumulativeValue() const { return proceeds + heldValue; }
    Money cumulativeNetValue() const { return cumulativeValue() - totalCost(); }
};

// The count and money totals of the statistics rows, summed by SQLite in
// one aggregate over their SELECT, and the place of the current item's row
// (the last row whose BarCodeValue is currentItemKey) in their order. A row
// is a disposed item when DispDate holds a date; an empty price or value
// counts 0. The rows are those the windows read, in their order
// (currentRowValues gets the current item's row, empty when none), or,
// without windows, those of the open recordset rs in its order. Failed,
// with the cause, when SQLite fails (a total beyond 64 bits among them).
db::ReadResult<StatisticsTotals> totalStatistics(const db::Recordset& rs, db::OrderedWindows* windows,
                                                 const QString& currentItemKey,
                                                 QVector<QVariant>* currentRowValues = nullptr);

// The sort a click on a column header sets: the field ascending, or
// descending when the recordset is already sorted ascending by it.
QString nextHeaderSort(const QString& currentSort, const QString& field);

// The main window's tab a go-to opens for the choice of the Go To Item list:
// Pictures 0, Description 1, Receipt 2, Disposition 3, anything else 1.
int goToTabIndex(const QString& choice);

} // namespace arq::reports

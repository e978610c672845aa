#pragma once
// The rules of the Statistics tab that need no window: the count and money
// totals of the rows shown, taken in one pass and summed exactly in
// ten-thousandths (the stored precision of money), the text of a total, the
// header-click sort and the tab a go-to lands on.
#include <QChar>
#include <QString>
#include <QVariantList>

namespace arq::db {
class OrderedWindows;
class Recordset;
}

namespace arq::reports {

inline const QString kDefaultStatisticsSort = QStringLiteral("Manufacturer, Model, Type, CalOrGauge, SerialNo");

// Money as a whole number of ten-thousandths.
using Money = qint64;
Money moneyOf(double amount);

struct StatisticsTotals {
    qint64 rows = 0;
    Money heldCost = 0;       // purchase prices of items still held
    Money heldValue = 0;      // current values of items still held
    Money disposedCost = 0;   // purchase prices of disposed items
    Money proceeds = 0;       // sale prices of disposed items
    qint64 currentRow = 0;    // 0-based position of the current item's row (the last one that matches), else 0

    Money totalCost() const { return heldCost + disposedCost; }
    Money totalValue() const { return heldValue; }
    Money netValue() const { return heldValue - heldCost; }
    Money totalProceeds() const { return proceeds; }
    Money netProceeds() const { return proceeds - disposedCost; }
    Money cumulativeValue() const { return proceeds + heldValue; }
    Money cumulativeNetValue() const { return cumulativeValue() - totalCost(); }
};

// Sums the rows of an open statistics recordset in its current order without
// moving it. A row is a disposed item when DispDate holds a date; an empty
// price or value counts 0. currentItemKey is compared with BarCodeValue as text.
StatisticsTotals sumStatistics(const db::Recordset& rs, const QString& currentItemKey);

// The same totals taken by SQLite in one aggregate over the rows the
// windows read, currentRow in their order. currentRowValues gets the
// current item's row (empty when none). False, with the windows'
// lastError(), when SQLite fails (a total beyond 64 bits among them).
bool totalStatistics(db::OrderedWindows& rows, const QString& currentItemKey, StatisticsTotals* totals,
                     QVector<QVariant>* currentRowValues);

// A total as plain decimal text: no thousands separators or currency sign, no
// trailing zeros after the decimal separator, "-" when negative (350, 1234.5, -250).
QString totalText(Money amount, QChar decimalPoint);

// The sort a click on a column header sets: the field ascending, or
// descending when the recordset is already sorted ascending by it.
QString nextHeaderSort(const QString& currentSort, const QString& field);

// The main window's tab a go-to opens for the choice of the Go To Item list:
// Pictures 0, Description 1, Receipt 2, Disposition 3, anything else 1.
int goToTabIndex(const QString& choice);

} // namespace arq::reports

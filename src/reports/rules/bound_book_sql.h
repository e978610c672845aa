#pragma once
// The SELECTs of the curio-and-relic bound book commands and of its blank
// form. Widget-free.
#include <QString>

namespace arq::reports {

enum class BoundBookRows {
    All,          // every item
    CandROnly,    // the curio-and-relic items: every true value of CandR (1 or -1)
};

// The bound book's SELECT over the two person views, ordered by the
// acquisition date (items without one first). extraFields is the select-list
// fragment of the nine extra item columns (ending in ", ").
QString boundBookSQL(BoundBookRows rows, const QString& extraFields);

// The blank form's SELECT: the stored bound-book query with a condition no row meets.
QString blankFormSQL();

// The single-item report's SELECT of one picture row of the item.
QString singleItemByPictureSQL(const QString& extraFields);

} // namespace arq::reports

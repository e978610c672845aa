#pragma once
// Adding and deleting rows in the editable lists of the history windows:
// Add Row writes the list's new row with its defaults so the grid shows it
// at once, Cancel Add takes exactly that row back, and the Delete key
// deletes the highlighted row, asking first when history rows refer to a
// catalogue row.
#include "histories/history_frame.h"
#include "histories/rules/item_lists.h"

namespace arq {

// The row Add Row started, while Cancel Add may still take it back.
struct AddedRow {
    NewRowDefaults defaults;
    qint64 key = 0;
};

// Writes the new row and makes its first cell to type current; nullopt
// (after telling the user) when it could not be written.
std::optional<AddedRow> startAddedRow(HistoryFrame& window, HistoryGrid& grid, const NewRowDefaults& defaults);
// Deletes that row (whatever the user typed into it meanwhile) and reads
// the rows again. No other row is touched.
bool cancelAddedRow(HistoryFrame& window, HistoryGrid& grid, const AddedRow& row);
// A press of the Delete key on the grid (not in a cell being typed into).
bool isDeleteKey(const HistoryGrid& grid, QObject* watched, QEvent* event);
// The Delete key on the grid's current row.
bool deleteCurrentRow(HistoryFrame& window, HistoryGrid& grid);

} // namespace arq

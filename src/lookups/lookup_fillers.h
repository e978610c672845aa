#pragma once
// Filling the look-up combo boxes. A filler keeps its combo box's text, lists
// one column of its shared recordset (a Null value as " "), leaves the
// recordset after its last row and puts the text back. All lists but the
// conditions are sorted without regard to letter case. A filler returns
// false when its recordset is missing or closed (the combo is left alone).
// The fillers of each page's combos are in that page's folder
// (main_window/description_fillers.h, transactions/party_fillers.h).
#include "platform/app_state.h"

#include <QString>
#include <memory>

class QComboBox;

namespace arq {

namespace db { class Recordset; }

// One column of a shared recordset, sorted.
bool fillSortedLookup(QComboBox* combo, std::unique_ptr<db::Recordset> AppState::*rs, const char* column);

// The conditions in the order of adoNRAConditionsRS; while filling, the
// combo's tool tip becomes the Description of a row whose ConditionCode
// equals the shown text exactly (a later row overrides an earlier one; a Null
// description never counts; with no such row the tool tip stays).
bool fillConditionList(QComboBox* combo);

// The Description of the first row of adoNRAConditionsRS whose ConditionCode
// equals the code exactly and whose Description is not Null; empty text when
// none. Leaves the recordset on that row, or after its last row.
QString getConditionDescription(const QString& code);

} // namespace arq

#pragma once
// Filling the look-up combo boxes. A filler keeps its combo box's text, lists
// one column of its list's recordset (a Null value as " "), leaves the
// recordset after its last row and puts the text back. All lists but the
// conditions are sorted without regard to letter case. A filler returns
// false when its recordset is missing or closed (the combo is left alone).
// The fillers of each page's combos are in that page's folder
// (main_window/description_fillers.h, PartyPage::fillList in
// transactions/party_page.h), which hand in the list's rows from the
// window's LookupLists (lookups/lookup_lists.h).
#include <QString>

class QComboBox;

namespace arq {

namespace db { class Recordset; }

// One column of a list's recordset, sorted.
bool fillSortedLookup(QComboBox* combo, db::Recordset* rs, const char* column);

// The conditions in the order of the conditions' recordset (the look-up
// list of the conditions); while filling, the
// combo's tool tip becomes the Description of a row whose ConditionCode
// equals the shown text exactly (a later row overrides an earlier one; a Null
// description never counts; with no such row the tool tip stays).
bool fillConditionList(QComboBox* combo, db::Recordset* conditions);

// The Description of the first row of the conditions' recordset whose
// ConditionCode equals the code exactly and whose Description is not Null;
// empty text when none. Leaves the recordset on that row, or after its last
// row.
QString getConditionDescription(db::Recordset& conditions, const QString& code);

} // namespace arq

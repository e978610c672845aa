#pragma once
// Filling the item selector comboItemSelect from adoFirearmRS.
#include <QStringList>
#include <QtGlobal>

namespace arq::db {
class Recordset;
}

namespace arq {

// The selector's entries built from every row of rs, and the largest key.
struct ItemSelectorEntries {
    QStringList captions;   // in the recordset's order
    qint64 maxSeqKey = 0;   // 0 when no row has a key above 0
};
// Walks rs from its first row and moves it back to its first row.
ItemSelectorEntries buildItemSelectorEntries(db::Recordset& rs);

// Rebuilds comboItemSelect from adoFirearmRS and sets txtMaxSeqKey and
// gstrCurrentItemCaption. The caption to select again is "New Item" while
// gblnNewItemAdded is set, else the caption of the row where adoFirearmRS
// stands. The first entry equal to it (letter case counting) is selected and
// its position written into fallbackPosition; with none, the entry at
// fallbackPosition is selected. Selecting runs the item load before this
// returns. False when adoFirearmRS is closed or has no rows (the selector is
// left empty, txtMaxSeqKey unchanged) or when the position lies outside the
// list (nothing selected).
bool loadComboItemSelect(qint64& fallbackPosition);

} // namespace arq

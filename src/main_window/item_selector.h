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

// The selection of loadComboItemSelect without the rebuild, for a selector
// kept up to date in place: sets gstrCurrentItemCaption and selects the
// entry to select again, or the one at fallbackPosition.
bool reselectComboItem(qint64& fallbackPosition);

// The in-place updates of the selector and of adoFirearmRS after one item
// changed, instead of a new read of every item and a rebuild of the list.
// adoFirearmRS keeps the order of its SELECT, the selector that of its
// captions; txtMaxSeqKey is renewed.
//
// A row was added to adoFirearmRS and is its current row: it is moved to its
// place in the recordset's order and its caption inserted. Returns the
// entry's position.
int addItemSelectEntry();
// The current item's row was deleted; caption was its selector caption.
void removeItemSelectEntry(const QString& caption);
// A caption column of the current row of adoFirearmRS was written;
// oldCaption was its caption before: the row moves to its new place and its
// entry to the new caption's place.
void moveItemSelectEntry(const QString& oldCaption);

// The order adoFirearmRS is read in: by maker, rows of one maker in the
// order they were added.
QString itemReadOrder();

} // namespace arq

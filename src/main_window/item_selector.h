#pragma once
// The item selector comboItemSelect and the current item's row.
//
// The selector lists one caption per item from a compact list read once
// (the key and the six caption columns of every item, sorted once in
// memory); the current item's row (CurrentItem::row) holds the whole row of the item shown alone, read
// when the item is shown. Add, Duplicate, Delete and the writers of the
// caption columns keep the list up to date in place.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class frmCollection;

namespace arq::db {
class Connection;
class Recordset;
struct DbError;
}

namespace arq {

class ItemCaptionModel;

// The selector's entries built from every row of rs, and the largest key.
struct ItemSelectorEntries {
    QStringList captions;   // in the recordset's order
    qint64 maxSeqKey = 0;   // 0 when no row has a key above 0
};
// Walks rs from its first row and moves it back to its first row.
ItemSelectorEntries buildItemSelectorEntries(db::Recordset& rs);

// The model of comboItemSelect (set on it when it has another).
ItemCaptionModel* itemSelectorModel(frmCollection* f);

// Reads the current item's row (CurrentItem::row) on the item with that
// key; false when the read failed or no item has the key (the row is then
// open without rows).
bool openItemRow(frmCollection& w, qint64 key);
// The key of the first item by maker (rows of one maker in the order they
// were added), nullopt when there is none or the read fails.
std::optional<qint64> firstItemKey(db::Connection& conn);
// The selector caption of the item with that key, nullopt when none has it.
std::optional<QString> itemCaptionOfKey(db::Connection& conn, qint64 key);

// Rebuilds comboItemSelect from the Firearm table and sets txtMaxSeqKey.
// The entry to select again is the first equal to "New Item" (letter case
// counting) while an added item waits (frmCollection::addedItemWaiting), else the entry of the item where
// the current item's row stands, or of the first item by maker when it
// stands on none. It is selected and its
// position written into fallbackPosition; with none, the entry at
// fallbackPosition is selected. Selecting runs the item load before this
// returns. False when the table has no rows or cannot be read (the selector
// is left empty, txtMaxSeqKey unchanged) or when the position lies outside
// the list (nothing selected). A failed read is told through readError
// when given.
bool loadComboItemSelect(frmCollection& w, qint64& fallbackPosition, db::DbError* readError = nullptr);

// The selection of loadComboItemSelect without the rebuild, for a selector
// kept up to date in place: selects the entry to select again, or the one at fallbackPosition.
bool reselectComboItem(frmCollection& w, qint64& fallbackPosition);

// The selector's entry of the item with that key, or -1.
int itemSelectEntryOfKey(frmCollection& w, qint64 key);
// Selects the entry of the item with that key (the item load runs); false,
// with nothing selected, when the selector has none.
bool selectItemOfKey(frmCollection& w, qint64 key);

// The in-place updates of the selector after one item changed, instead of a
// new read of every item and a rebuild of the list; txtMaxSeqKey is renewed.
//
// The current item's row was just added: its caption is inserted.
// Returns the entry's position.
int addItemSelectEntry(frmCollection& w);
// The item with that key was deleted: its entry goes.
void removeItemSelectEntry(frmCollection& w, qint64 key);
// A caption column of the current item's row was written: its entry moves
// to the new caption's place.
void moveItemSelectEntry(frmCollection& w);

} // namespace arq

#pragma once
// Adding, duplicating and deleting items: the buttons "Add Item",
// "Duplicate Current Item" and "Delete Item" above the main window's tabs,
// and the wish list's adding (frmCollection::addItem, addItemFromWishList,
// duplicateItem, deleteItem, defined in item_records.cpp). After each change
// the item selector is updated in place and an item selected, which loads it.
//
// Item keys are AUTOINCREMENT keys: a deleted item's key is never given to a
// later item, so the pictures, records, custom values and histories left
// behind by a deleted item never show on a new one.
#include <QString>

namespace arq {

// The notice shown when the current item is still an unfinished new item.
QString unfinishedItemNotice();

} // namespace arq

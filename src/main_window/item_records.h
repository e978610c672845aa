#pragma once
// Adding, duplicating and deleting items: the buttons "Add Item",
// "Duplicate Current Item" and "Delete Item" above the main window's tabs,
// and frmCollectionAddNew, which the wish list calls as well. After each
// change the item selector is rebuilt and an item selected, which loads it.
//
// Item keys are AUTOINCREMENT keys: a deleted item's key is never given to a
// later item, so the pictures, records, custom values and histories left
// behind by a deleted item never show on a new one.
#include <QString>

class frmCollection;

namespace arq {

// The notice shown when the current item is still an unfinished new item.
QString unfinishedItemNotice();

// Adds an item: "New Item" alone, or (blnFrmWishList) with the wish-list
// row's manufacturer, model, type, calibre or gauge, condition and C and R.
// Refused for a read-only user and while the current item is unfinished.
void frmCollectionAddNew(frmCollection& w, bool blnFrmWishList, const QString& Manufacturer, const QString& Model,
                         const QString& Type1, const QString& CalOrGauge, const QString& ConditionCode,
                         bool CandR);

void cmdNew_Click(frmCollection& w);
// A copy of the current item's described values with a new key (no
// receipt, disposition, pictures, custom values or histories).
void cmdDuplicate_Click(frmCollection& w);
// Deletes the current item after the user's Yes; never the last one.
void CommandDeleteRecord_Click(frmCollection& w);

// Connects the three buttons (once per window).
void connectItemRecords(frmCollection& w);

} // namespace arq

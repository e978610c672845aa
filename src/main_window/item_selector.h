#pragma once
// The item selector comboItemSelect and the current item's row.
//
// The selector lists one caption per item from a compact list read once
// (the key and the six caption columns of every item, sorted once in
// memory); its model gives the key of each entry, and the item load reads
// the item by that key. The current item's row (CurrentItem::row) holds the
// whole row of the item shown alone, read when the item is shown. Add,
// Duplicate, Delete and the writers of the caption columns keep the list up
// to date in place. The selector's members of the main window are defined
// in item_selector.cpp; these are the parts that need no window.
#include "platform/db/read_result.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace arq::db {
class Connection;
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

// The key of the first item by maker (rows of one maker in the order they
// were added), leaving out the item with the key besides when given; none
// when there is no such item.
db::ReadResult<qint64> firstItemKey(db::Connection& conn, std::optional<qint64> besides = std::nullopt);
// The selector caption of the item with that key; none when no item has it.
db::ReadResult<QString> itemCaptionOfKey(db::Connection& conn, qint64 key);

} // namespace arq

#pragma once
// The rows behind the gunsmithing, wish-list, all-items, data-sheet and
// accessory windows that need no window: the rows Add Row starts with,
// deleting a catalogue row that history rows still refer to, an item's one
// data sheet, and the accessory links. Every value is bound.
#include "platform/db/read_result.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>
#include <vector>

namespace arq::db {
class Connection;
}

namespace arq {

// What Add Row writes for a list: the table and key of its rows, the values
// of the new row and the grid column made current (counted over the list's
// columns, hidden ones included).
struct NewRowDefaults {
    QString table;
    QString key;
    std::vector<std::pair<QString, QVariant>> values;
    int column = 1;
};
// The defaults of a list kind ("Gunsmithing", "WishList", "AllFieldTrips",
// "AllMaintenance", "AllLoads", "AllAmmo", "DataSheet"); nullopt for a list
// that adds no rows. now is the date and time a new field trip gets.
std::optional<NewRowDefaults> newRowDefaults(const QString& gridType, qint64 itemID, const QDateTime& now);

// A catalogue of the history windows and the rows that refer to its rows.
struct CatalogueTable {
    QString table;            // "fieldTrip", "operation", "load", "ammunition", "dataSheet"
    QString key;              // its key column
    QString noun;             // "field trip", ... as the question names it
    struct Reference {
        QString table;
        QString column;
    };
    std::vector<Reference> references;
    // Rows copied from a template keep their text and lose the key of origin;
    // the other references are deleted with the catalogue row.
    bool referencesKeepTheirRows = false;
};
// The catalogue whose key column is keyColumn (the first column of its rows).
std::optional<CatalogueTable> catalogueByKey(const QString& keyColumn);

// How many rows refer to the catalogue row.
db::ReadResult<qint64> countCatalogueReferences(db::Connection& conn, const CatalogueTable& cat, qint64 key);
// The question asked before deleting a catalogue row that count rows refer to.
QString deleteReferencedQuestion(const CatalogueTable& cat, qint64 count);
// Deletes the catalogue row and, in the same transaction, the rows that
// refer to it (or clears their key of origin); nothing changes on failure.
bool deleteCatalogueRow(db::Connection& conn, const CatalogueTable& cat, qint64 key, db::DbError* error);

// An item's data sheet: its first row (by key), if any.
struct ItemDataSheet {
    qint64 dataSheetItemID = 0;
    QVariant dataSheetID;     // the template it was copied from (may be Null)
    QString text;
};
db::ReadResult<ItemDataSheet> readItemDataSheet(db::Connection& conn, qint64 itemID);
// Writes the item's one data sheet: overwrites its first row, or adds one
// when the item has none. False with *error when nothing was written.
bool saveItemDataSheet(db::Connection& conn, qint64 itemID, const QVariant& dataSheetID, const QString& text,
                       db::DbError* error);

// Links the accessory to the item (the same pair may be linked twice);
// returns the link's key.
std::optional<qint64> addAccessoryLink(db::Connection& conn, qint64 itemID, qint64 accessoryItemID,
                                       db::DbError* error);
// Deletes exactly that link of the item (never the accessory item), and the
// item's links whose accessory item no longer exists, which no list shows.
// A link already gone deletes nothing else.
bool removeAccessoryLink(db::Connection& conn, qint64 itemID, qint64 accessoryID, db::DbError* error);

} // namespace arq

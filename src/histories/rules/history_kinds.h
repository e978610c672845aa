#pragma once
// The kinds of history window: what each shows (table, key column, SQL),
// its texts, and what its buttons hand on. One frame class is driven by
// these descriptions; a window class serves one or more kinds.
#include "histories/rules/history_sql.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace arq {

struct HistoryGridSpec {
    QString caption;         // the text above the grid
    QString sql;             // its rows: a catalogue, or the item's rows before the item filter
    QString itemFilter;      // column the item key narrows ("itemID"), empty for a catalogue
};

struct HistoryKind {
    QString name;            // "FieldTrip", "Maintenance", "LoadData", "Ammo", ...
    QString windowCaption;
    QString titlePrefix;     // followed by the item's caption
    HistoryGridSpec catalogue;   // the upper grid
    HistoryGridSpec itemRows;    // the item's rows (links or usage)
    std::optional<HistoryGridSpec> trips;   // the item's field trips (usage windows)

    // Links of a catalogue row to the item (field trips and maintenance).
    QString linkTable;           // "fieldItem", "operationHistory"
    QString linkKey;             // "fieldTripItemID", "opHistoryID"
    QString linkCatalogueColumn; // "fieldTripID", "operationID"
    int columnAfterAdd = 0;      // item-grid column made current after an add
    QString addLabel, removeLabel, addButton, removeButton;
    bool doubleCatalogueRows = false;   // catalogue rows twice the standard height

    // Usage rows (ammunition and loads).
    QString catalogueKey;        // "loadID", "ammoID"
    QString usageTable;          // "loadHistory", "ammoHistory"
    QString usageKey;            // "loadHistoryID", "ammoHistoryID"
    QString usageThisSql, usageThisCaption;                      // View/Print This
    QString usageAllSql, usageAllCaption, usageAllGridCaption;   // View/Print All

    // The modal all-items window on the catalogue.
    QString allItemsKind;        // "AllFieldTrips", ...
    QString allItemsTitle;
    QString allItemsGridCaption;
};

// The kind of that name, with the SQL texts given; nullopt for an unknown name.
std::optional<HistoryKind> historyKind(const QString& name, const HistorySqlTexts& sql);

} // namespace arq

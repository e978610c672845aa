/*
 * Turns the name of a history window into a filled description of it: its texts, grid queries, key
 * columns and table names. historyKind is the entry point; it matches the name and passes the SQL
 * texts to one of four builders, which copy out what their kind needs. Each builder starts from a
 * default HistoryKind and sets just the fields its kind uses, so a field left empty says something
 * too: addLink refuses a kind without a linkTable, and itemRowsQuery leaves a grid without an
 * itemFilter unnarrowed. Nothing here runs SQL or keeps state between calls.
 */
#include "histories/rules/history_kinds.h"

namespace arq {

namespace {

// A trip is tied to a firearm by a row of fieldItem, so this kind fills the link fields from which
// addLink and removeLink build their SQL, and leaves the usage fields and trips unset.
HistoryKind fieldTrips(const HistorySqlTexts& sql)
{
    HistoryKind k;
    k.name = QStringLiteral("FieldTrip");
    k.windowCaption = QStringLiteral("Arquebel - Field Trips for Selected Firearm");
    k.titlePrefix = QStringLiteral("Field Trips for: ");
    // The empty third member is the item filter. For such a grid itemRowsQuery returns the SQL
    // unchanged and binds nothing.
    k.catalogue = {QStringLiteral("All Available Field Trips are shown here - click 'View/Edit/Print All' "
                                  "button to change."),
                   sql.fieldTripSql, {}};
    // For item 7, itemRowsQuery makes this fieldItemSql followed by " Where itemID = ?" with 7
    // bound. The SQL text therefore must not end in a Where or Order by of its own.
    k.itemRows = {QStringLiteral("Field Trips in which this Firearm was taken are shown here"),
                  sql.fieldItemSql, QStringLiteral("itemID")};
    k.linkTable = QStringLiteral("fieldItem");
    // removeLink deletes by this column. fieldItemSql selects it, so two links to the same trip
    // can still be told apart in the lower grid.
    k.linkKey = QStringLiteral("fieldTripItemID");
    k.linkCatalogueColumn = QStringLiteral("fieldTripID");
    // Counted from zero, column 6 of fieldItemSql is Notes, after fieldTripID, FieldTripDate,
    // Location, fieldTripItemID, fieldTripID and itemID. A column added or moved before it in that
    // text means changing this number too.
    k.columnAfterAdd = 6;
    k.addLabel = QStringLiteral("Click this button to add field trip selected above to this item.");
    k.removeLabel = QStringLiteral("Click this button to remove field trip selected below from this item.");
    k.addButton = QStringLiteral("Add Field Trip");
    k.removeButton = QStringLiteral("Remove Field Trip");
    // newRowDefaults recognises this same string, so a rename has to be made in both places.
    k.allItemsKind = QStringLiteral("AllFieldTrips");
    k.allItemsTitle = QStringLiteral("View/Edit/Print all Field Trips");
    k.allItemsGridCaption =
        QStringLiteral("All Available Field Trips are shown here - and can be added, deleted and edited here.");
    return k;
}

// Built like the field trips, with operationHistory as the link table. addLink writes just the
// operation and the item; the other columns of the new row are left to the database.
HistoryKind maintenance(const HistorySqlTexts& sql)
{
    HistoryKind k;
    k.name = QStringLiteral("Maintenance");
    k.windowCaption = QStringLiteral("Arquebel - Maintenance Operations for Selected Firearm");
    k.titlePrefix = QStringLiteral("Maintenance Operations for: ");
    k.catalogue = {QStringLiteral("All Available Maintenance Operations are shown here - click "
                                  "'View/Edit/Print All' button to change."),
                   sql.operationSql, {}};
    k.itemRows = {QStringLiteral("Maintenance Operations Done on this Firearm are shown here"),
                  sql.operationHistorySql, QStringLiteral("itemID")};
    k.linkTable = QStringLiteral("operationHistory");
    k.linkKey = QStringLiteral("opHistoryID");
    k.linkCatalogueColumn = QStringLiteral("operationID");
    // Counted from zero, column 5 of operationHistorySql is OperationDate, the first column after
    // the keys.
    k.columnAfterAdd = 5;
    k.addLabel = QStringLiteral("Click this button to add operation selected above to this item.");
    k.removeLabel = QStringLiteral("Click this button to remove operation selected below from this item.");
    k.addButton = QStringLiteral("Add Operation");
    k.removeButton = QStringLiteral("Remove Operation");
    k.doubleCatalogueRows = true;
    k.allItemsKind = QStringLiteral("AllMaintenance");
    k.allItemsTitle = QStringLiteral("View/Edit/Print all Maintenance Operations");
    k.allItemsGridCaption = QStringLiteral(
        "All Available Maintenance Operations are shown here - and can be added, deleted and edited here.");
    return k;
}

// Loads and ammunition share one shape, so the flag picks the texts, tables and SQL in pairs.
// Every pair has to switch the same way: a load key beside an ammunition table would give a query
// on a column that is not there.
HistoryKind usage(bool loads, const HistorySqlTexts& sql)
{
    HistoryKind k;
    k.name = loads ? QStringLiteral("LoadData") : QStringLiteral("Ammo");
    k.windowCaption = loads ? QStringLiteral("Arquebel - Loads for Selected Firearm")
                            : QStringLiteral("Arquebel - Ammo for Selected Firearm");
    k.titlePrefix = loads ? QStringLiteral("Loads for: ") : QStringLiteral("Ammo for: ");
    k.catalogue = {loads ? QStringLiteral("All Available Loads are shown here - click 'View/Edit/Print All' "
                                          "button to change.")
                         : QStringLiteral("All Available Ammo are shown here - click 'View/Edit/Print All' "
                                          "button to change."),
                   loads ? sql.loadSql : sql.ammunitionSql, {}};
    // Only the usage kinds set this third grid. The trip chosen in it can become the fieldTripID
    // of a UsageFilter, which narrows the usage rows further.
    k.trips = HistoryGridSpec{QStringLiteral("Field Trips in which this Firearm was taken are shown here - "
                                             "please use Field Trips button to add, delete or change these."),
                              sql.itemFieldTripsSql, QStringLiteral("itemID")};
    // usageQuery appends its own itemID condition to this SQL and does not look at the itemID
    // filter given here, so the two have to name the same column.
    k.itemRows = {loads ? QStringLiteral("Load (selected above) used in Field Trip (selected above) by this "
                                         "Firearm are shown here - and can be added, deleted and edited here.")
                        : QStringLiteral("Ammo (selected above) used in Field Trip (also selected above) by "
                                         "this Firearm are shown here - and can be added, deleted and edited "
                                         "here."),
                  loads ? sql.loadHistorySql : sql.ammoHistorySql, QStringLiteral("itemID")};
    // usageQuery puts this name into the SQL as a condition, so it must be a column of the history
    // table as well as of the catalogue. Both loadHistory and ammoHistory carry it.
    k.catalogueKey = loads ? QStringLiteral("loadID") : QStringLiteral("ammoID");
    k.usageTable = loads ? QStringLiteral("loadHistory") : QStringLiteral("ammoHistory");
    k.usageKey = loads ? QStringLiteral("loadHistoryID") : QStringLiteral("ammoHistoryID");
    k.usageThisSql = loads ? sql.loadUsageSql : sql.ammoUsageSql;
    k.usageThisCaption = loads ? QStringLiteral("Arquebel - Load Usage for Selected Firearm")
                               : QStringLiteral("Arquebel - Ammo Usage for Selected Firearm");
    k.usageAllSql = loads ? sql.allLoadUsageSql : sql.allAmmoUsageSql;
    k.usageAllCaption = loads ? QStringLiteral("Arquebel - All Loads Usage") : QStringLiteral("Arquebel - All Ammo Usage");
    k.usageAllGridCaption = loads ? QStringLiteral("View/Print Load Results for All Firearms")
                                  : QStringLiteral("View/Print Ammo Results for All Firearms");
    k.allItemsKind = loads ? QStringLiteral("AllLoads") : QStringLiteral("AllAmmo");
    k.allItemsTitle = loads ? QStringLiteral("View/Edit/Print all Load Data")
                            : QStringLiteral("View/Edit/Print all Ammunition Data");
    k.allItemsGridCaption =
        loads ? QStringLiteral("All Available Loads are shown here - and can be added, deleted and edited here.")
              : QStringLiteral("All Available Ammo are shown here - and can be added, deleted and edited here.");
    return k;
}

// The last branch takes any name that is not matched above it, so the caller must pass one of the
// five list names; historyKind sees to that.
HistoryKind itemList(const QString& name, const HistorySqlTexts& sql)
{
    HistoryKind k;
    k.name = name;
    if (name == QLatin1String("Gunsmithing")) {
        k.windowCaption = QStringLiteral("Arquebel - Gunsmithing");
        k.titlePrefix = QStringLiteral("Gunsmithing for: ");
        // Here the upper grid itself holds the firearm's rows, so it carries the item filter and
        // itemRows stays empty.
        k.catalogue = {QStringLiteral("All Completed Gunsmithing for this Firearm are shown here"),
                       sql.gunsmithHistorySql, QStringLiteral("itemID")};
    } else if (name == QLatin1String("AllGunsmithing")) {
        k.windowCaption = QStringLiteral("Arquebel - Gunsmithing");
        k.titlePrefix = QStringLiteral("All Gunsmithing ");
        // Rows of every firearm are wanted, so there is no item filter; the SQL joins Firearm to
        // tell them apart.
        k.catalogue = {QStringLiteral("All Completed Gunsmithing"), sql.allGunsmithHistorySql, {}};
    } else if (name == QLatin1String("WishList")) {
        k.windowCaption = QStringLiteral("Arquebel - Wish List");
        k.titlePrefix = QStringLiteral("Wish List");
        k.catalogue = {QStringLiteral("Arquebel - Wish List"), sql.wishListSql, {}};
    } else if (name == QLatin1String("DataSheet")) {
        k.windowCaption = QStringLiteral("Arquebel - Data Sheets for Selected Firearm");
        k.titlePrefix = QStringLiteral("Data Sheets for: ");
        k.catalogue = {QStringLiteral("All Available Data Sheet Templates are shown here"), sql.dataSheetSql, {}};
        // The lower part has no caption. The filter narrows dataSheetItem to the sheets of the one
        // firearm.
        k.itemRows = {{}, QStringLiteral("SELECT * FROM dataSheetItem"), QStringLiteral("itemID")};
        k.allItemsTitle = QStringLiteral("View/Edit/Print All Data Sheet Templates");
        k.allItemsGridCaption = QStringLiteral("All Data Sheet Templates");
    } else {   // Accessories
        k.windowCaption = QStringLiteral("Arquebel - Accessories for Selected Firearm");
        k.titlePrefix = QStringLiteral("Accessories for: ");
        // accessoryItemsSql already ends in Where and Order by, so this filter has to stay empty:
        // a second Where after them would be a syntax error.
        k.catalogue = {QStringLiteral("All Available Accessories are shown here.  Accessories are created by "
                                      "checking the Accessory box in the Description Tab."),
                       sql.accessoryItemsSql, {}};
        // The filter is the owning side of the link, seqKey1. The table name must be spelled
        // exactly as in accessoriesSql.
        k.itemRows = {{}, sql.accessoriesSql, QStringLiteral("Accesories.seqKey1")};
    }
    return k;
}

} // namespace

// Names are compared exactly, including case, so "ammo" gives nullopt while "Ammo" gives the
// ammunition kind.
std::optional<HistoryKind> historyKind(const QString& name, const HistorySqlTexts& sql)
{
    if (name == QLatin1String("FieldTrip"))
        return fieldTrips(sql);
    if (name == QLatin1String("Maintenance"))
        return maintenance(sql);
    if (name == QLatin1String("LoadData"))
        return usage(true, sql);
    if (name == QLatin1String("Ammo"))
        return usage(false, sql);
    // This list guards itemList, whose final branch would otherwise describe any unknown name as
    // an accessories window. A new list kind needs its name here and a branch there.
    for (const char* list : {"Gunsmithing", "AllGunsmithing", "WishList", "DataSheet", "Accessories"}) {
        if (name == QLatin1String(list))
            return itemList(name, sql);
    }
    return std::nullopt;
}

} // namespace arq

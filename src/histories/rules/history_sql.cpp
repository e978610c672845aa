// The SQL texts of the item-history windows (SQLite dialect:
// no DISTINCTROW, as the joined rows are distinct anyway, and the column
// Group is quoted).
#include "histories/rules/history_sql.h"

namespace arq {

namespace {

// Ends in a comma and a space, so whatever is appended has to go on with another column, not with
// FROM.
const char* const kAmmunitionColumns =
    "SELECT ammunition.ammoID, ammunition.Name, ammunition.CaliberOrGauge, ammunition.Description, "
    "ammunition.Country, ammunition.Manufacturer, ammunition.ManufactureDate, ammunition.Lot, ammunition.Batch, "
    "ammunition.Brass, ammunition.HeadStamp, ammunition.BulletType, ammunition.BulletGrain, "
    "ammunition.PowderCharge, ammunition.Speed, ammunition.Corrosive, ammunition.Notes, ";

// Ends without a comma, so the appended text must begin with FROM or with a comma. The list names
// columns of load, loadHistory, fieldTrip and fieldItem, and a query that uses it has to join all
// four. The notes of the usage row are renamed LoadFieldNotes because load has a Notes column in
// the same result.
const char* const kLoadColumns =
    "SELECT load.loadID, load.Name, load.Reloader, load.LoadDate, load.Description, load.Lot, load.Batch, "
    "load.Brass, load.Primer, load.Bullet, load.BulletWeight, load.Powder, load.PowderWeight, load.Notes, "
    " loadHistory.loadHistoryID, loadHistory.loadID, loadHistory.itemID, loadHistory.fieldTripID, "
    "loadHistory.Shooter, loadHistory.Range, loadHistory.Elevation, loadHistory.Windage, "
    "loadHistory.RoundsFired, loadHistory.RoundsFailed, loadHistory.CenterOfImpact, loadHistory.\"Group\", "
    "loadHistory.ChronoReading, loadHistory.Magazine, loadHistory.Clip, loadHistory.Notes As LoadFieldNotes, "
    " fieldTrip.fieldTripID, fieldTrip.FieldTripDate, fieldTrip.Location, "
    " fieldItem.fieldTripItemID, fieldItem.fieldTripID, fieldItem.itemID";

// Starts with a space and has no comma at either end; the texts around it supply the commas.
const char* const kFirearmColumns =
    " Firearm.Manufacturer, Firearm.Model, Firearm.SerialNo, Firearm.Type, Firearm.CalOrGauge";

} // namespace

// Builds a fresh set of texts on every call, so a caller may change its copy without affecting
// others. Several texts are completed elsewhere by an appended Where, and column positions in some
// of them are relied on by historyKind and newRowDefaults, so neither their endings nor their
// column order can be changed freely.
HistorySqlTexts standardHistorySql()
{
    HistorySqlTexts t;
    const QString ammunition = QLatin1String(kAmmunitionColumns);
    const QString load = QLatin1String(kLoadColumns);
    const QString firearm = QLatin1String(kFirearmColumns);

    // Starts from fieldItem, so a trip appears once for each link to it, and a trip without links
    // does not appear. Notes here are the notes of the trip itself, unlike those in fieldItemSql.
    t.itemFieldTripsSql =
        QStringLiteral("SELECT fieldTrip.fieldTripID, fieldTrip.FieldTripDate, fieldTrip.Location, "
                       "fieldTrip.Notes, fieldItem.itemID FROM fieldItem INNER JOIN fieldTrip ON "
                       "fieldItem.fieldTripID = fieldTrip.fieldTripID");
    // The date stands at position 1, counted from zero, which is the number newRowDefaults gives
    // for "AllFieldTrips".
    t.fieldTripSql =
        QStringLiteral("SELECT fieldTripID, fieldTripDate, Location, Purpose, Results, Notes  FROM fieldTrip");
    // Notes, Cleaned and general1 come from the link row, so they belong to this firearm on this
    // trip and not to the trip as a whole. The link key fieldTripItemID has to stay in the list
    // for removeLink.
    t.fieldItemSql =
        QStringLiteral("SELECT fieldTrip.fieldTripID, fieldTrip.FieldTripDate, fieldTrip.Location, "
                       " fieldItem.fieldTripItemID, fieldItem.fieldTripID, fieldItem.itemID, fieldItem.Notes as "
                       "Notes, fieldItem.Cleaned, fieldItem.general1 "
                       " FROM fieldItem INNER JOIN fieldTrip ON fieldItem.fieldTripID = fieldTrip.fieldTripID");
    t.dataSheetSql =
        QStringLiteral("SELECT dataSheetID, Name, Description, DataSheetTemplate  FROM dataSheet");
    // Accessories are ordinary Firearm rows marked with Accessory = 1. As the text ends in Order
    // by, no condition can be appended to it.
    t.accessoryItemsSql =
        QStringLiteral("SELECT Firearm.seqKey, Firearm.Manufacturer, Firearm.Model, Firearm.SerialNo, "
                       "Firearm.Type, Firearm.ConditionCode, Firearm.CondComments, Firearm.Comments, "
                       "Firearm.curValue, Firearm.dateCurValue, Firearm.AppraisedBy, Firearm.InsuredValue, "
                       "Firearm.CustomTag, Firearm.MetalFinish, Firearm.DateManufactured, Firearm.StorageLocation "
                       " From Firearm  Where Accessory = 1  Order by Manufacturer");
    // Firearm is joined twice: under its own name as the owner (seqKey1) and under the alias
    // Accessory as the attached item (seqKey2). With a link from 5 to 9, the filter on seqKey1 = 5
    // gives a row that describes firearm 9. The inner joins drop a link when either firearm is
    // gone, which is why removeAccessoryLink clears up such links.
    t.accessoriesSql =
        QStringLiteral("SELECT Accessory.seqKey, Accessory.Manufacturer, Accessory.Model, Accessory.SerialNo, "
                       "Accessory.Type, Accessory.ConditionCode, Accessory.CondComments, Accessory.Comments, "
                       "Accessory.curValue, Accessory.dateCurValue, Accessory.AppraisedBy, "
                       "Accessory.InsuredValue, Accessory.CustomTag, Accessory.MetalFinish, "
                       "Accessory.DateManufactured, Accessory.StorageLocation, "
                       " Accesories.accessoryID, Accesories.seqKey1, Accesories.seqKey2 "
                       " FROM (Accesories INNER JOIN Firearm ON Accesories.seqKey1 = Firearm.seqKey) "
                       " INNER JOIN Firearm AS Accessory ON Accesories.seqKey2 = Accessory.seqKey");
    // The same load columns in the same order as kLoadColumns, but without table prefixes, since
    // just one table is read.
    t.loadSql = QStringLiteral("SELECT loadID, Name, Reloader, LoadDate, Description, Lot, Batch, Brass, "
                                   "Primer, Bullet,  BulletWeight, Powder, PowderWeight, Notes  FROM load");
    // Left without a Where because usageQuery adds the item, and then the load and trip if they
    // are chosen. With a single table in FROM, the bare names in those conditions cannot be
    // ambiguous.
    t.loadHistorySql =
        QStringLiteral("SELECT loadHistoryID, loadID, itemID, fieldTripID, Shooter, Range, Elevation, "
                       " Windage, RoundsFired, RoundsFailed, CenterOfImpact, \"Group\", ChronoReading, Magazine, "
                       "Clip, Notes As LoadFieldNotes FROM loadHistory");
    // Name follows the key at position 1, the number newRowDefaults gives for a new "AllAmmo" row.
    t.ammunitionSql =
        QStringLiteral("SELECT ammoID, Name, CaliberOrGauge, Description, Country, Manufacturer, "
                       " ManufactureDate, Lot, Batch, Brass, HeadStamp, BulletType, BulletGrain, "
                       " PowderCharge, Speed, Corrosive, Notes  FROM ammunition");
    // The first literal can start straight with a column because kAmmunitionColumns ends in a
    // comma, and it ends in a comma itself to lead into the firearm columns. The statement closes
    // with a semicolon, so an extra condition has to go in before it.
    t.allAmmoUsageSql =
        ammunition
        + QStringLiteral(" ammoHistory.ammoHistoryID, ammoHistory.ammoID, ammoHistory.itemID, "
                         "ammoHistory.fieldTripID, ammoHistory.Shooter, ammoHistory.Range, ammoHistory.Elevation, "
                         "ammoHistory.Windage, ammoHistory.RoundsFired, ammoHistory.RoundsFailed, "
                         "ammoHistory.CenterOfImpact, ammoHistory.\"Group\", ammoHistory.ChronoReading, "
                         "ammoHistory.Magazine, ammoHistory.Clip, ammoHistory.Notes As AmmoFieldNotes, "
                         " fieldTrip.fieldTripID, fieldTrip.FieldTripDate, fieldTrip.Location, "
                         " fieldItem.itemID, ")
        + firearm
        + QStringLiteral(", fieldItem.Cleaned  FROM (((fieldTrip INNER JOIN ammoHistory ON fieldTrip.fieldTripID "
                         "= ammoHistory.fieldTripID) INNER JOIN ammunition ON ammoHistory.ammoID = "
                         "ammunition.ammoID) INNER JOIN fieldItem ON fieldTrip.fieldTripID = "
                         "fieldItem.fieldTripID) INNER JOIN Firearm ON fieldItem.itemID = Firearm.seqKey;");
    // kLoadColumns ends without a comma, so this literal opens with one. It adds Firearm.seqKey to
    // the shared firearm columns, which hold no key.
    t.allLoadUsageSql =
        load + QStringLiteral(",  Firearm.seqKey,") + firearm
        + QStringLiteral(", fieldItem.Cleaned  FROM ((fieldTrip INNER JOIN fieldItem ON fieldTrip.fieldTripID = "
                         "fieldItem.fieldTripID) INNER JOIN Firearm ON fieldItem.itemID = Firearm.seqKey) INNER "
                         "JOIN (load INNER JOIN loadHistory ON load.loadID = loadHistory.loadID) ON "
                         "fieldTrip.fieldTripID = loadHistory.fieldTripID");
    // Both ammoHistory and fieldItem have an itemID and a fieldTripID, so a condition on either
    // needs its table name; SQLite rejects the bare name as ambiguous.
    t.ammoUsageSql =
        ammunition
        + QStringLiteral(" ammoHistory.ammoHistoryID, ammoHistory.ammoID, ammoHistory.itemID, "
                         "ammoHistory.fieldTripID, ammoHistory.Notes, ammoHistory.Magazine, ammoHistory.Clip, "
                         "ammoHistory.Shooter, ammoHistory.Range, ammoHistory.Elevation, ammoHistory.Windage, "
                         "ammoHistory.RoundsFired, ammoHistory.RoundsFailed, ammoHistory.CenterOfImpact, "
                         "ammoHistory.\"Group\", ammoHistory.ChronoReading, ammoHistory.Magazine, "
                         "ammoHistory.Clip, ammoHistory.Notes As AmmoFieldNotes, "
                         " fieldTrip.fieldTripID, fieldTrip.FieldTripDate, fieldTrip.Location, "
                         " fieldItem.fieldTripItemID, fieldItem.fieldTripID, fieldItem.itemID "
                         " FROM ((ammunition INNER JOIN ammoHistory ON ammunition.ammoID = ammoHistory.ammoID) "
                         "INNER JOIN fieldTrip ON ammoHistory.fieldTripID = fieldTrip.fieldTripID) INNER JOIN "
                         "fieldItem ON fieldTrip.fieldTripID = fieldItem.fieldTripID");
    // The shared column list is complete here, so the literal goes straight on with FROM. As in
    // the ammunition text, itemID and fieldTripID need a table name in any condition.
    t.loadUsageSql =
        load
        + QStringLiteral("  FROM (fieldTrip INNER JOIN fieldItem ON fieldTrip.fieldTripID = "
                         "fieldItem.fieldTripID) INNER JOIN (load INNER JOIN loadHistory ON load.loadID = "
                         "loadHistory.loadID) ON fieldTrip.fieldTripID = loadHistory.fieldTripID");
    // Matches loadHistorySql column for column apart from the two ammunition keys, the table and
    // the alias of Notes. Keep the two in step, since one builder serves both kinds.
    t.ammoHistorySql =
        QStringLiteral("SELECT ammoHistoryID, ammoID, itemID, fieldTripID, Shooter, Range, Elevation, "
                       " Windage, RoundsFired, RoundsFailed, CenterOfImpact, \"Group\", ChronoReading, Magazine, "
                       "Clip, Notes As AmmoFieldNotes FROM ammoHistory");
    // Reads WishList alone, with no link to Firearm. Manufacturer at position 1 is the column
    // newRowDefaults starts with an empty text.
    t.wishListSql =
        QStringLiteral("SELECT seqKey, Manufacturer, Model, Type, CalOrGauge, ConditionCode, "
                       "DesiredAquisitionDate,  ExpectedPurchasePrice, CandR, Notes FROM WishList");
    t.operationSql = QStringLiteral("SELECT operationID, Name, OperationDescription, IntervalInDays, "
                                        "IntervalInRoundsFired, Notes   FROM operation");
    // Each row is one maintenance done, with the operation's name joined in. Notes are those of
    // the history row. OperationDate must stay at position 5, counted from zero, to agree with
    // columnAfterAdd of the Maintenance kind.
    t.operationHistorySql =
        QStringLiteral("SELECT operation.operationID, operation.Name, "
                       " operationHistory.opHistoryID, operationHistory.operationID, operationHistory.itemID, "
                       "operationHistory.OperationDate, operationHistory.OperationDueDate, "
                       "operationHistory.RoundsFiredSinceMaint, operationHistory.Notes as Notes"
                       " FROM operationHistory INNER JOIN operation ON operationHistory.operationID = "
                       "operation.operationID");
    // Gunsmith stands at position 2, after the row key and itemID, as newRowDefaults expects. The
    // text has no Where, so the item filter of the Gunsmithing kind can follow it.
    t.gunsmithHistorySql = QStringLiteral("SELECT gsHistoryID, itemID, Gunsmith, OperationDescription, "
                                              "Notes, ShipDate, ReturnDate  FROM gunsmithHistory");
    // The inner join leaves out work whose firearm no longer exists. The first literal ends in a
    // comma because the firearm columns follow it directly.
    t.allGunsmithHistorySql =
        QStringLiteral("SELECT gunsmithHistory.gsHistoryID, gunsmithHistory.itemID, gunsmithHistory.Gunsmith, "
                       "gunsmithHistory.OperationDescription, gunsmithHistory.Notes, gunsmithHistory.ShipDate, "
                       "gunsmithHistory.ReturnDate, ")
        + firearm
        + QStringLiteral(" FROM gunsmithHistory INNER JOIN Firearm ON gunsmithHistory.itemID = Firearm.seqKey");
    return t;
}

} // namespace arq

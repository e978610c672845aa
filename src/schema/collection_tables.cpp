// The collection and security database tables.
#include "schema/schema.h"
#include "schema/custom_field_tables.h"

#include <QMutex>
#include <QRegularExpression>

namespace arq {
using db::ColumnDef;
using db::FieldType;
using db::IndexDef;
using db::SchemaRegistry;
using db::TableDef;

namespace {

// A size of 0 means no length limit, as ItemPicture uses it. Unless the caller says otherwise, the
// column accepts an empty string as well as Null.
ColumnDef text(const QString& name, int size, bool allowZeroLength = true)
{
    return schema::makeColumn(name, FieldType::Text, size, false, allowZeroLength);
}
ColumnDef memo(const QString& name, bool allowZeroLength = true)
{
    return schema::makeColumn(name, FieldType::Memo, 0, false, allowZeroLength);
}
ColumnDef typed(const QString& name, FieldType t) { return schema::makeColumn(name, t); }
ColumnDef yesNo(const QString& name)
{
    // A Yes/No column holds no Null; a row that does not name it holds No.
    ColumnDef c = typed(name, FieldType::YesNo);
    c.required = true;
    c.defaultValue = 0;
    return c;
}
// Sets just the column type. The table must also name the column in its key list, as each use in
// this file does.
ColumnDef autoKey(const QString& name) { return typed(name, FieldType::AutoNumber); }

// With no key given, the table is declared without a primary key, as the code lists and the
// receipts are.
TableDef table(const QString& name, const QList<ColumnDef>& columns, const QStringList& key = {})
{
    TableDef t;
    t.name = name;
    t.columns = columns;
    t.primaryKey = key;
    return t;
}

// ---- the eighteen tables present from the start, with the columns the
// ---- upgrade steps add appended in their order.

QList<TableDef> originalTables()
{
    // The order of this list is the order in which registerSchemas adds the tables, and the order
    // of originalTableNames.
    QList<TableDef> t;
    t << table(QStringLiteral("System"),
               {text(QStringLiteral("Version"), 50), text(QStringLiteral("defaultTab"), 255),
                typed(QStringLiteral("numInstalls"), FieldType::Long), text(QStringLiteral("UserName"), 255)});

    // The plus sign puts the later columns behind the first ones. A new column for this table
    // belongs at the end of the firearm list, not among the columns here, or the order described
    // above is lost.
    t << table(QStringLiteral("Firearm"),
               QList<ColumnDef>{autoKey(QStringLiteral("seqKey")), text(QStringLiteral("Manufacturer"), 50),
                                text(QStringLiteral("Importer"), 50), text(QStringLiteral("Model"), 50),
                                text(QStringLiteral("SerialNo"), 50), text(QStringLiteral("Type"), 50),
                                text(QStringLiteral("CalOrGauge"), 50), text(QStringLiteral("ConditionCode"), 50),
                                memo(QStringLiteral("CondComments")), memo(QStringLiteral("Comments")),
                                typed(QStringLiteral("CandR"), FieldType::Integer),
                                typed(QStringLiteral("curValue"), FieldType::Currency),
                                text(QStringLiteral("AppraisedBy"), 50),
                                typed(QStringLiteral("dateCurValue"), FieldType::Date)}
                   + schema::firearmColumns6(),
               {QStringLiteral("seqKey")});

    // A person's key is never issued twice: a deleted person's key does not
    // come back with the records and custom values that still name it.
    t << table(QStringLiteral("Person"),
               QList<ColumnDef>{autoKey(QStringLiteral("seqKey")),
                                text(QStringLiteral("firstName"), 50), text(QStringLiteral("mi"), 50),
                                text(QStringLiteral("lastName"), 50), text(QStringLiteral("busName"), 255),
                                text(QStringLiteral("Street1"), 255), text(QStringLiteral("Street2"), 255),
                                text(QStringLiteral("City"), 50), text(QStringLiteral("State"), 50),
                                text(QStringLiteral("Zip"), 50), text(QStringLiteral("Country"), 50),
                                text(QStringLiteral("LicenseNo"), 50), text(QStringLiteral("nonLicenseID"), 50),
                                typed(QStringLiteral("nonLicenseDOB"), FieldType::Date),
                                text(QStringLiteral("AlienResidenceDoc"), 50), yesNo(QStringLiteral("Known"))}
                   + schema::personColumns52() + schema::personColumns6(),
               {QStringLiteral("seqKey")});

    // Receipt and Disposition have the same shape apart from the price column. Neither declares a
    // primary key, and their two key columns are plain Long values that may be Null, so the
    // definition alone ties no row to an existing item or person.
    t << table(QStringLiteral("Receipt"),
               {typed(QStringLiteral("ItemSeqKey"), FieldType::Long),
                typed(QStringLiteral("PersonSeqKey"), FieldType::Long),
                typed(QStringLiteral("Date"), FieldType::Date),
                typed(QStringLiteral("purchPrice"), FieldType::Currency)});
    t << table(QStringLiteral("Disposition"),
               {typed(QStringLiteral("ItemSeqKey"), FieldType::Long),
                typed(QStringLiteral("PersonSeqKey"), FieldType::Long),
                typed(QStringLiteral("Date"), FieldType::Date),
                typed(QStringLiteral("salePrice"), FieldType::Currency)});

    ColumnDef path = text(QStringLiteral("ItemPicture"), 0);   // a full path: no length limit
    // seqKey numbers the picture itself, while ItemSeqKey names the item it belongs to; one item
    // can therefore have several pictures.
    t << table(QStringLiteral("Picture"),
               QList<ColumnDef>{autoKey(QStringLiteral("seqKey")), typed(QStringLiteral("ItemSeqKey"), FieldType::Long),
                                path, typed(QStringLiteral("DateCaptured"), FieldType::Date)}
                   + schema::pictureColumns6(),
               {QStringLiteral("seqKey")});

    // Builds a code table of two text columns without a primary key. For example, Manufacturer
    // becomes MFGCode with 50 characters and Description with 255.
    auto codeList = [](const QString& name, const QString& code) {
        return table(name, {text(code, 50), text(QStringLiteral("Description"), 255)});
    };
    t << codeList(QStringLiteral("Manufacturer"), QStringLiteral("MFGCode"));
    t << codeList(QStringLiteral("Importer"), QStringLiteral("IMPCode"));
    t << codeList(QStringLiteral("Type"), QStringLiteral("Type"));
    t << codeList(QStringLiteral("CalOrGauge"), QStringLiteral("CalOrGauge"));
    t << codeList(QStringLiteral("Model"), QStringLiteral("Model"));
    // Written out instead of using codeList because this table has an AutoNumber key in front of
    // its code.
    t << table(QStringLiteral("NRAConditions"),
               {autoKey(QStringLiteral("seqKey")), text(QStringLiteral("ConditionCode"), 50),
                text(QStringLiteral("Description"), 255)},
               {QStringLiteral("seqKey")});
    // Builds a list table whose single text column holds the entries themselves, again without a
    // primary key, so the definition does not keep an entry from appearing twice.
    auto oneColumn = [](const QString& name, const QString& column) { return table(name, {text(column, 50)}); };
    t << oneColumn(QStringLiteral("Appraiser"), QStringLiteral("appraiser"));
    t << oneColumn(QStringLiteral("City"), QStringLiteral("City"));
    t << oneColumn(QStringLiteral("State"), QStringLiteral("State"));
    t << oneColumn(QStringLiteral("Zip"), QStringLiteral("Zip"));
    t << oneColumn(QStringLiteral("DispID"), QStringLiteral("DispID"));
    t << oneColumn(QStringLiteral("Alien"), QStringLiteral("ResDOC"));
    return t;
}

// ---- the seventeen version-6 tables: ordinary columns, the four spare
// ---- columns, then the AutoIncrement key.

constexpr int kV6Text = 250;

// Takes the columns by value because it appends to its own copy. The key must not be among the
// columns passed in, since it is added here and would then appear twice. MetalFinish, for
// instance, passes Finish and Notes and ends up with seven columns: Finish, Notes, general1 to
// general4, and seqKey.
TableDef v6(const QString& name, QList<ColumnDef> columns, const QString& key)
{
    for (int i = 1; i <= 4; ++i)
        columns << text(QStringLiteral("general%1").arg(i), kV6Text, true);
    columns << autoKey(key);
    return table(name, columns, {key});
}
// The flag has no default, so each version-6 text column has to state whether it accepts an empty
// string. With false it holds Null or at least one character.
ColumnDef t6(const QString& name, bool zl) { return text(name, kV6Text, zl); }
ColumnDef lng(const QString& name) { return typed(name, FieldType::Long); }
ColumnDef dbl(const QString& name) { return typed(name, FieldType::Double); }
ColumnDef dat(const QString& name) { return typed(name, FieldType::Date); }

// Shared by ammoHistory and loadHistory, which differ just in the first column, ammoID or loadID,
// and in their own key. A change here changes both tables. Each gets these fifteen columns plus
// the four spare ones and the key, twenty in all.
QList<ColumnDef> firedColumns(const QString& firstKey)
{
    return {lng(firstKey), lng(QStringLiteral("itemID")), lng(QStringLiteral("fieldTripID")),
            memo(QStringLiteral("Notes"), true), t6(QStringLiteral("Magazine"), false),
            t6(QStringLiteral("Clip"), false), t6(QStringLiteral("Shooter"), false),
            t6(QStringLiteral("Range"), false), t6(QStringLiteral("Elevation"), false),
            t6(QStringLiteral("Windage"), false), lng(QStringLiteral("RoundsFired")),
            lng(QStringLiteral("RoundsFailed")), t6(QStringLiteral("CenterOfImpact"), false),
            t6(QStringLiteral("Group"), false), dbl(QStringLiteral("ChronoReading"))};
}

// version6Indexes refers to these tables and columns by the same literal names, so a name changed
// here must change there too. That includes the spelling of Accesories.
QList<TableDef> version6Tables()
{
    const QString notes = QStringLiteral("Notes");
    QList<TableDef> t;
    t << v6(QStringLiteral("Accesories"),
            {lng(QStringLiteral("seqKey1")), lng(QStringLiteral("seqKey2")), memo(notes, true)},
            QStringLiteral("accessoryID"));
    // Name may be an empty string, but the other text columns may not: code that saves a blank
    // field here has to store Null for them.
    t << v6(QStringLiteral("ammunition"),
            {t6(QStringLiteral("Name"), true), t6(QStringLiteral("CaliberOrGauge"), false),
             t6(QStringLiteral("Description"), false), t6(QStringLiteral("Country"), false),
             t6(QStringLiteral("Manufacturer"), false), dat(QStringLiteral("ManufactureDate")),
             t6(QStringLiteral("Lot"), false), t6(QStringLiteral("Batch"), false), t6(QStringLiteral("Brass"), false),
             t6(QStringLiteral("HeadStamp"), false), t6(QStringLiteral("BulletType"), false),
             dbl(QStringLiteral("BulletGrain")), dbl(QStringLiteral("PowderCharge")), dbl(QStringLiteral("Speed")),
             yesNo(QStringLiteral("Corrosive")), memo(notes, true)},
            QStringLiteral("ammoID"));
    t << v6(QStringLiteral("ammoHistory"), firedColumns(QStringLiteral("ammoID")), QStringLiteral("ammoHistoryID"));
    t << v6(QStringLiteral("Country"),
            {t6(QStringLiteral("ShortName"), true), t6(QStringLiteral("LongName"), true), memo(notes, true)},
            QStringLiteral("seqKey"));
    t << v6(QStringLiteral("dataSheet"),
            {t6(QStringLiteral("Name"), true), t6(QStringLiteral("Description"), false),
             memo(QStringLiteral("DataSheetTemplate"), true)},
            QStringLiteral("dataSheetID"));
    t << v6(QStringLiteral("dataSheetItem"),
            {lng(QStringLiteral("itemID")), lng(QStringLiteral("dataSheetID")), memo(QStringLiteral("DataSheet"), true)},
            QStringLiteral("dataSheetItemID"));
    // Links an item to a field trip through two plain Long columns. The pair is not declared
    // unique, so the same item can stand twice on one trip.
    t << v6(QStringLiteral("fieldItem"),
            {lng(QStringLiteral("fieldTripID")), lng(QStringLiteral("itemID")), memo(notes, true),
             yesNo(QStringLiteral("Cleaned"))},
            QStringLiteral("fieldTripItemID"));
    // The only version-6 table whose Notes refuses an empty string; Results does so too. A blank
    // text must be stored as Null in both.
    t << v6(QStringLiteral("fieldTrip"),
            {dat(QStringLiteral("FieldTripDate")), t6(QStringLiteral("Location"), false),
             t6(QStringLiteral("Purpose"), false), memo(QStringLiteral("Results"), false), memo(notes, false)},
            QStringLiteral("fieldTripID"));
    t << v6(QStringLiteral("gunsmithHistory"),
            {lng(QStringLiteral("itemID")), t6(QStringLiteral("Gunsmith"), false),
             memo(QStringLiteral("OperationDescription"), true), memo(notes, true), dat(QStringLiteral("ShipDate")),
             dat(QStringLiteral("ReturnDate"))},
            QStringLiteral("gsHistoryID"));
    t << v6(QStringLiteral("load"),
            {t6(QStringLiteral("Name"), true), t6(QStringLiteral("Reloader"), false), dat(QStringLiteral("LoadDate")),
             t6(QStringLiteral("Description"), false), t6(QStringLiteral("Lot"), false),
             t6(QStringLiteral("Batch"), false), t6(QStringLiteral("Brass"), false), t6(QStringLiteral("Primer"), false),
             t6(QStringLiteral("Bullet"), false), dbl(QStringLiteral("BulletWeight")),
             t6(QStringLiteral("Powder"), false), dbl(QStringLiteral("PowderWeight")), memo(notes, true)},
            QStringLiteral("loadID"));
    t << v6(QStringLiteral("loadHistory"), firedColumns(QStringLiteral("loadID")), QStringLiteral("loadHistoryID"));
    // Builds a pick list with one text column, Notes and a seqKey. Its text columns are 250
    // characters long, against 50 in the older one-column lists.
    auto list = [&](const QString& name, const QString& column) {
        return v6(name, {t6(column, true), memo(notes, true)}, QStringLiteral("seqKey"));
    };
    t << list(QStringLiteral("MetalFinish"), QStringLiteral("Finish"));
    t << v6(QStringLiteral("operation"),
            {t6(QStringLiteral("Name"), true), memo(QStringLiteral("OperationDescription"), true),
             lng(QStringLiteral("IntervalInDays")), lng(QStringLiteral("IntervalInRoundsFired")), memo(notes, true)},
            QStringLiteral("operationID"));
    t << v6(QStringLiteral("operationHistory"),
            {lng(QStringLiteral("operationID")), lng(QStringLiteral("itemID")), dat(QStringLiteral("OperationDate")),
             dat(QStringLiteral("OperationDueDate")), lng(QStringLiteral("RoundsFiredSinceMaint")), memo(notes, true)},
            QStringLiteral("opHistoryID"));
    t << list(QStringLiteral("StockOrGripType"), QStringLiteral("Type"));
    t << list(QStringLiteral("StorageLocation"), QStringLiteral("Location"));
    // Many columns carry the names of Firearm columns, but the limits differ: the text columns
    // here take 250 characters and those of Firearm 50. A text copied from a wish to an item may
    // therefore be too long.
    t << v6(QStringLiteral("WishList"),
            {t6(QStringLiteral("Manufacturer"), true), t6(QStringLiteral("Importer"), true),
             t6(QStringLiteral("Model"), true), t6(QStringLiteral("SerialNo"), true), t6(QStringLiteral("Type"), true),
             t6(QStringLiteral("CalOrGauge"), true), t6(QStringLiteral("ConditionCode"), true),
             dat(QStringLiteral("DesiredAquisitionDate")), typed(QStringLiteral("ExpectedPurchasePrice"), FieldType::Currency),
             typed(QStringLiteral("CandR"), FieldType::Integer), memo(notes, true)},
            QStringLiteral("seqKey"));
    return t;
}

// This System table shares just its name with the one in the collection. The two do not clash
// because registerSchemas puts them into separate registries.
QList<TableDef> securityTables()
{
    return {table(QStringLiteral("System"), {yesNo(QStringLiteral("Enabled"))}),
            table(QStringLiteral("Users"),
                  {text(QStringLiteral("userID"), 50), text(QStringLiteral("password"), 255),
                   text(QStringLiteral("accessLevel"), 10)})};
}

} // namespace

namespace schema {

// The column helpers of this file all end here. It leaves the default value untouched, so a column
// that needs one must have it set afterwards, as yesNo does.
ColumnDef makeColumn(const QString& name, FieldType type, int size, bool required, bool allowZeroLength)
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.required = required;
    c.allowZeroLength = allowZeroLength;
    return c;
}

// Unlike the version-6 additions to Person, these two columns accept an empty string, because
// text() allows it when the flag is left out.
QList<ColumnDef> personColumns52()
{
    return {text(QStringLiteral("prefix"), 50), text(QStringLiteral("suffix"), 50)};
}

QList<ColumnDef> firearmColumns6()
{
    // The added text columns keep the database's default for a new column:
    // they hold Null or a text of at least one character.
    return {text(QStringLiteral("CustomTag"), 50, false), text(QStringLiteral("Nationality"), 50, false),
            text(QStringLiteral("MetalFinish"), 50, false), typed(QStringLiteral("Accessory"), FieldType::Long),
            text(QStringLiteral("DateManufactured"), 50, false), text(QStringLiteral("StockOrGripType"), 50, false),
            text(QStringLiteral("StorageLocation"), 50, false), text(QStringLiteral("HeadSpace"), 50, false),
            typed(QStringLiteral("InsuredValue"), FieldType::Currency)};
}

// Follows the rule of firearmColumns6: Null or at least one character.
QList<ColumnDef> pictureColumns6() { return {text(QStringLiteral("PictureNote"), 50, false)}; }

QList<ColumnDef> personColumns6()
{
    return {text(QStringLiteral("Email"), 50, false), text(QStringLiteral("Web"), 50, false),
            text(QStringLiteral("TransactionComments"), 50, false)};
}

// Derived from the definitions, so the names cannot drift from the tables. Each call builds the
// whole list of definitions again.
QStringList originalTableNames()
{
    QStringList names;
    for (const TableDef& t : originalTables())
        names << t.name;
    return names;
}

QStringList version6TableNames()
{
    QStringList names;
    for (const TableDef& t : version6Tables())
        names << t.name;
    return names;
}

QList<IndexDef> version6Indexes()
{
    // Index names live in one namespace per database file, so the names that
    // stand on several tables carry their table's name in front.
    static const QStringList repeated = {QStringLiteral("PrimaryKey"), QStringLiteral("ID"),
                                         QStringLiteral("operationID"), QStringLiteral("fieldTripID")};
    // Each entry describes an index over exactly one column.
    struct Def { const char* table; const char* name; const char* column; bool unique; };
    // An index name does not always tell its column: the index operationID covers ammoID on
    // ammoHistory and loadID on loadHistory. The PrimaryKey entries are unique indexes on the
    // column that is already the table's primary key.
    static const Def defs[] = {
        {"Accesories", "PrimaryKey", "accessoryID", true}, {"Accesories", "accessoryID", "accessoryID", false},
        {"Accesories", "seqKey1", "seqKey1", false}, {"Accesories", "seqKey2", "seqKey2", false},
        {"ammoHistory", "PrimaryKey", "ammoHistoryID", true}, {"ammoHistory", "ID", "ammoHistoryID", false},
        {"ammoHistory", "operationID", "ammoID", false}, {"ammoHistory", "tripID", "fieldTripID", false},
        {"ammunition", "PrimaryKey", "ammoID", true}, {"ammunition", "ID", "ammoID", false},
        {"Country", "PrimaryKey", "seqKey", true}, {"Country", "ID", "seqKey", false},
        {"dataSheet", "PrimaryKey", "dataSheetID", true}, {"dataSheet", "ID", "dataSheetID", false},
        {"dataSheetItem", "PrimaryKey", "dataSheetItemID", true},
        {"dataSheetItem", "dataSheetItemID", "dataSheetItemID", false},
        {"fieldItem", "PrimaryKey", "fieldTripItemID", true}, {"fieldItem", "fieldTripID", "fieldTripID", false},
        {"fieldItem", "ID", "fieldTripItemID", false},
        {"fieldTrip", "PrimaryKey", "fieldTripID", true}, {"fieldTrip", "ID", "fieldTripID", false},
        {"gunsmithHistory", "PrimaryKey", "gsHistoryID", true}, {"gunsmithHistory", "ID", "gsHistoryID", false},
        {"load", "PrimaryKey", "loadID", true}, {"load", "ID", "loadID", false},
        {"loadHistory", "PrimaryKey", "loadHistoryID", true}, {"loadHistory", "fieldTripID", "fieldTripID", false},
        {"loadHistory", "ID", "loadHistoryID", false}, {"loadHistory", "operationID", "loadID", false},
        {"MetalFinish", "PrimaryKey", "seqKey", true}, {"MetalFinish", "ID", "seqKey", false},
        {"operation", "PrimaryKey", "operationID", true}, {"operation", "ID", "operationID", false},
        {"operationHistory", "PrimaryKey", "opHistoryID", true}, {"operationHistory", "ID", "opHistoryID", false},
        {"operationHistory", "operationID", "operationID", false},
        {"StockOrGripType", "PrimaryKey", "seqKey", true}, {"StockOrGripType", "ID", "seqKey", false},
        {"StorageLocation", "PrimaryKey", "seqKey", true}, {"StorageLocation", "ID", "seqKey", false},
        {"WishList", "PrimaryKey", "seqKey", true}, {"WishList", "seqKey", "seqKey", true},
        {"WishList", "ConditionCode", "ConditionCode", false}, {"WishList", "FirearmCalOrGauge", "CalOrGauge", false},
        {"WishList", "FirearmType", "Type", false},
    };
    QList<IndexDef> out;
    for (const Def& d : defs) {
        IndexDef i;
        i.table = QLatin1String(d.table);
        const QString name = QLatin1String(d.name);
        // ID on ammoHistory becomes ammoHistory_ID, while tripID occurs once and stays as it is.
        // When a new entry reuses a name from another table, that name must join the repeated
        // list, or the two indexes collide.
        i.name = repeated.contains(name) ? i.table + QLatin1Char('_') + name : name;
        i.columns = {QLatin1String(d.column)};
        i.unique = d.unique;
        out << i;
    }
    return out;
}

QList<IndexDef> itemKeyIndexes()
{
    QList<IndexDef> out;
    // Gives Picture_ItemSeqKey, Receipt_ItemSeqKey and Disposition_ItemSeqKey. The item key is not
    // the primary key of these tables, so finding an item's rows would otherwise mean reading the
    // whole table.
    for (const char* table : {"Picture", "Receipt", "Disposition"}) {
        IndexDef i;
        i.table = QLatin1String(table);
        i.name = i.table + QStringLiteral("_ItemSeqKey");
        i.columns = {QStringLiteral("ItemSeqKey")};
        out << i;
    }
    // The statistics join the items' custom-field copies by the item key.
    IndexDef stats;
    stats.table = QStringLiteral("customStatsTable");
    stats.name = QStringLiteral("customStatsTable_seqKey");
    stats.columns = {QStringLiteral("seqKey")};
    out << stats;
    return out;
}

QList<IndexDef> itemOrderIndexes()
{
    // Lets the database read the items in order of maker without sorting them first.
    IndexDef maker;
    maker.table = QStringLiteral("Firearm");
    maker.name = QStringLiteral("Firearm_Manufacturer");
    maker.columns = {QStringLiteral("Manufacturer")};
    return {maker};
}

} // namespace schema

// compareVersions treats "6" and "6.0" as equal, because the missing second part counts as 0.
QString currentSchemaVersion() { return QStringLiteral("6.0"); }

// Returns -1, 0 or 1 as a is older than, equal to or newer than b. The first part that differs
// decides: "5.10" is newer than "5.2" because 10 is greater than 2, although plain text order
// would say the opposite.
int compareVersions(const QString& a, const QString& b)
{
    // An empty version is older than any other, even "0", and two empty ones are equal. Without
    // this test an empty string would count as 0 and equal "0".
    if (a.isEmpty() || b.isEmpty())
        return (a.isEmpty() ? 0 : 1) - (b.isEmpty() ? 0 : 1);
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // Splits a part into its leading digits and the rest, so "2b" gives "2" and "b". Either piece
    // may be empty.
    static const QRegularExpression lead(QStringLiteral("^(\\d*)(.*)$"));
    // Runs to the end of the longer version; the shorter one supplies empty parts from there on.
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i] : QString();
        const QString y = i < pb.size() ? pb[i] : QString();
        const auto mx = lead.match(x);
        const auto my = lead.match(y);
        // Leading digits compare as numbers (missing parts count as 0), the rest as text.
        QString dx = mx.captured(1), dy = my.captured(1);
        while (dx.size() > 1 && dx.startsWith(QLatin1Char('0'))) dx.remove(0, 1);
        while (dy.size() > 1 && dy.startsWith(QLatin1Char('0'))) dy.remove(0, 1);
        // The loops above drop leading zeros but leave the last digit, so "007" becomes "7" and
        // "00" becomes "0". A part without digits gets "0" here, which makes a missing part equal
        // to "0" and "00".
        if (dx.isEmpty()) dx = QStringLiteral("0");
        if (dy.isEmpty()) dy = QStringLiteral("0");
        // Without leading zeros, the number with more digits is the greater one. Comparing the
        // digits as text avoids a conversion to int, which a very long part would overflow.
        if (dx.size() != dy.size())
            return dx.size() < dy.size() ? -1 : 1;
        // Both have the same length at this point, so text order and numeric order agree. This
        // holds only after the length test.
        if (const int c = dx.compare(dy); c != 0)
            return c < 0 ? -1 : 1;
        // A suffix ranks after none: "5.2b" is newer than "5.2". The comparison is case-sensitive.
        if (const int c = mx.captured(2).compare(my.captured(2)); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

// Fills the collection and security registries, once per process; later calls return at once.
// Until it has run, neither registry holds the tables defined here.
void registerSchemas()
{
    static QMutex mutex;
    static bool done = false;
    // The lock covers the whole registration and not just the flag, so a second thread waits here
    // and then returns with both registries filled.
    QMutexLocker lock(&mutex);
    if (done)
        return;
    SchemaRegistry& c = SchemaRegistry::collection();
    for (const TableDef& t : originalTables())
        c.addTable(t);
    // The custom-field tables go in between the original and the version-6 tables, and so keep
    // that place in the order of registration.
    registerCustomFieldTables(c);
    for (const TableDef& t : version6Tables())
        c.addTable(t);
    // The indexes follow the tables because they refer to them by name.
    for (const IndexDef& i : schema::version6Indexes() + schema::itemKeyIndexes() + schema::itemOrderIndexes())
        c.addIndex(i);
    for (const db::ViewDef& v : {schema::viewReceipts(), schema::viewDispositions(), schema::qryReceipts(),
                                 schema::qryDispositions(), schema::rptCandR1()})
        c.addView(v);
    // The security tables belong to a database of their own and get none of the indexes or views
    // above.
    SchemaRegistry& s = SchemaRegistry::security();
    for (const TableDef& t : securityTables())
        s.addTable(t);
    done = true;
}

} // namespace arq

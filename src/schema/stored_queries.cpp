// The views and stored queries of the collection database, in SQLite's dialect.
#include "schema/schema.h"

namespace arq::schema {
namespace {

// Gives each person column its bare name as alias, since SQLite promises no particular name for a
// result column without one. "mi" and "City" become "Person.mi AS mi, Person.City AS City".
QString personColumns(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << QStringLiteral("Person.%1 AS %1").arg(c);
    return out.join(QStringLiteral(", "));
}

db::ViewDef partyView(const QString& name, const QString& table, const QString& price, const QStringList& person)
{
    // %1 is the transaction table, %2 its price column and %3 the list of person columns. With
    // Receipt and purchPrice the price part reads "Receipt.purchPrice AS purchPrice". The left
    // join keeps a record whose PersonSeqKey matches no person. ensureView compares this text with
    // the stored one, so an edit here replaces the view in existing databases.
    const QString sql = QStringLiteral("SELECT %1.ItemSeqKey AS ItemSeqKey, %1.PersonSeqKey AS PersonSeqKey, "
                                       "%1.\"Date\" AS \"Date\", %1.%2 AS %2, %3 "
                                       "FROM %1 LEFT JOIN Person ON Person.seqKey = %1.PersonSeqKey")
                            .arg(table, price, personColumns(person));
    return {name, sql};
}

} // namespace

// The bound-book name of a party: its parts joined, an empty part still
// leaving its separators.
QString partyNameExpression(const QString& view, const QString& suffixSeparator)
{
    struct Part { const char* column; QString separatorAfter; };
    // The order here is the order in the printed name, and each separator follows its part whether
    // or not the part is empty. First name "Ann" and last name "Lee" without prefix or initial
    // start the result as " Ann  Lee, ": one space for the prefix, two around the missing initial.
    // Both person views must supply all twelve columns.
    const QList<Part> parts = {{"prefix", QStringLiteral(" ")},       {"firstName", QStringLiteral(" ")},
                               {"mi", QStringLiteral(" ")},           {"lastName", QStringLiteral(", ")},
                               {"suffix", suffixSeparator},           {"busName", QStringLiteral(", ")},
                               {"LicenseNo", QStringLiteral(", ")},   {"Street1", QStringLiteral(", ")},
                               {"Street2", QStringLiteral(", ")},     {"City", QStringLiteral(", ")},
                               {"State", QStringLiteral(", ")},       {"Zip", QString()}};
    QStringList pieces;
    for (const Part& p : parts) {
        // In SQLite, joining Null with || gives Null, so without ifnull a single missing part
        // would wipe out the whole name.
        pieces << QStringLiteral("ifnull(%1.%2, '')").arg(view, QLatin1String(p.column));
        // Zip has no separator and ends the expression. The separator is put between single quotes
        // unchanged, so suffixSeparator must not contain an apostrophe.
        if (!p.separatorAfter.isEmpty())
            pieces << QStringLiteral("'%1'").arg(p.separatorAfter);
    }
    // The parentheses keep the joined parts a single operand when a caller builds the expression
    // into a larger one.
    return QLatin1Char('(') + pieces.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

db::ViewDef viewReceipts()
{
    // The seqKey in this list is the person's key, not the receipt's; the item is reached through
    // ItemSeqKey.
    return partyView(QStringLiteral("viewReceipts"), QStringLiteral("Receipt"), QStringLiteral("purchPrice"),
                     {QStringLiteral("seqKey"), QStringLiteral("lastName"), QStringLiteral("prefix"),
                      QStringLiteral("firstName"), QStringLiteral("mi"), QStringLiteral("suffix"),
                      QStringLiteral("Street1"), QStringLiteral("Street2"), QStringLiteral("City"),
                      QStringLiteral("State"), QStringLiteral("Country"), QStringLiteral("Zip"),
                      QStringLiteral("LicenseNo"), QStringLiteral("busName")});
}

db::ViewDef viewDispositions()
{
    // Beyond the columns of viewReceipts this list has nonLicenseID, nonLicenseDOB,
    // AlienResidenceDoc and Known. rptCandR1 reads the first three from this view, so removing one
    // would break that report when it is queried.
    return partyView(QStringLiteral("viewDispositions"), QStringLiteral("Disposition"), QStringLiteral("salePrice"),
                     {QStringLiteral("seqKey"), QStringLiteral("lastName"), QStringLiteral("prefix"),
                      QStringLiteral("firstName"), QStringLiteral("mi"), QStringLiteral("suffix"),
                      QStringLiteral("Street1"), QStringLiteral("Street2"), QStringLiteral("City"),
                      QStringLiteral("State"), QStringLiteral("Country"), QStringLiteral("Zip"),
                      QStringLiteral("LicenseNo"), QStringLiteral("nonLicenseID"), QStringLiteral("nonLicenseDOB"),
                      QStringLiteral("AlienResidenceDoc"), QStringLiteral("Known"), QStringLiteral("busName")});
}

// One row per acquisition (disposition), with its party's columns; a record
// whose party is not chosen yet keeps its row with Null party columns.
db::ViewDef qryReceipts()
{
    // The stored text keeps the stars instead of column names, so a column added to either table
    // does not make ensureView see a different definition.
    return {QStringLiteral("qryReceipts"),
            QStringLiteral("SELECT Receipt.*, Person.* FROM Receipt "
                           "LEFT JOIN Person ON Person.seqKey = Receipt.PersonSeqKey")};
}

db::ViewDef qryDispositions()
{
    return {QStringLiteral("qryDispositions"),
            QStringLiteral("SELECT Disposition.*, Person.* FROM Disposition "
                           "LEFT JOIN Person ON Person.seqKey = Disposition.PersonSeqKey")};
}

// The columns of the curio-and-relic bound book over every item.
db::ViewDef rptCandR1()
{
    QStringList cols;
    for (const char* c : {"Manufacturer", "Importer", "Model", "Type", "CalOrGauge", "SerialNo", "CandR",
                          "MetalFinish", "Nationality", "StockOrGripType", "StorageLocation", "CustomTag",
                          "Accessory", "DateManufactured", "HeadSpace", "InsuredValue"})
        cols << QStringLiteral("Firearm.%1 AS %1").arg(QLatin1String(c));
    // For an item without a receipt RecDate is Null, but RecName is not: ifnull turns each part
    // into empty text, so only the separators remain. DispDate and DispName behave alike, which
    // makes the date columns the ones to test for a missing record. The business name appears
    // twice, inside DispName and by itself as DispBusName.
    cols << QStringLiteral("viewReceipts.\"Date\" AS RecDate")
         << partyNameExpression(QStringLiteral("viewReceipts"), QStringLiteral(" ")) + QStringLiteral(" AS RecName")
         << QStringLiteral("viewDispositions.\"Date\" AS DispDate")
         << partyNameExpression(QStringLiteral("viewDispositions"), QStringLiteral(" ")) + QStringLiteral(" AS DispName")
         << QStringLiteral("viewDispositions.nonLicenseID AS DispNonLicID")
         << QStringLiteral("viewDispositions.nonLicenseDOB AS DispNonLicDOB")
         << QStringLiteral("viewDispositions.AlienResidenceDoc AS DispAlienResDoc")
         << QStringLiteral("viewDispositions.busName AS DispBusName");
    // The left joins keep an item that has neither receipt nor disposition as one row. Several
    // matches multiply: two receipts and three dispositions of one item give 2 x 3 = 6 rows. Both
    // views must exist by the time this one is queried.
    return {QStringLiteral("rptCandR1"),
            QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
                + QStringLiteral(" FROM (Firearm LEFT JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) "
                                 "LEFT JOIN viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey")};
}

} // namespace arq::schema

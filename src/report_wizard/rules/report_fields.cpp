/*
 * Composes the catalogue SELECT from fixed item lists, the eight custom headings and a fixed FROM
 * clause. The headings come from a recordset or a string list and are shared state: they must be
 * set before the text is built, and it must be built again when they change. Building only returns
 * the text; the caller stores it in strCustomReportSQL. The name after As in each item is the
 * column name the query gives it, so the aliases have to stay distinct.
 */
#include "report_wizard/rules/report_fields.h"

#include "platform/db/recordset.h"
#include "report_wizard/rules/sql_scan.h"

namespace arq::wizard {

// The outer joins keep an item that has no receipt, disposition or custom row; its columns from
// those tables are then NULL. Each of the four opening brackets closes after one join, so a
// further join needs a bracket at both ends.
QString catalogueFromClause()
{
    return QStringLiteral(
        "FROM ((((Firearm "
        "LEFT OUTER JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) "
        "LEFT OUTER JOIN viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey) "
        "LEFT OUTER JOIN customStatsTable ON Firearm.seqKey = customStatsTable.seqKey) "
        "LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
        "LEFT OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey ");
}

// BarCodeValue carries the item key, which the page writer needs to look up pictures, so its alias
// must not change.
QStringList catalogueLeadingItems()
{
    return {
        QStringLiteral("Firearm.seqKey As BarCodeValue"),
        QStringLiteral("Firearm.Manufacturer As Manufacturer"),
        QStringLiteral("Firearm.Importer As Importer"),
        QStringLiteral("Firearm.Model AS Model"),
        QStringLiteral("Firearm.SerialNo AS SerialNo"),
        QStringLiteral("Firearm.Type As Type"),
        QStringLiteral("Firearm.CalOrGauge As CalOrGauge"),
        QStringLiteral("Firearm.ConditionCode As ConditionCode"),
        QStringLiteral("Firearm.CondComments As ConditionComments"),
        QStringLiteral("Firearm.Comments As Notes"),
        QStringLiteral("Firearm.CandR As CandR"),
    };
}

// The two computed items at the end are NULL when either operand is, so an item without a purchase
// price has no net value rather than its full current value.
QStringList catalogueTrailingItems()
{
    return {
        QStringLiteral("Firearm.curValue As CurValue"),
        QStringLiteral("Firearm.dateCurValue As DateCurValue"),
        QStringLiteral("viewReceipts.Date As RecDate"),
        QStringLiteral("viewReceipts.purchPrice As PurchPrice"),
        QStringLiteral("viewReceipts.lastName As RecLastName"),
        QStringLiteral("viewReceipts.firstName As RecFirstName"),
        QStringLiteral("viewReceipts.LicenseNo As RecLicenseNo"),
        QStringLiteral("viewReceipts.busName As RecBusName"),
        QStringLiteral("viewReceipts.Street1 As RecStreet1"),
        QStringLiteral("viewReceipts.Street2 As RecStreet2"),
        QStringLiteral("viewReceipts.City As RecCity"),
        QStringLiteral("viewReceipts.State As RecState"),
        QStringLiteral("viewReceipts.Zip As RecZip"),
        QStringLiteral("viewDispositions.Date As DispDate"),
        QStringLiteral("viewDispositions.salePrice As SalePrice"),
        QStringLiteral("viewDispositions.lastName As DispLastName"),
        QStringLiteral("viewDispositions.firstName As DispFirstName"),
        QStringLiteral("viewDispositions.Street1 As DispStreet1"),
        QStringLiteral("viewDispositions.Street2 As DispStreet2"),
        QStringLiteral("viewDispositions.City As DispCity"),
        QStringLiteral("viewDispositions.State As DispState"),
        QStringLiteral("viewDispositions.Zip As DispZip"),
        QStringLiteral("viewDispositions.LicenseNo As DispLicNo"),
        QStringLiteral("viewDispositions.busName As DispBusName"),
        QStringLiteral("viewDispositions.nonLicenseID As DispNonLicID"),
        QStringLiteral("viewDispositions.nonLicenseDOB As DispNonLicDOB"),
        QStringLiteral("viewDispositions.AlienResidenceDoc As DispAlienResDoc"),
        QStringLiteral("(Firearm.curValue - viewReceipts.purchPrice) As netValue"),
        QStringLiteral("(viewDispositions.salePrice - viewReceipts.purchPrice) As realizedValue"),
    };
}

// The heading is the actual column name in customStatsTable and may be free text with blanks,
// hence the quoting.
QString customColumnExpression(const QString& heading)
{
    return QStringLiteral("customStatsTable.") + quoteIdentifier(heading);
}

// Counts from 1 while the array counts from 0: heading 8 is m_headings[7]. Numbers outside 1 to 8
// give an empty string.
QString classReportFields::columnHeading(int n) const
{
    return n >= 1 && n <= 8 ? m_headings[size_t(n - 1)] : QString();
}

// Only as many headings are replaced as there are rows: with three rows, headings 1 to 3 change
// and 4 to 8 keep what they held.
void classReportFields::loadCustomFirearmHeadings(db::Recordset& rs)
{
    if (!rs.isOpen() || rs.recordCount() <= 0)
        return;
    const int field = rs.fieldIndex(QStringLiteral("columnHeading"));
    const qint64 rows = qMin<qint64>(rs.recordCount(), 8);
    // Without a columnHeading field, the headings of the rows present are blanked rather than left
    // alone.
    for (qint64 row = 0; row < rows; ++row)
        m_headings[size_t(row)] = field < 0 ? QString() : rs.valueAt(row, field).toString();
}

// A list shorter than eight leaves the remaining headings unchanged, and entries after the eighth
// are ignored.
void classReportFields::setHeadings(const QStringList& headings)
{
    for (int i = 0; i < 8 && i < headings.size(); ++i)
        m_headings[size_t(i)] = headings.at(i);
}

// The list has 11 leading, 29 trailing and 8 custom items, 48 in all; the program profile adds its
// extra items between the first two groups. Other profiles ignore extraFields.
QString classReportFields::updateStrCustomReportSQL(Profile profile, const QString& extraFields) const
{
    QString s = QStringLiteral("SELECT ") + catalogueLeadingItems().join(QStringLiteral(", ")) + QStringLiteral(", ");
    if (profile == Profile::Program)
        s += extraFields;
    s += catalogueTrailingItems().join(QStringLiteral(", "));
    // Empty headings are written too, so the custom part has eight items whatever the collection
    // defines.
    for (const QString& h : m_headings)
        s += QStringLiteral(", ") + customColumnExpression(h);
    // The FROM clause keeps its closing blank, so a WHERE or ORDER BY can be appended directly.
    return s + QLatin1Char(' ') + catalogueFromClause();
}

} // namespace arq::wizard

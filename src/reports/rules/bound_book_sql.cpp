/*
 * Builds the SELECT texts of the bound book, its blank form and the one-picture item report, and
 * runs none of them. The bound book and picture texts take the caller's extra column list in the
 * middle as plain SQL; it has to end in a comma, because another column follows it.
 */
#include "reports/rules/bound_book_sql.h"

#include "schema/schema.h"

#include <QStringList>

namespace arq::reports {

QString boundBookSQL(BoundBookRows rows, const QString& extraFields)
{
    const bool all = rows == BoundBookRows::All;
    QString sql = QStringLiteral("SELECT Firearm.Manufacturer AS Manufacturer, Firearm.Importer AS Importer, "
                                 "Firearm.Model AS Model, ");
    // The column order depends on the row set, so code that reads the result by position must know
    // which one it asked for; the names are the same in both.
    sql += all ? QStringLiteral("Firearm.Type AS Type, Firearm.CalOrGauge AS CalOrGauge, Firearm.SerialNo AS SerialNo, ")
               : QStringLiteral("Firearm.SerialNo AS SerialNo, Firearm.Type AS Type, Firearm.CalOrGauge AS CalOrGauge, ");
    sql += QStringLiteral("Firearm.CandR, ") + extraFields;
    sql += QStringLiteral("viewReceipts.\"Date\" AS RecDate, ") + schema::partyNameExpression(QStringLiteral("viewReceipts"), QStringLiteral(" "))
        + QStringLiteral(" AS RecName, ");
    sql += QStringLiteral("viewDispositions.\"Date\" AS DispDate, ")
        + schema::partyNameExpression(QStringLiteral("viewDispositions"), all ? QStringLiteral(" ") : QStringLiteral(", "))
        + QStringLiteral(" AS DispName, ");
    // Both joins are LEFT, so an item with no acquisition or disposition keeps its row, with NULL
    // in those columns.
    sql += QStringLiteral("viewDispositions.nonLicenseID AS DispNonLicID, "
                          "viewDispositions.nonLicenseDOB AS DispNonLicDOB, "
                          "viewDispositions.AlienResidenceDoc AS DispAlienResDoc, "
                          "viewDispositions.busName AS DispBusName "
                          "FROM (Firearm LEFT JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) "
                          "LEFT JOIN viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey ");
    // A NULL CandR counts as 0, so such an item is left out.
    if (!all)
        sql += QStringLiteral("Where ifnull(Firearm.CandR, 0) <> 0 ");
    // The item key keeps items bought on one day in the order they were entered.
    sql += QStringLiteral("ORDER BY viewReceipts.\"Date\", Firearm.seqKey");
    return sql;
}

QString blankFormSQL()
{
    // The result has no rows but still carries the columns of rptCandR1.
    return QStringLiteral("Select * From rptCandR1 Where 1 = 0");
}

QString singleItemByPictureSQL(const QString& extraFields)
{
    // The condition on Picture.seqKey drops rows without a picture, so an unknown key gives no row
    // at all, while a missing receipt or disposition only leaves NULLs.
    return QStringLiteral("Select Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer, CandR, ") + extraFields
        + QStringLiteral("Firearm.seqKey, Receipt.\"Date\" AS RecDate, Receipt.purchPrice As purchPrice, curValue, "
                         "(curValue - purchPrice) as netValue, dateCurValue, AppraisedBy, ConditionCode, "
                         "CondComments, Comments, Disposition.\"Date\" As DispDate, "
                         "Disposition.salePrice As salePrice, Picture.ItemPicture As picture, "
                         "Picture.seqKey As PicSeqKey "
                         " FROM ((Firearm LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                         "LEFT OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey) "
                         "LEFT OUTER JOIN Picture ON Firearm.seqKey = Picture.ItemSeqKey "
                         "Where Picture.seqKey = ?");
}

} // namespace arq::reports

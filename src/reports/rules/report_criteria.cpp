/*
 * Turns a caller name and the rows of the criteria dialog into a SELECT with bound values.
 * reportBaseSelect picks the base text, criteriaFieldNames turns its result columns into the names
 * offered to the user, buildCriteriaClauses checks the filled rows and maps those names back to
 * table columns, and withCriteria appends the outcome to the base. Typed values travel as
 * parameters and do not enter the SQL text; field names, comparisons and joining words do, so they
 * are checked against the offered names or fixed words first. Nothing is remembered between the
 * calls, so each needs the same caller name and headings.
 */
#include "reports/rules/report_criteria.h"

#include "platform/db/schema_registry.h"
#include "schema/schema.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>

namespace arq::reports {

namespace {

// The ")" after the first join closes a "(" that the SELECT using this text must open before
// Firearm. A SELECT that joins one more table around it needs a second pair.
const QString kReceiptJoins = QStringLiteral("LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                                             "LEFT OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey");

QString descriptionSelect(const ReportSqlInputs& in)
{
    // The text stops after the joins, with no Where or Order By, because withCriteria appends
    // them. An item without a receipt has NULL in purchPrice and therefore in netValue.
    return QStringLiteral("Select Firearm.seqKey As BarCodeValue, Manufacturer, Model, Type, CalOrGauge, SerialNo, "
                          "Importer, CandR, ")
        + in.firearmExtraFields
        + QStringLiteral("Receipt.\"Date\" AS RecDate, Receipt.purchPrice As purchPrice, curValue, "
                         "(curValue - purchPrice) as netValue, dateCurValue, AppraisedBy, ConditionCode, "
                         "CondComments, Comments, Disposition.\"Date\" As DispDate, "
                         "Disposition.salePrice As salePrice FROM (Firearm ")
        + kReceiptJoins;
}

ReportQuery singleItemSelect(const ReportSqlInputs& in)
{
    // With no item shown the query stays empty, which openReportRecordset treats as a report
    // without a SELECT.
    if (!in.currentItemKey)
        return {};
    const qint64 key = *in.currentItemKey;
    const QString sql =
        QStringLiteral("Select Firearm.seqKey As BarCodeValue, Manufacturer, Model, Type, CalOrGauge, SerialNo, "
                       "Importer, CandR, ")
        + in.firearmExtraFields
        + QStringLiteral("Firearm.seqKey, Receipt.\"Date\" AS RecDate, Receipt.purchPrice As purchPrice, curValue, "
                         "(curValue - purchPrice) as netValue, dateCurValue, AppraisedBy, ConditionCode, "
                         "CondComments, Comments, Disposition.\"Date\" As DispDate, "
                         "Disposition.salePrice As salePrice, Picture.ItemPicture As picture, "
                         "Picture.seqKey As PicSeqKey  FROM ((Firearm ")
        + kReceiptJoins
        + QStringLiteral(") LEFT OUTER JOIN Picture ON Firearm.seqKey = Picture.ItemSeqKey Where Firearm.seqKey = ?");
    // The outer join to Picture gives one row for each picture of the item, or a single row with
    // NULL picture columns when it has none.
    return {sql, {key}};
}

// A list with fewer headings than asked for reads as if the rest were empty.
QString heading(const QStringList& headings, int i)
{
    return i < headings.size() ? headings.at(i) : QString();
}

QString customSelect(const ReportSqlInputs& in)
{
    QStringList custom;
    for (int i = 0; i < 8; ++i) {
        // A field without a heading has no column of its own: it stays empty.
        const QString h = heading(in.itemHeadings, i);
        // All eight Cust names exist whatever the headings are: an empty third heading gives "NULL
        // As Cust3", a filled one its column under the same name. criteriaFieldNames uses the
        // digit to find the heading again.
        custom << QStringLiteral("%1 As Cust%2")
                      .arg(h.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("customStatsTable.") + db::quoteIdent(h))
                      .arg(i + 1);
    }
    // customStatsTable is joined to Firearm in the inner parentheses, so that kReceiptJoins can
    // follow unchanged. realizedValue is NULL as long as the sale price or the purchase price is.
    return QStringLiteral("SELECT Firearm.seqKey As BarCodeValue, Firearm.Manufacturer As Manufacturer, "
                          "Firearm.Model As Model, Firearm.Type As Type, Firearm.CalOrGauge As CalOrGauge, "
                          "Firearm.SerialNo As SerialNo, Firearm.Importer As Importer, Firearm.CandR, "
                          "Firearm.ConditionCode As ConditionCode, Firearm.curValue As curValue, "
                          "Firearm.dateCurValue As dateCurValue, ")
        + in.firearmExtraFields
        + QStringLiteral(" Receipt.purchPrice As purchPrice, Receipt.\"Date\" As RecDate, "
                         "(curValue - purchPrice) as netValue, Firearm.AppraisedBy, Firearm.ConditionCode, "
                         "Firearm.CondComments, Firearm.Comments, Disposition.salePrice As salePrice, "
                         "Disposition.\"Date\" As DispDate, (salePrice - purchPrice) as realizedValue, ")
        + custom.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ((Firearm LEFT OUTER JOIN customStatsTable ON Firearm.seqKey = customStatsTable.seqKey) ")
        + kReceiptJoins + QLatin1Char(' ');
}

QString boundBookSelect(const ReportSqlInputs& in)
{
    // Dates and persons come from the two views here, not from Receipt and Disposition, so
    // conditions and sorts on them have to name the views; the boundBook flag further down carries
    // that choice.
    return QStringLiteral("SELECT Firearm.Manufacturer AS Manufacturer, Firearm.Model AS Model, Firearm.Type AS Type, "
                          "Firearm.CalOrGauge AS CalOrGauge, Firearm.SerialNo AS SerialNo, "
                          "Firearm.Importer AS Importer, Firearm.CandR, ")
        + in.firearmExtraFields + QStringLiteral("viewReceipts.\"Date\" AS RecDate, ")
        + schema::partyNameExpression(QStringLiteral("viewReceipts"), QStringLiteral(" "))
        + QStringLiteral(" AS RecName, viewDispositions.\"Date\" AS DispDate, ")
        + schema::partyNameExpression(QStringLiteral("viewDispositions"), QStringLiteral(", "))
        + QStringLiteral(" AS DispName, viewDispositions.nonLicenseID AS DispNonLicID, "
                         "viewDispositions.nonLicenseDOB AS DispNonLicDOB, "
                         "viewDispositions.AlienResidenceDoc AS DispAlienResDoc "
                         "FROM (Firearm LEFT JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) "
                         "LEFT JOIN viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey");
}

// The custom heading (0-based) a field name equals, or -1.
int customHeadingIndex(const QString& field, const QStringList& headings)
{
    // The match is exact, letter case included, and of two equal headings the first wins. An empty
    // heading finds nothing, because rows without a field are passed over before this is asked.
    for (int i = 0; i < 8 && i < headings.size(); ++i)
        if (field == headings.at(i))
            return i;
    return -1;
}

QString customColumn(const QString& headingText)
{
    return QStringLiteral("customStatsTable.") + db::quoteIdent(headingText);
}

// The table a date or price of the acquisition or disposition is read from.
QString receiptTable(bool boundBook) { return boundBook ? QStringLiteral("viewReceipts") : QStringLiteral("Receipt"); }
QString dispositionTable(bool boundBook)
{
    return boundBook ? QStringLiteral("viewDispositions") : QStringLiteral("Disposition");
}

// Fields whose typed value is bound as a number. One that is not listed, and has no case of its
// own in filterCondition, is compared as text, so a new numeric column belongs here.
const QStringList& numberFields()
{
    static const QStringList f = {QStringLiteral("curValue"),  QStringLiteral("CandR"),
                                  QStringLiteral("Accessory"), QStringLiteral("purchPrice"),
                                  QStringLiteral("salePrice"), QStringLiteral("InsuredValue")};
    return f;
}

// A typed number: plain digits with an optional sign and decimal point, or
// the user's own number form (thousands separators, decimal comma).
std::optional<QVariant> readNumber(const QString& text)
{
    const QString s = text.trimmed();
    bool ok = false;
    // Whole numbers are tried first, since a double cannot hold every integer beyond 2^53.
    const qint64 whole = s.toLongLong(&ok);
    if (ok)
        return QVariant(whole);
    // The plain form goes before the user's own: "3,5" fails here and becomes 3.5 where the comma
    // is the decimal sign, while "1.234" is 1.234 under any locale.
    double d = QLocale::c().toDouble(s, &ok);
    if (!ok)
        d = QLocale().toDouble(s, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return QVariant(d);
}

// A typed date in the stored ISO form with its time ("YYYY-MM-DD HH:MM:SS").
std::optional<QString> readDate(const QString& text)
{
    const QVariant v = db::parseDateValue(text);
    // A date without a time becomes midnight, so 1 May 2024 gives "2024-05-01 00:00:00".
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return std::nullopt;
}

bool isNullWord(const QString& value) { return value.trimmed().toUpper() == u"NULL"; }

// One filter row as SQL, with its values in the order of the question marks. A refusal that is not
// empty means the row cannot be used, and the other two members are then empty.
struct Condition {
    QString sql;
    QVariantList params;
    QString refusal;
};

Condition refuse(const QString& why) { return {{}, {}, why}; }

// "column op ?" with the value bound as text.
Condition textCondition(const QString& column, const QString& op, const QString& value)
{
    // The operator goes into the text as it stands and must have passed the check against
    // operators(). With Like the value is bound as typed, so wildcards have to come from the user.
    return {column + u' ' + op + QStringLiteral(" ?"), {value}, {}};
}

Condition dateCondition(const QString& column, const QString& op, const CriteriaFilterRow& row)
{
    const auto iso = readDate(row.value);
    if (!iso)
        return refuse(QStringLiteral("%1: \"%2\" is no date").arg(row.field, row.value));
    // Stored dates may carry no time; datetime() reads both forms alike.
    return {QStringLiteral("datetime(%1) %2 ?").arg(column, op), {*iso}, {}};
}

Condition numberCondition(const QString& column, const QString& op, const CriteriaFilterRow& row)
{
    const auto n = readNumber(row.value);
    if (!n)
        return refuse(QStringLiteral("%1: \"%2\" is no number").arg(row.field, row.value));
    return {column + u' ' + op + QStringLiteral(" ?"), {*n}, {}};
}

// The four comparisons of a person name of the bound book, as one group.
Condition personNameCondition(const QString& view, const QString& op, const QString& value)
{
    QStringList parts;
    QVariantList params;
    // The same value is bound four times, once for each question mark. The parentheses keep the Or
    // parts together when another row is joined with And, which binds tighter.
    for (const char* column : {"lastName", "firstName", "busName", "LicenseNo"}) {
        parts << QStringLiteral("%1.%2 %3 ?").arg(view, QLatin1String(column), op);
        params << value;
    }
    return {u'(' + parts.join(QStringLiteral(" Or ")) + u')', params, {}};
}

Condition filterCondition(const CriteriaFilterRow& row, bool boundBook, const QStringList& headings)
{
    const QString& f = row.field;
    const QString& op = row.op;
    // Custom headings are looked up first, so one that reads like a built-in field name stands for
    // the custom column. sortExpression keeps the same order.
    if (const int h = customHeadingIndex(f, headings); h >= 0)
        return textCondition(customColumn(headings.at(h)), op, row.value);
    if (f == u"BarCodeValue")
        return numberCondition(QStringLiteral("Firearm.seqKey"), op, row);
    if (f == u"dateCurValue" || f == u"DateManufactured")
        return dateCondition(db::quoteIdent(f), op, row);
    if (f == u"RecDate")
        return dateCondition(receiptTable(boundBook) + QStringLiteral(".\"Date\""), op, row);
    if (f == u"DispDate") {
        const QString column = dispositionTable(boundBook) + QStringLiteral(".\"Date\"");
        // In SQL "= NULL" is true for no row, so the typed word becomes IS NULL. This finds the
        // items with no disposition date, including those for which the outer join found no
        // disposition.
        if (op == u"=" && isNullWord(row.value))
            return {column + QStringLiteral(" IS NULL"), {}, {}};
        if (op == u"<>" && isNullWord(row.value))
            return {column + QStringLiteral(" IS NOT NULL"), {}, {}};
        return dateCondition(column, op, row);
    }
    if (f == u"DispNonLicID")
        return textCondition(QStringLiteral("viewDispositions.nonLicenseID"), op, row.value);
    if (numberFields().contains(f))
        return numberCondition(db::quoteIdent(f), op, row);
    if (f == u"RecName")
        return personNameCondition(QStringLiteral("viewReceipts"), op, row.value);
    if (f == u"DispName")
        return personNameCondition(QStringLiteral("viewDispositions"), op, row.value);
    // What no case above has taken is used under its own name, as a quoted column compared as
    // text.
    return textCondition(db::quoteIdent(f), op, row.value);
}

QString sortExpression(const CriteriaSortRow& row, const QString& order, bool boundBook, const QStringList& headings)
{
    const QString& f = row.field;
    if (const int h = customHeadingIndex(f, headings); h >= 0)
        return customColumn(headings.at(h)) + u' ' + order;
    if (f == u"purchPrice")
        return QStringLiteral("Receipt.purchPrice ") + order;
    if (f == u"RecDate")
        return receiptTable(boundBook) + QStringLiteral(".\"Date\" ") + order;
    if (f == u"DispDate")
        return dispositionTable(boundBook) + QStringLiteral(".\"Date\" ") + order;
    if (f == u"DispNonLicID")
        return QStringLiteral("viewDispositions.nonLicenseID ") + order;
    if (f == u"RecName" || f == u"DispName") {
        const QString view = f == u"RecName" ? QStringLiteral("viewReceipts") : QStringLiteral("viewDispositions");
        // The direction is repeated because in SQL it belongs to one sort key only: DESC on
        // RecName gives "viewReceipts.lastName DESC, viewReceipts.firstName DESC,
        // viewReceipts.busName DESC".
        return QStringLiteral("%1.lastName %2, %1.firstName %2, %1.busName %2").arg(view, order);
    }
    if (f == u"salePrice")
        return QStringLiteral("Disposition.salePrice ") + order;
    if (f == u"BarCodeValue")
        return QStringLiteral("Firearm.seqKey ") + order;
    return db::quoteIdent(f) + u' ' + order;
}

// The comparisons a filter row may hold, matched exactly, so "like" in small letters is refused.
const QStringList& operators()
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                    QStringLiteral("<>"), QStringLiteral("Like")};
    return ops;
}

} // namespace

ReportQuery reportBaseSelect(const QString& caller, const ReportSqlInputs& in)
{
    if (caller == kCallerDescription)
        return {descriptionSelect(in), {}};
    if (caller == kCallerDescriptionSingle)
        return singleItemSelect(in);
    if (caller == kCallerDescriptionCustom)
        return {customSelect(in), {}};
    if (caller == kCallerCandRCriteria)
        return {boundBookSelect(in), {}};
    // This SELECT comes ready-made from the caller and must end where a Where clause can follow.
    if (caller == kCallerStatistics)
        return {in.statisticsSQL, {}};
    // An unknown caller name gives an empty query, not an error of its own.
    return {};
}

// The single-item SELECT already has its Where clause, and withCriteria would add a second one.
bool callerShowsCriteria(const QString& caller) { return caller != kCallerDescriptionSingle; }

QStringList criteriaFieldNames(const QString& caller, const QStringList& recordsetFields,
                               const QStringList& itemHeadings)
{
    QStringList names;
    const bool boundBook = caller == kCallerCandRCriteria;
    for (const QString& f : recordsetFields) {
        if (boundBook) {
            if (f != u"DispNonLicDOB" && f != u"DispAlienResDoc")
                names << f;
            continue;
        }
        // Both are calculated in the SELECT and are no columns of a table, so they are not
        // offered.
        if (f == u"netValue" || f == u"realizedValue")
            continue;
        // "Cust3" becomes the heading at index 2. When that heading is empty, an empty name goes
        // into the list.
        if (f.size() == 5 && f.startsWith(u"Cust") && f.at(4) >= u'1' && f.at(4) <= u'8')
            names << heading(itemHeadings, f.at(4).digitValue() - 1);
        else
            names << f;
    }
    return names;
}

CriteriaClauses buildCriteriaClauses(const CriteriaRows& rows, const QString& caller,
                                     const QStringList& itemHeadings, const QStringList& offeredFields)
{
    CriteriaClauses out;
    const bool boundBook = caller == kCallerCandRCriteria;
    // The first problem ends the work and clears what was built so far, so criteria are used whole
    // or not at all.
    auto fail = [&out](const QString& why) {
        out.ok = false;
        out.refusal = why;
        out.where.clear();
        out.orderBy.clear();
        out.params.clear();
        return out;
    };

    QString where;
    QString pendingJoiner;     // the joining word of the last filled row
    bool first = true;
    for (int i = 0; i < rows.filters.size() && i < 4; ++i) {
        const CriteriaFilterRow& row = rows.filters.at(i);
        // An unfilled row is passed over together with its joining word. With rows 1 and 3 filled,
        // the word of row 1 joins them.
        if (row.field.isEmpty())
            continue;
        // The name becomes part of the SQL text, so it has to be one that the report offered.
        if (!offeredFields.contains(row.field))
            return fail(QStringLiteral("%1 is not a field of this report").arg(row.field));
        if (!operators().contains(row.op))
            return fail(QStringLiteral("%1 has no comparison").arg(row.field));
        if (!first && pendingJoiner.isEmpty())
            return fail(QStringLiteral("no And or Or before %1").arg(row.field));
        const Condition c = filterCondition(row, boundBook, itemHeadings);
        if (!c.refusal.isEmpty())
            return fail(c.refusal);
        // Rows are strung together without parentheses, so SQL's own order applies: "a Or b And c"
        // selects a, or b together with c.
        if (!first)
            where += u' ' + pendingJoiner + u' ';
        where += c.sql;
        // Values are added in the same order as their conditions, since question marks are filled
        // by position.
        out.params += c.params;
        first = false;
        // The fourth row has none after it, so its joining word is ignored.
        pendingJoiner = i < 3 ? row.joiner : QString();
        if (!pendingJoiner.isEmpty() && pendingJoiner != u"And" && pendingJoiner != u"Or")
            return fail(QStringLiteral("%1 is no joining word").arg(pendingJoiner));
    }
    // A last filled row that still carries And or Or is refused: one row with "Or" and nothing
    // below it fails here.
    if (!pendingJoiner.isEmpty())
        return fail(QStringLiteral("%1 with no filter row after it").arg(pendingJoiner));
    // The leading space is needed, because the clause is put straight after the base text.
    if (!where.isEmpty())
        out.where = QStringLiteral(" Where ") + where;

    QStringList sorts;
    for (int i = 0; i < rows.sorts.size() && i < 4; ++i) {
        const CriteriaSortRow& row = rows.sorts.at(i);
        if (row.field.isEmpty())
            continue;
        if (!offeredFields.contains(row.field))
            return fail(QStringLiteral("%1 is not a field of this report").arg(row.field));
        // Anything but "DESC", an empty order included, sorts upwards and is not refused.
        const QString order = row.order == u"DESC" ? QStringLiteral("DESC") : QStringLiteral("ASC");
        sorts << sortExpression(row, order, boundBook, itemHeadings);
    }
    if (!sorts.isEmpty())
        out.orderBy = QStringLiteral(" Order By ") + sorts.join(QStringLiteral(", "));
    return out;
}

ReportQuery withCriteria(const ReportQuery& base, const CriteriaClauses& clauses)
{
    // The base's values go first, because its question marks stand before those of the added
    // clauses.
    return {base.sql + clauses.where + clauses.orderBy, base.params + clauses.params};
}

} // namespace arq::reports

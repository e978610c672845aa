/*
 * Turns the rows of the criteria dialog into a Where clause and an Order By clause. criteriaField
 * gives each field its SQL expression and value form, and the form decides whether buildCriteria
 * quotes the value as text, checks it with readPlainNumber or parses it with readUserDate.
 * Conditions and connectives gather in two lists and are joined only once every filter row has
 * passed, so an error leaves both clauses empty. Sort rows use the same field lookup. No state is
 * kept between calls but constant tables built on first use.
 */
#include "report_wizard/rules/criteria.h"

#include "report_wizard/rules/report_fields.h"
#include "report_wizard/rules/sql_scan.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace arq::wizard {

namespace {

// An SQL expression, not always a bare column: netValue and realizedValue hold a subtraction. The
// pointers refer to string literals, so nothing here is owned or freed.
struct Fixed {
    const char* column;
    ValueForm form;
};

// Keys match exactly, letter case included. A text field whose name is also its Firearm column
// needs no entry, as criteriaField falls back to that, but a Number or Date field must be listed
// or its value is compared as text.
const QHash<QString, Fixed>& fixedFields()
{
    static const QHash<QString, Fixed> t = {
        {QStringLiteral("BarCodeValue"), {"Firearm.seqKey", ValueForm::Number}},
        {QStringLiteral("ConditionComments"), {"Firearm.CondComments", ValueForm::Text}},
        {QStringLiteral("Notes"), {"Firearm.Comments", ValueForm::Text}},
        {QStringLiteral("DateCurValue"), {"Firearm.dateCurValue", ValueForm::Date}},
        {QStringLiteral("CurValue"), {"Firearm.curValue", ValueForm::Number}},
        {QStringLiteral("CandR"), {"Firearm.CandR", ValueForm::Number}},
        {QStringLiteral("Accessory"), {"Firearm.Accessory", ValueForm::Number}},
        {QStringLiteral("InsuredValue"), {"Firearm.InsuredValue", ValueForm::Number}},
        {QStringLiteral("RecDate"), {"viewReceipts.Date", ValueForm::Date}},
        {QStringLiteral("PurchPrice"), {"viewReceipts.purchPrice", ValueForm::Number}},
        {QStringLiteral("RecLastName"), {"viewReceipts.lastName", ValueForm::Text}},
        {QStringLiteral("RecFirstName"), {"viewReceipts.firstName", ValueForm::Text}},
        {QStringLiteral("RecLicenseNo"), {"viewReceipts.LicenseNo", ValueForm::Text}},
        {QStringLiteral("RecBusName"), {"viewReceipts.busName", ValueForm::Text}},
        {QStringLiteral("RecStreet1"), {"viewReceipts.Street1", ValueForm::Text}},
        {QStringLiteral("RecStreet2"), {"viewReceipts.Street2", ValueForm::Text}},
        {QStringLiteral("RecCity"), {"viewReceipts.City", ValueForm::Text}},
        {QStringLiteral("RecState"), {"viewReceipts.State", ValueForm::Text}},
        {QStringLiteral("RecZip"), {"viewReceipts.Zip", ValueForm::Text}},
        {QStringLiteral("DispDate"), {"viewDispositions.Date", ValueForm::Date}},
        {QStringLiteral("SalePrice"), {"viewDispositions.salePrice", ValueForm::Number}},
        {QStringLiteral("DispLastName"), {"viewDispositions.lastName", ValueForm::Text}},
        {QStringLiteral("DispFirstName"), {"viewDispositions.firstName", ValueForm::Text}},
        {QStringLiteral("DispLicNo"), {"viewDispositions.LicenseNo", ValueForm::Text}},
        {QStringLiteral("DispBusName"), {"viewDispositions.busName", ValueForm::Text}},
        {QStringLiteral("DispStreet1"), {"viewDispositions.Street1", ValueForm::Text}},
        {QStringLiteral("DispStreet2"), {"viewDispositions.Street2", ValueForm::Text}},
        {QStringLiteral("DispCity"), {"viewDispositions.City", ValueForm::Text}},
        {QStringLiteral("DispState"), {"viewDispositions.State", ValueForm::Text}},
        {QStringLiteral("DispZip"), {"viewDispositions.Zip", ValueForm::Text}},
        {QStringLiteral("DispNonLicID"), {"viewDispositions.nonLicenseID", ValueForm::Text}},
        {QStringLiteral("DispNonLicDOB"), {"viewDispositions.nonLicenseDOB", ValueForm::Date}},
        {QStringLiteral("DispAlienResDoc"), {"viewDispositions.AlienResidenceDoc", ValueForm::Text}},
        {QStringLiteral("netValue"), {"(Firearm.curValue - viewReceipts.purchPrice)", ValueForm::Number}},
        {QStringLiteral("realizedValue"), {"(viewDispositions.salePrice - viewReceipts.purchPrice)", ValueForm::Number}},
    };
    return t;
}

bool isPlainIdentifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// The operator goes into the SQL unquoted, so this list is the only check on it. Matching is
// exact: "like" in lower case is refused.
const QStringList& operators()
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                    QStringLiteral("<>"), QStringLiteral("Like")};
    return ops;
}

} // namespace

// Looks in the custom headings, then the fixed table, and otherwise takes the name as a Firearm
// column, so a custom heading "Notes" hides the fixed one. It cannot report an unknown name: "
// Caliber" simply becomes Firearm.Caliber.
CriteriaField criteriaField(const QString& listed, const classReportFields& fields)
{
    const QString name = listed.trimmed();
    for (const QString& h : fields.headings())
        if (h == name)
            return {customColumnExpression(h), ValueForm::Text};
    const auto it = fixedFields().constFind(name);
    if (it != fixedFields().constEnd())
        return {QString::fromLatin1(it->column), it->form};
    // The other item columns carry their own names in Firearm.
    return {QStringLiteral("Firearm.") + (isPlainIdentifier(name) ? name : quoteIdentifier(name)), ValueForm::Text};
}

// The first format that fits wins, so the locale settles ambiguous dates: 3/4/2011 is 3 April
// where the short form is d/M/yyyy, though the later M/d/yyyy would fit as well.
QDate readUserDate(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The short form with a four-digit year first: "31.12.2011" in a locale
    // whose short form writes "31.12.11".
    QString shortFourDigits = locale.dateFormat(QLocale::ShortFormat);
    // A form that already has yyyy is left alone, as the replacement would double it to eight
    // letters.
    if (!shortFourDigits.contains(QStringLiteral("yyyy")))
        shortFourDigits.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    const QStringList formats = {shortFourDigits, locale.dateFormat(QLocale::ShortFormat),
                                 locale.dateFormat(QLocale::LongFormat), QStringLiteral("M/d/yyyy"),
                                 QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yy")};
    for (const QString& f : formats) {
        QDate d = locale.toDate(t, f);
        if (!d.isValid())
            continue;
        // Qt puts two-digit years in the 1900s: 3/4/29 is read as 1929 and moved to 2029, while
        // 3/4/30 stays in 1930. A year typed in full, such as 1925, matched a yyyy format and is
        // not moved.
        if (!f.contains(QStringLiteral("yyyy")) && d.year() < 1930)
            d = d.addYears(100);   // two-digit years name 1930 to 2029
        return d;
    }
    return {};
}

// Returns text, not a double, so the digits reach the SQL without rounding. With a decimal comma
// "12,50" gives 12.50; with a decimal point "1,250" is refused, as are "5." and "1e5". Empty input
// gives an empty result too, so callers need just one test.
QString readPlainNumber(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    const QString dec = locale.decimalPoint();
    if (dec != QLatin1String("."))
        t.replace(dec, QStringLiteral("."));
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+(\.\d+)?|\.\d+)$)"));
    return re.match(t).hasMatch() ? t : QString();
}

Criteria buildCriteria(const QList<FilterRow>& filters, const QList<SortRow>& sorts, const classReportFields& fields,
                       const QLocale& locale)
{
    Criteria c;
    QStringList conditions;
    QStringList connectives;   // connectives[i] joins conditions[i] and conditions[i + 1]
    QString pendingConnective;
    // A blank field in the first row means no filter at all; the rows after it are then not read.
    if (!filters.isEmpty() && !filters.first().field.trimmed().isEmpty()) {
        for (int i = 0; i < filters.size(); ++i) {
            const FilterRow& row = filters.at(i);
            if (row.field.trimmed().isEmpty())
                continue;
            const QString name = row.field.trimmed();
            if (!operators().contains(row.op)) {
                c.error = QStringLiteral("Choose a comparison for %1 in filter row %2.").arg(name).arg(i + 1);
                return c;
            }
            const CriteriaField f = criteriaField(row.field, fields);
            QString condition;
            // Testing the column as well leaves out a custom heading that happens to be called
            // DispDate.
            const bool dispDate = name == QLatin1String("DispDate")
                                  && f.column == QLatin1String("viewDispositions.Date");
            // In SQL a comparison with Null is never true, so finding items without a disposition
            // date takes IS NULL. With < or > the word NULL goes on to the date case and is
            // refused.
            if (dispDate && row.value.trimmed().compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0
                && (row.op == QLatin1String("=") || row.op == QLatin1String("<>"))) {
                condition = f.column + (row.op == QLatin1String("=") ? QStringLiteral(" IS NULL")
                                                                     : QStringLiteral(" IS NOT NULL"));
            } else {
                switch (f.form) {
                case ValueForm::Text:
                    condition = f.column + QLatin1Char(' ') + row.op + QLatin1Char(' ') + quoteText(row.value);
                    break;
                case ValueForm::Number: {
                    const QString n = readPlainNumber(row.value, locale);
                    if (n.isEmpty()) {
                        c.error = QStringLiteral("The value \"%1\" for %2 in filter row %3 is not a number.")
                                      .arg(row.value, name)
                                      .arg(i + 1);
                        return c;
                    }
                    condition = f.column + QLatin1Char(' ') + row.op + QLatin1Char(' ') + n;
                    break;
                }
                case ValueForm::Date: {
                    // The pattern is matched against the ISO text of the date, not read as a date:
                    // 2011-12% finds December 2011.
                    if (row.op == QLatin1String("Like")) {
                        condition = QStringLiteral("date(") + f.column + QStringLiteral(") Like ") + quoteText(row.value);
                        break;
                    }
                    const QDate d = readUserDate(row.value, locale);
                    if (!d.isValid()) {
                        c.error = QStringLiteral("The value \"%1\" for %2 in filter row %3 is not a date.")
                                      .arg(row.value, name)
                                      .arg(i + 1);
                        return c;
                    }
                    // date() drops the time of day, so a value stored as 2011-12-31 14:30:00
                    // equals '2011-12-31'. ISO dates sort as text in calendar order, which makes <
                    // and > work.
                    condition = QStringLiteral("date(") + f.column + QStringLiteral(") ") + row.op + QStringLiteral(" '")
                                + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
                    break;
                }
                }
            }
            // The connective comes from the last used row, so a blank row between two conditions
            // does not lose it. An empty one counts as And, and the one on the final row is never
            // written.
            if (!conditions.isEmpty())
                connectives << (pendingConnective.isEmpty() ? QStringLiteral("And") : pendingConnective);
            conditions << condition;
            pendingConnective = row.andOr == QLatin1String("Or") ? QStringLiteral("Or")
                                : row.andOr == QLatin1String("And") ? QStringLiteral("And")
                                                                     : QString();
        }
    }
    // No parentheses are added, so And binds tighter than Or: a Or b And c means a Or (b And c).
    if (!conditions.isEmpty()) {
        c.where = QStringLiteral("Where ") + conditions.first();
        for (int i = 1; i < conditions.size(); ++i)
            c.where += QLatin1Char(' ') + connectives.at(i - 1) + QLatin1Char(' ') + conditions.at(i);
    }
    // As with the filters, a blank first row means no sorting; the test also ensures that keys is
    // not empty below.
    if (!sorts.isEmpty() && !sorts.first().field.trimmed().isEmpty()) {
        QStringList keys;
        for (const SortRow& s : sorts) {
            if (s.field.trimmed().isEmpty())
                continue;
            const QString order = s.order == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
            keys << criteriaField(s.field, fields).column + QLatin1Char(' ') + order;
        }
        c.orderBy = QStringLiteral(" Order By ") + keys.join(QStringLiteral(", "));
    }
    return c;
}

} // namespace arq::wizard

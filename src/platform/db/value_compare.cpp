/*
 * Gives field values of mixed types one ordering and builds the filter operators on it.
 * compareValues tries Null, numbers, dates, then a number against numeric text, and falls back to
 * text. matchesOp settles Null and LIKE itself and reads the other operators from the sign of
 * compareValues.
 */
#include "platform/db/value_compare.h"
#include "platform/db/schema_registry.h"
#include <QDateTime>
#include <QRegularExpression>

namespace arq::db {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Long:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Text goes through parseDateValue and then once more through this function, so a plain date
// becomes midnight. Unparsable text gives an invalid QDateTime, which the caller checks.
QDateTime asDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QVariant p = parseDateValue(v.toString());
    return p.isValid() ? asDateTime(p) : QDateTime();
}

template <typename T>
int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        // Whole numbers are not compared as doubles, which cannot tell 9007199254740993 from
        // 9007199254740992.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double
            && a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float)
            return cmp(a.toLongLong(), b.toLongLong());
        return cmp(a.toDouble(), b.toDouble());
    }
    // If either side does not convert to a date, the comparison goes on to the rules below.
    if (isDate(a) || isDate(b)) {
        const QDateTime da = asDateTime(a), db = asDateTime(b);
        if (da.isValid() && db.isValid())
            return cmp(da, db);
    }
    if (isNumber(a) != isNumber(b)) {
        // a number typed as text against a number field
        bool ok = false;
        // The text " 12 " equals the number 12 here, while "12a" fails to convert and is compared
        // as text. Two texts never reach this step, so "10" sorts before "9".
        const double other = (isNumber(a) ? b : a).toString().trimmed().toDouble(&ok);
        if (ok)
            return isNumber(a) ? cmp(a.toDouble(), other) : cmp(other, b.toDouble());
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

bool matchesOp(const QVariant& a, const QString& op, const QVariant& b)
{
    const QString o = op.trimmed().toUpper();
    if (isNullValue(a) || isNullValue(b))
        return o == u"=" && isNullValue(a) && isNullValue(b);
    if (o == u"LIKE") {
        // Other characters are escaped to stand for themselves: "a?.t*" becomes "a.\.t.*". The
        // pattern must match the whole value, and its wildcards also match line breaks.
        QString rx;
        for (const QChar c : b.toString()) {
            if (c == u'*' || c == u'%') rx += QStringLiteral(".*");
            else if (c == u'?' || c == u'_') rx += u'.';
            else rx += QRegularExpression::escape(QString(c));
        }
        const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        return re.match(a.toString()).hasMatch();
    }
    const int c = compareValues(a, b);
    if (o == u"=") return c == 0;
    if (o == u"<>") return c != 0;
    if (o == u"<") return c < 0;
    if (o == u">") return c > 0;
    if (o == u"<=") return c <= 0;
    if (o == u">=") return c >= 0;
    // An unknown operator matches nothing.
    return false;
}

} // namespace arq::db

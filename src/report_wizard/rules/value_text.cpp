/*
 * Gives a stored value its display text under a locale, choosing the form by the column's type and
 * falling back to the value's own text when it does not convert. Numbers share one helper that
 * fixes the decimals, trims them and puts in the regional separator.
 */
#include "report_wizard/rules/value_text.h"

#include <QDateTime>

namespace arq::wizard {

namespace {
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

QString plainNumber(double d, const QLocale& locale)
{
    // Fixed notation avoids exponents; 12.5 is printed as 12.5000000000 and trimmed to 12.5.
    QString s = QString::number(d, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.00000000001 rounds to -0.0000000000 and would be left as "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    // The separator is changed last because the trimming above looks for a point.
    return s.replace(QLatin1Char('.'), locale.decimalPoint());
}
} // namespace

QString generalText(db::FieldType type, const QVariant& v, const QLocale& locale)
{
    if (isNull(v))
        return {};
    switch (type) {
    case db::FieldType::Date: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else {
            const QString t = v.toString().trimmed();
            dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Without a full date and time, the first ten characters are tried as a date alone, at
            // midnight.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (!dt.isValid())
                return t;   // a text column holding something else
        }
        QString s = locale.toString(dt.date(), QLocale::ShortFormat);
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + locale.toString(dt.time(), QLocale::LongFormat);
        return s;
    }
    case db::FieldType::YesNo:
        return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? plainNumber(d, locale) : v.toString();
    }
    default:
        // A double in a column of another type still gets plain notation and the regional
        // separator.
        if (v.typeId() == QMetaType::Double)
            return plainNumber(v.toDouble(), locale);
        return v.toString();
    }
}

} // namespace arq::wizard

/*
 * Turns the stored count into decimal text, and builds the SQL that yields the same kind of count
 * inside a query.
 */
#include "platform/money.h"

namespace arq {

QString Money::text(QChar decimalPoint) const
{
    const bool negative = m_count < 0;
    // Work on the magnitude without overflowing at the lowest value.
    const quint64 magnitude = negative ? quint64(-(m_count + 1)) + 1 : quint64(m_count);
    QString text = QString::number(magnitude / kScale);
    // Padding to four digits keeps leading zeros: a count of -500 gives "0500", trimmed to "05",
    // hence "-0.05". A whole amount loses all four and gets no decimal point.
    QString fraction = QStringLiteral("%1").arg(magnitude % kScale, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += decimalPoint + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

QString Money::sqlTenThousandths(const QString& expr)
{
    return QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN %1 * 10000 "
                          "WHEN 'real' THEN CAST(ROUND(%1 * 10000) AS INTEGER) ELSE 0 END")
        .arg(expr);
}

} // namespace arq

#include "reports/rules/statistics_totals.h"

#include "platform/db/recordset.h"

#include <cmath>

namespace arq::reports {

namespace {

bool isEmpty(const QVariant& v) { return db::isNullValue(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

Money moneyValue(const QVariant& v)
{
    if (isEmpty(v))
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? moneyOf(d) : 0;
}

} // namespace

Money moneyOf(double amount)
{
    return static_cast<Money>(std::llround(amount * 10000.0));
}

StatisticsTotals sumStatistics(const db::Recordset& rs, const QString& currentItemKey)
{
    StatisticsTotals t;
    if (!rs.isOpen())
        return t;
    const int key = rs.fieldIndex(QStringLiteral("BarCodeValue"));
    const int purch = rs.fieldIndex(QStringLiteral("purchPrice"));
    const int cur = rs.fieldIndex(QStringLiteral("curValue"));
    const int sale = rs.fieldIndex(QStringLiteral("salePrice"));
    const int disp = rs.fieldIndex(QStringLiteral("DispDate"));
    t.rows = rs.recordCount();
    for (qint64 r = 0; r < t.rows; ++r) {
        const Money cost = purch >= 0 ? moneyValue(rs.valueAt(r, purch)) : 0;
        if (key >= 0 && !currentItemKey.isEmpty()) {
            const QVariant k = rs.valueAt(r, key);
            if (!db::isNullValue(k) && k.toString() == currentItemKey)
                t.currentRow = r;
        }
        const bool held = disp < 0 || isEmpty(rs.valueAt(r, disp));
        if (held) {
            t.heldCost += cost;
            t.heldValue += cur >= 0 ? moneyValue(rs.valueAt(r, cur)) : 0;
        } else {
            t.disposedCost += cost;
            t.proceeds += sale >= 0 ? moneyValue(rs.valueAt(r, sale)) : 0;
        }
    }
    return t;
}

QString totalText(Money amount, QChar decimalPoint)
{
    const bool negative = amount < 0;
    // Work on the magnitude without overflowing at the lowest value.
    const quint64 magnitude = negative ? quint64(-(amount + 1)) + 1 : quint64(amount);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += decimalPoint + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

QString nextHeaderSort(const QString& currentSort, const QString& field)
{
    const QString ascending = field + QStringLiteral(" ASC");
    return currentSort == ascending ? field + QStringLiteral(" DESC") : ascending;
}

int goToTabIndex(const QString& choice)
{
    if (choice == u"Pictures")
        return 0;
    if (choice == u"Receipt")
        return 2;
    if (choice == u"Disposition")
        return 3;
    return 1;
}

} // namespace arq::reports

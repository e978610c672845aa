#include "reports/rules/statistics_totals.h"

#include "platform/db/ordered_windows.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"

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

bool totalStatistics(db::OrderedWindows& rows, const QString& currentItemKey, StatisticsTotals* totals,
                     QVector<QVariant>* currentRowValues)
{
    *totals = {};
    currentRowValues->clear();
    const QStringList& names = rows.fieldNames();
    // A field as the SELECT names it, "" when it has none of the name.
    auto named = [&](const char* name) {
        const QString n = QLatin1String(name);
        for (const QString& f : names)
            if (f.compare(n, Qt::CaseInsensitive) == 0)
                return f;
        return QString();
    };
    auto field = [&](const char* name) {
        const QString f = named(name);
        return f.isEmpty() ? f : db::quoteIdent(f);
    };
    // A value in ten-thousandths, rounded as moneyOf() rounds; an empty
    // value or one that is no number counts 0.
    auto money = [](const QString& f) {
        return f.isEmpty() ? QStringLiteral("0")
                           : QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN %1 * 10000 "
                                            "WHEN 'real' THEN CAST(ROUND(%1 * 10000) AS INTEGER) ELSE 0 END")
                                 .arg(f);
    };
    const QString disp = field("DispDate");
    const QString held = disp.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(disp);
    const QString purch = money(field("purchPrice"));
    QStringList list = {
        QStringLiteral("COUNT(*)"),
        QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(held, purch),
        QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(held, money(field("curValue"))),
        QStringLiteral("SUM(CASE WHEN %1 THEN 0 ELSE %2 END)").arg(held, purch),
        QStringLiteral("SUM(CASE WHEN %1 THEN 0 ELSE %2 END)").arg(held, money(field("salePrice"))),
    };
    // The current item's row: the last row of its key, at the place of the
    // rows that sort before it.
    const QString key = named("BarCodeValue");
    QVariantList params;
    if (!key.isEmpty() && !currentItemKey.isEmpty()) {
        // Item keys are whole numbers; text that writes none matches no row.
        bool whole = false;
        const qint64 number = currentItemKey.toLongLong(&whole);
        if (whole && QString::number(number) == currentItemKey && !rows.lastRowWhere(key, number, currentRowValues))
            return false;
    }
    if (!currentRowValues->isEmpty())
        list << QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)")
                    .arg(rows.beforeKey(rows.keyOf(*currentRowValues), &params));
    QVariantList values;
    if (!rows.aggregate(list.join(QStringLiteral(", ")), params, &values) || values.size() < 5)
        return false;
    totals->rows = values.at(0).toLongLong();
    totals->heldCost = values.at(1).toLongLong();
    totals->heldValue = values.at(2).toLongLong();
    totals->disposedCost = values.at(3).toLongLong();
    totals->proceeds = values.at(4).toLongLong();
    totals->currentRow = values.value(5).toLongLong();
    return true;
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

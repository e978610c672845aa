#include "reports/rules/statistics_totals.h"

#include "platform/db/ordered_windows.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"

namespace arq::reports {

namespace {

// The field of the SELECT named so, letter case aside; "" when none is.
QString named(const QStringList& names, const QString& name)
{
    for (const QString& f : names)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

// The count and the four money sums (held cost, held value, disposed cost,
// proceeds) over rows with the fields named.
QStringList totalsSelectList(const QStringList& names)
{
    auto field = [&](const char* name) {
        const QString f = named(names, QLatin1String(name));
        return f.isEmpty() ? f : db::quoteIdent(f);
    };
    auto money = [](const QString& f) { return f.isEmpty() ? QStringLiteral("0") : Money::sqlTenThousandths(f); };
    const QString disp = field("DispDate");
    const QString held = disp.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(disp);
    const QString purch = money(field("purchPrice"));
    return {
        QStringLiteral("COUNT(*)"),
        QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(held, purch),
        QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(held, money(field("curValue"))),
        QStringLiteral("SUM(CASE WHEN %1 THEN 0 ELSE %2 END)").arg(held, purch),
        QStringLiteral("SUM(CASE WHEN %1 THEN 0 ELSE %2 END)").arg(held, money(field("salePrice"))),
    };
}

// The current item's row in the windows' order: its values and the
// aggregate term that counts the rows before it.
bool currentRowInWindows(db::OrderedWindows& rows, const QString& currentItemKey, QVector<QVariant>* values,
                         QStringList* list, QVariantList* params)
{
    // The current item's row: the last row of its key, at the place of the
    // rows that sort before it.
    const QString key = named(rows.fieldNames(), QStringLiteral("BarCodeValue"));
    if (!key.isEmpty() && !currentItemKey.isEmpty()) {
        // Item keys are whole numbers; text that writes none matches no row.
        bool whole = false;
        const qint64 number = currentItemKey.toLongLong(&whole);
        if (whole && QString::number(number) == currentItemKey && !rows.lastRowWhere(key, number, values))
            return false;
    }
    if (!values->isEmpty())
        *list << QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(rows.beforeKey(rows.keyOf(*values), params));
    return true;
}

// The current item's row in the recordset's order: the last whose key, as
// text, is the current item's.
qint64 currentRowInRecordset(const db::Recordset& rs, const QString& currentItemKey)
{
    const int key = rs.fieldIndex(QStringLiteral("BarCodeValue"));
    qint64 current = 0;
    for (qint64 r = 0; key >= 0 && !currentItemKey.isEmpty() && r < rs.recordCount(); ++r) {
        const QVariant k = rs.valueAt(r, key);
        if (!db::isNullValue(k) && k.toString() == currentItemKey)
            current = r;
    }
    return current;
}

} // namespace

db::ReadResult<StatisticsTotals> totalStatistics(const db::Recordset& rs, db::OrderedWindows* windows,
                                                 const QString& currentItemKey, QVector<QVariant>* currentRowValues)
{
    StatisticsTotals read;
    StatisticsTotals* const totals = &read;
    QVector<QVariant> currentRow;
    QVariantList values;
    auto failed = [](const db::DbError& e) -> db::ReadResult<StatisticsTotals> { return db::ReadFailed{e}; };
    if (windows) {
        QStringList list = totalsSelectList(windows->fieldNames());
        QVariantList params;
        if (!currentRowInWindows(*windows, currentItemKey, &currentRow, &list, &params)
            || !windows->aggregate(list.join(QStringLiteral(", ")), params, &values))
            return failed(windows->lastError());
        totals->currentRow = values.value(5).toLongLong();
    } else {
        if (!rs.isOpen() || !rs.connection())
            return read;
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldInfo(i).name;
        // The select list's values come first, then the SELECT's own.
        db::Recordset sums;
        if (sums.open(*rs.connection(),
                       QStringLiteral("SELECT ") + totalsSelectList(names).join(QStringLiteral(", "))
                           + QStringLiteral(" FROM (") + rs.source() + u')',
                       rs.parameters())
                .failed())
            return failed(sums.lastError());
        for (int i = 0; i < sums.fieldCount() && sums.recordCount() > 0; ++i)
            values << sums.valueAt(0, i);
        totals->currentRow = currentRowInRecordset(rs, currentItemKey);
    }
    if (values.size() < 5)
        return failed({db::ErrSqlite, QStringLiteral("The totals of the statistics rows could not be read.")});
    totals->rows = values.at(0).toLongLong();
    totals->heldCost = Money::fromTenThousandths(values.at(1).toLongLong());
    totals->heldValue = Money::fromTenThousandths(values.at(2).toLongLong());
    totals->disposedCost = Money::fromTenThousandths(values.at(3).toLongLong());
    totals->proceeds = Money::fromTenThousandths(values.at(4).toLongLong());
    if (currentRowValues)
        *currentRowValues = currentRow;
    return read;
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

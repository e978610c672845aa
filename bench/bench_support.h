#pragma once
// What the benchmarks that build their collection from SQL share: the
// counter the rows are made from, the steps run in one transaction, and the
// median of the measured runs.
#include "platform/db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace bench {

// "WITH RECURSIVE n(i) …": the numbers 1 to items, for an INSERT … SELECT … FROM n.
inline QString counter(int items)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(items);
}

// Runs every step in one transaction; false with error set at the first that fails.
inline bool runInOneTransaction(arq::db::Connection& conn, const QStringList& steps, QString* error)
{
    arq::db::Transaction tx(conn);
    for (const QString& sql : steps)
        if (!conn.execute(sql)) {
            *error = conn.lastError().description;
            return false;
        }
    return tx.commit();
}

// The median of the runs (the upper one of an even count), 0 for none.
inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace bench

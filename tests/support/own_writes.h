#pragma once
// What shows that the program wrote to the collection: the rows its
// connection changed since it opened (SQLite's total_changes) and the
// file's schema version (a column renamed or added). Read while no other
// program holds the file; another program's own saves change neither.
#include "platform/db/connection.h"

#include <QString>

namespace arqtest {

inline QString ownWrites(arq::db::Connection& conn)
{
    const arq::db::ReadResult<QVariant> changes = conn.scalar(QStringLiteral("SELECT total_changes()"));
    const arq::db::ReadResult<QVariant> schema = conn.scalar(QStringLiteral("PRAGMA schema_version"));
    if (changes.failed() || schema.failed())
        return QStringLiteral("not read: ") + conn.lastError().description;
    return QStringLiteral("%1 rows changed, schema %2").arg(changes.value().toString(), schema.value().toString());
}

} // namespace arqtest

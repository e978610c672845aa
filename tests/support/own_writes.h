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
    bool changesRead = false;
    bool schemaRead = false;
    const QString changes = conn.scalar(QStringLiteral("SELECT total_changes()"), {}, &changesRead).toString();
    const QString schema = conn.scalar(QStringLiteral("PRAGMA schema_version"), {}, &schemaRead).toString();
    if (!changesRead || !schemaRead)
        return QStringLiteral("not read: ") + conn.lastError().description;
    return QStringLiteral("%1 rows changed, schema %2").arg(changes, schema);
}

} // namespace arqtest

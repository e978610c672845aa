/*
 * Stops the program when a ReadResult is misused, and makes sure that a failed read carries an
 * error.
 */
#include "platform/db/read_result.h"

#include <QtGlobal>

namespace arq::db::detail {

void readResultMisused(const char* what)
{
    qFatal("ReadResult: %s was asked for", what);
}

DbError causeOfFailedRead(const DbError& cause)
{
    if (cause.isError())
        return cause;
    return DbError(ErrSqlite, QStringLiteral("The collection could not be read."));
}

} // namespace arq::db::detail

#include "platform/db/db_error.h"

#include <QStringList>
#include <cerrno>
#include <sqlite3.h>

namespace arq::db {

bool isDiskFullCode(int sqliteCode, int systemErrno)
{
    if ((sqliteCode & 0xff) == SQLITE_FULL)
        return true;
    return (sqliteCode & 0xff) == SQLITE_IOERR && systemErrno == ENOSPC;
}

QString diskFullText(const DbError& error, const QString& kept)
{
    if (!error.diskFull())
        return QString();
    QString text = QStringLiteral("The disk that holds the collection's folder, %1, is full.  ").arg(error.fullDiskFolder);
    if (!kept.isEmpty())
        text += kept + QStringLiteral("  ");
    return text + QStringLiteral("Free some space on that disk, then try again.");
}

QString writeFailureText(const QString& lead, const DbError& error, const QString& kept, const QString& detail)
{
    QStringList lines;
    for (const QString& line : {lead, diskFullText(error, kept), detail})
        if (!line.isEmpty())
            lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace arq::db

/*
 * Turns a DbError into the sentences a user reads and decides which SQLite results mean a full
 * disk. writeFailureText picks diskFullText when the error carries a folder and errorDetail
 * otherwise, so the folder, not the number, selects the wording.
 */
#include "platform/db/db_error.h"

#include <QStringList>
#include <cerrno>
#include <sqlite3.h>

namespace arq::db {

bool isDiskFullCode(int sqliteCode, int systemErrno)
{
    // The low byte is the primary code: the extended SQLITE_IOERR_WRITE, 778 = 3 * 256 + 10, is
    // SQLITE_IOERR (10) under the mask.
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

DbError heldAs(const DbError& error, const QString& held)
{
    if (error.number != ErrInUse)
        return error;
    return {error.number, inUseText(held), error.fullDiskFolder};
}

QString errorDetail(const DbError& error)
{
    // Number 0 returns even a blank description, so no text ever says "error 0".
    if (!error.description.trimmed().isEmpty() || !error.number)
        return error.description.trimmed();
    return QStringLiteral("The collection refused it (error %1).").arg(error.number);
}

QString writeFailureText(const QString& notDone, const DbError& error, const QString& kept)
{
    QStringList lines;
    // diskFullText already contains kept, so it is not listed again.
    const QStringList parts = error.diskFull() ? QStringList{notDone, diskFullText(error, kept)}
                                               : QStringList{notDone, errorDetail(error), kept};
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            lines << part.trimmed();
    return lines.join(QLatin1Char('\n'));
}

} // namespace arq::db

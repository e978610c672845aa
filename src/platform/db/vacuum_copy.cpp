/*
 * Makes a compact copy of an open database through SQLite and does not report success until the
 * copy is flushed. vacuumInto prepares the target, runs the statement and calls syncToDisk,
 * turning a failure at each of these steps into a DbError when the caller passed one.
 */
#include "platform/db/vacuum_copy.h"

#include "platform/data_folder.h"
#include "platform/db/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>


#include <fcntl.h>
#include <unistd.h>

namespace arq::db {

long long fileErrorNumber(QFileDevice::FileError e)
{
    switch (e) {
    case QFileDevice::PermissionsError: return ErrPermissionDenied;
    case QFileDevice::OpenError: return ErrPathNotFound;
    default: return 75;   // path/file access error
    }
}

namespace {
std::function<void(const QString&, bool)> g_afterSyncToDisk;
}

void setAfterSyncToDisk(std::function<void(const QString& path, bool synced)> hook)
{
    g_afterSyncToDisk = std::move(hook);
}

bool syncToDisk(const QString& path)
{
    // Read-only access is enough for fsync and also lets a folder be opened, which write access
    // would not.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    // The hook runs after a failed flush too, with false, and after the descriptor is closed.
    if (g_afterSyncToDisk)
        g_afterSyncToDisk(path, ok);
    return ok;
}

bool vacuumInto(const QSqlDatabase& db, const QString& target, DbError* error)
{
    // The file is created empty first so that restrictFile can act on it before SQLite writes any
    // row.
    if (!QFileInfo::exists(target)) {
        QFile made(target);
        if (!made.open(QIODevice::WriteOnly)) {
            if (error)
                *error = {fileErrorNumber(made.error()), QStringLiteral("%1: %2").arg(target, made.errorString())};
            return false;
        }
        made.close();
    }
    restrictFile(target);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(target);
    if (!q.exec()) {
        if (error)
            *error = Connection::fromSqlError(q.lastError());
        return false;
    }
    if (!syncToDisk(target)) {
        if (error)
            *error = {75, QStringLiteral("The file %1 cannot be written to disk.").arg(target)};
        return false;
    }
    return true;
}

} // namespace arq::db

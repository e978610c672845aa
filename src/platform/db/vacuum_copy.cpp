#include "platform/db/vacuum_copy.h"

#include "platform/data_folder.h"
#include "platform/db/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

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

bool syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

// SQLite asks the stop function every so many steps of the copy while it
// is set.
class StopAsked {
public:
    StopAsked(const QSqlDatabase& db, const std::function<bool()>& stop)
        : m_stop(stop)
    {
        const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
        if (stop && v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3* const*>(v.constData());
        if (m_handle)
            sqlite3_progress_handler(m_handle, 10000, &StopAsked::onProgress, this);
    }
    ~StopAsked()
    {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    StopAsked(const StopAsked&) = delete;
    StopAsked& operator=(const StopAsked&) = delete;

private:
    static int onProgress(void* self) { return static_cast<StopAsked*>(self)->m_stop() ? 1 : 0; }

    const std::function<bool()>& m_stop;
    sqlite3* m_handle = nullptr;
};

} // namespace

bool vacuumInto(const QSqlDatabase& db, const QString& target, DbError* error)
{
    return vacuumInto(db, target, error, {});
}

bool vacuumInto(const QSqlDatabase& db, const QString& target, DbError* error, const std::function<bool()>& stop)
{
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
    const StopAsked asked(db, stop);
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

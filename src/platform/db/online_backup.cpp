#include "platform/db/online_backup.h"

#include "platform/db/connection.h"
#include "platform/db/lock_wait.h"
#include "platform/db/vacuum_copy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace arq::db {

namespace {

// How long the copy waits for another program's lock on the target (its
// read of the old content, its save) before it gives up.
constexpr int kLockWaitMs = 10000;
// How long SQLite waits for that lock in one try when the caller watches
// the wait: it is asked between the tries.
constexpr int kWatchedSliceMs = 20;
// Pages copied in one step; the stop function is asked between steps.
constexpr int kPagesPerStep = 1024;

// A connection of SQLite's own, closed when it goes out of scope.
class Handle {
public:
    Handle(const QString& path, int flags)
    {
        m_code = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_extended_result_codes(m_db, 1);
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return m_code == SQLITE_OK; }
    sqlite3* db() const { return m_db; }
    DbError error() const { return errorOf(m_db, m_code); }
    bool exec(const char* sql)
    {
        m_code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        return m_code == SQLITE_OK;
    }

    static DbError errorOf(sqlite3* db, int code)
    {
        const QString text = db && sqlite3_errcode(db) != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db))
                                                                     : QString::fromUtf8(sqlite3_errstr(code));
        DbError e = Connection::fromSqlite(code, text);
        // A write the system refused (a full disk, a file size limit) is
        // told by the system's cause.
        if (db && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL) && sqlite3_system_errno(db) != 0)
            e.description += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(sqlite3_system_errno(db)));
        return e;
    }

private:
    sqlite3* m_db = nullptr;
    int m_code = SQLITE_OK;
};

std::function<void(const QString&, int, int)> g_afterCopyStep;

bool fail(DbError* error, const DbError& e)
{
    if (error)
        *error = e;
    return false;
}

bool busyCode(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Begins the read of source's snapshot on from (BEGIN and a first read):
// another program's hold on the file is waited for up to the bound, or as
// long as sourceWait, when given, keeps waiting.
bool beginSnapshot(Handle& from, const QString& source, LockWait* sourceWait, DbError* error)
{
    sqlite3_busy_timeout(from.db(), sourceWait ? kWatchedSliceMs : kLockWaitMs);
    if (!from.ok() || !from.exec("BEGIN"))
        return fail(error, from.error());
    if (const int rc = execWatched(from.db(), "SELECT count(*) FROM sqlite_master", sourceWait); rc != SQLITE_OK)
        return fail(error, sourceWait && busyCode(rc) ? heldByAnotherProgramError(source)
                                                      : Handle::errorOf(from.db(), rc));
    sqlite3_busy_timeout(from.db(), kLockWaitMs);
    return true;
}

} // namespace

int execWatched(sqlite3* handle, const char* sql, LockWait* wait)
{
    QElapsedTimer waited;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        if (!wait || !busyCode(sqlite3_extended_errcode(handle)))
            return rc;
        if (!waited.isValid())
            waited.start();
        if (!wait->stillWaiting(waited.elapsed()))
            return rc;
        sqlite3_sleep(20);
    }
    if (waited.isValid())
        wait->lockHad();
    return rc;
}

void setAfterCopyStep(std::function<void(const QString& target, int remaining, int pageCount)> hook)
{
    g_afterCopyStep = std::move(hook);
}

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool onRollbackJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3\0", 16)) && header.at(18) == 1
        && header.at(19) == 1;
}

DbError heldByAnotherProgramError(const QString& path)
{
    return {ErrInUse, QStringLiteral("The file %1 is in use by another program.  Try again when that program has "
                                     "finished with it.")
                          .arg(path)};
}

bool heldByAnotherProgram(const QString& path)
{
    Handle file(path, SQLITE_OPEN_READONLY);
    if (!file.ok())
        return false;
    const bool read = file.exec("SELECT count(*) FROM sqlite_master");
    return !read && busyCode(sqlite3_extended_errcode(file.db()));
}

bool waitUntilReadable(const QString& path, LockWait& lockWait, DbError* error)
{
    Handle file(path, SQLITE_OPEN_READONLY);
    return beginSnapshot(file, path, &lockWait, error);
}

bool copyDatabase(const QString& source, const QString& target, CopyTarget kind, DbError* error,
                  const std::function<bool()>& stop, LockWait* lockWait, LockWait* sourceWait)
{
    if (!QFileInfo(source).isFile())
        return fail(error, {ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source)});
    Handle from(source, SQLITE_OPEN_READONLY);
    // One snapshot of the source for the whole copy: the read stays open
    // between the steps, so no save of another program can change it
    // half-way (it waits for the copy, as for any read). A save another
    // program is committing as the copy starts holds the file: the first
    // read waits for it, up to the bound or as sourceWait keeps waiting.
    if (!beginSnapshot(from, source, sourceWait, error))
        return false;

    Handle into(target, SQLITE_OPEN_READWRITE | (kind == CopyTarget::OwnFile ? SQLITE_OPEN_CREATE : 0));
    if (!into.ok())
        return fail(error, into.error());
    // Watched, every statement on the target waits in short slices, the
    // watcher asked between them.
    sqlite3_busy_timeout(into.db(), lockWait ? kWatchedSliceMs : kLockWaitMs);
    // A live target leaves a write-ahead log (another program's) before it
    // is written, where it can; its journal is synced at every step of the
    // commit. A file of our own needs neither: a copy cut short is removed.
    if (kind == CopyTarget::LiveDatabase) {
        for (const char* pragma : {"PRAGMA journal_mode = DELETE", "PRAGMA synchronous = EXTRA"})
            if (const int rc = execWatched(into.db(), pragma, lockWait); rc != SQLITE_OK)
                return fail(error, Handle::errorOf(into.db(), rc));
    } else if (!into.exec("PRAGMA journal_mode = OFF") || !into.exec("PRAGMA synchronous = OFF")) {
        return fail(error, into.error());
    }

    sqlite3_backup* copy = sqlite3_backup_init(into.db(), "main", from.db(), "main");
    if (!copy)
        return fail(error, Handle::errorOf(into.db(), sqlite3_extended_errcode(into.db())));
    QElapsedTimer waited;
    int rc = SQLITE_OK;
    bool stopped = false;
    for (;;) {
        rc = sqlite3_backup_step(copy, kPagesPerStep);
        const bool busy = busyCode(rc);
        if (lockWait && waited.isValid() && !busy) {
            lockWait->lockHad();
            waited.invalidate();
        }
        if ((rc == SQLITE_OK || rc == SQLITE_DONE) && g_afterCopyStep)
            g_afterCopyStep(target, sqlite3_backup_remaining(copy), sqlite3_backup_pagecount(copy));
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_OK) {
            if (stop && stop()) {
                stopped = true;
                break;
            }
            continue;
        }
        // The target's busy handler has waited its time; another try, up
        // to the bound.
        if (busy) {
            if (!waited.isValid())
                waited.start();
            if (lockWait ? lockWait->stillWaiting(waited.elapsed()) : waited.elapsed() < kLockWaitMs) {
                sqlite3_sleep(20);
                continue;
            }
        }
        break;
    }
    // Finishing a copy that is not done rolls the target's transaction back.
    const int finished = sqlite3_backup_finish(copy);
    sqlite3_busy_timeout(into.db(), kLockWaitMs);
    if (stopped)
        return fail(error, Connection::fromSqlite(SQLITE_INTERRUPT, QStringLiteral("interrupted")));
    if (rc != SQLITE_DONE)
        return fail(error, Handle::errorOf(into.db(), rc));
    if (finished != SQLITE_OK)
        return fail(error, Handle::errorOf(into.db(), finished));
    // The source's header came along with its pages: a source kept in
    // write-ahead mode would leave the target in it. SQLite reads the
    // header, opens the log it names and leaves it again for the rollback
    // journal, removing the log files it made.
    into.exec("PRAGMA journal_mode = DELETE");
    if (kind == CopyTarget::LiveDatabase)
        return true;
    if (!onRollbackJournal(target))
        return fail(error, {75, QStringLiteral("The copy %1 cannot be put on the rollback journal: %2")
                                    .arg(target, into.error().description)});
    if (!syncToDisk(target))
        return fail(error, {75, QStringLiteral("The file %1 cannot be written to disk.").arg(target)});
    return true;
}

} // namespace arq::db

/*
 * Copies, checks and replaces SQLite database files, and keeps two default folders in a small ini
 * file. Backup and replacement share one path: a temporary file is made in the target's folder,
 * filled, flushed to disk and renamed over the target, so a failure before the rename leaves the
 * old target untouched. Backup fills it through SQLite, replacement with plain bytes. The
 * functions return a bool, with the cause in an optional error or reason. Checks and backups read
 * through short-lived read-only connections that share just a name counter.
 */
#include "core/rules/db_maintenance.h"

#include "core/rules/connections.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QAtomicInteger>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace arq {

namespace {

// A private read-only SQLite connection to one file, removed again when it
// goes out of scope.
class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const QString& path)
    {
        // Qt keeps connections in one table by name, and adding a name already there replaces that
        // connection. The atomic counter gives each object its own, so two can be open at once.
        static QAtomicInteger<int> counter;
        m_name = QStringLiteral("arq-maint-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A lock held by another program is waited for up to 5000 ms before a statement fails as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            m_error = db::Connection::fromSqlError(db.lastError());
    }
    ~ReadOnlyDb()
    {
        {
            // This handle has to be gone before removeDatabase runs, hence the inner block;
            // otherwise Qt warns that the connection is still in use. For the same reason a query
            // on the connection must be declared after the ReadOnlyDb, so that it is destroyed
            // first.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Judged by the error the constructor recorded; the handle itself is not asked.
    bool isOpen() const { return !m_error.isError(); }
    const db::DbError& error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    db::DbError m_error;
};

void setError(db::DbError* error, long long number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

long long fileErrorNumber(QFileDevice::FileError e)
{
    switch (e) {
    case QFileDevice::PermissionsError: return db::ErrPermissionDenied;
    case QFileDevice::OpenError: return db::ErrPathNotFound;
    default: return 75;   // path/file access error
    }
}

// An empty file with a unique name in the folder (kept until removed).
QString makeTempFile(const QString& folder, const QString& baseName, db::DbError* error)
{
    // The file sits in the target's own folder because rename cannot cross file systems. For
    // "arqb.db" the name is ".arqb.db." plus six generated characters and ".tmp".
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(baseName)));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        setError(error, fileErrorNumber(temp.error()), temp.errorString());
        return {};
    }
    // On Linux the open file may have no name yet; asking for it gives it one, so this comes
    // before close().
    const QString name = temp.fileName();
    temp.close();
    return name;
}

// Flushes a file's contents to disk.
bool syncFile(const QString& path)
{
    // Reading rights are enough for fsync, and opening this way also works for a folder, which
    // syncFolderOf relies on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A rename survives a power cut once the folder entry is on disk. The result is dropped, since the
// rename has already happened by then.
void syncFolderOf(const QString& path)
{
    syncFile(QFileInfo(path).absolutePath());
}

} // namespace

// ---- ARQB.ini ---------------------------------------------------------------

QString arqbIniPath()
{
    return dataPath(QStringLiteral("ARQB.ini"));
}

UtilityFolders readUtilityFolders(const QString& iniPath)
{
    IniFile ini;
    ini.read(iniPath);   // a missing file leaves no lines
    // The key before "=" is not checked, just the line's position. "defBU=/a=b" gives "/a=b", cut
    // at the first "="; blanks around a value that has other text are kept.
    auto folderAt = [&ini](int i) {
        const QString text = ini.line(i);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? text : text.mid(eq + 1);
        return value.trimmed().isEmpty() ? dataFolder() : value;
    };
    return {folderAt(1), folderAt(2)};
}

bool writeUtilityFolders(const UtilityFolders& folders, const QString& iniPath)
{
    IniFile ini;
    // The order is what readUtilityFolders depends on: the heading at index 0, then the two
    // folders at 1 and 2.
    ini.setLines({QStringLiteral("[Paths]"), QStringLiteral("defBU=") + folders.defBU,
                  QStringLiteral("defExp=") + folders.defExp});
    return ini.write(iniPath);
}

QString folderOfFile(const QString& filePath)
{
    // "/a/b.db" gives "/a", "/b.db" gives "/", and "b.db", which has no separator, gives an empty
    // string.
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return filePath.left(slash);
}

// ---- Database files ---------------------------------------------------------

bool checkIntegrity(const QString& path, db::DbError* error)
{
    ReadOnlyDb db(path);
    if (!db.isOpen()) {
        if (error)
            *error = db.error();
        return false;
    }
    QSqlQuery q(db.database());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        if (error)
            *error = db::Connection::fromSqlError(q.lastError());
        return false;
    }
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    // A sound database reports the single row "ok". Any other list, an empty one included, counts
    // as failure, and its rows are joined into the message.
    if (problems == QStringList{QStringLiteral("ok")})
        return true;
    setError(error, 11, QStringLiteral("The database failed its integrity check: ") + problems.join(QStringLiteral("; ")));
    return false;
}

bool isCollectionDatabase(const QString& path, QString* reason)
{
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The 16 bytes include the closing zero, so the length is passed explicitly. An empty file is
    // refused here too, although SQLite would open it as an empty database.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // Every SQLite file starts with this header; anything else is not opened at all.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return refuse(QStringLiteral("The file is not a database."));
    file.close();

    db::DbError error;
    if (!checkIntegrity(path, &error))
        return refuse(error.description);

    // A failed open is not tested separately: the first query then fails and its error becomes the
    // reason.
    ReadOnlyDb db(path);
    QSqlQuery q(db.database());
    for (const char* table : {"System", "Firearm"}) {
        // NOCASE accepts a table stored as "SYSTEM"; the type test keeps a view of that name from
        // counting.
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        q.addBindValue(QString::fromLatin1(table));
        if (!q.exec() || !q.next())
            return refuse(db::Connection::fromSqlError(q.lastError()).description);
        if (q.value(0).toLongLong() == 0)
            return refuse(QStringLiteral("The database has no %1 table.").arg(QString::fromLatin1(table)));
    }
    return true;
}

bool vacuumInto(const QString& source, const QString& target, db::DbError* error)
{
    ReadOnlyDb db(source);
    if (!db.isOpen()) {
        if (error)
            *error = db.error();
        return false;
    }
    QSqlQuery q(db.database());
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    // Bound as a value, so a quote in the path needs no escaping.
    q.addBindValue(target);
    if (!q.exec()) {
        if (error)
            *error = db::Connection::fromSqlError(q.lastError());
        return false;
    }
    // Flushed before the caller renames it; otherwise a crash could leave the final name on
    // content that never reached the disk. On failure the partial target stays for the caller to
    // remove.
    if (!syncFile(target)) {
        setError(error, 75, QStringLiteral("The file %1 cannot be written to disk.").arg(target));
        return false;
    }
    return true;
}

bool renameOver(const QString& source, const QString& target, db::DbError* error)
{
    // The C function replaces an existing target in one step, where QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(error, errno == EACCES || errno == EPERM ? (long long)db::ErrPermissionDenied : 75LL,
                 QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    syncFolderOf(target);
    return true;
}

bool backupDatabase(const QString& source, const QString& target, db::DbError* error)
{
    if (!QFileInfo::exists(source)) {
        setError(error, db::ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source));
        return false;
    }
    const QString temp = makeTempFile(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), error);
    if (temp.isEmpty())
        return false;
    // A failed copy skips the rename, so the target is untouched; either failure removes the
    // temporary file.
    if (!vacuumInto(source, temp, error) || !renameOver(temp, target, error)) {
        QFile::remove(temp);
        return false;
    }
    restrictFile(target);
    return true;
}

bool replaceFileAtomically(const QString& source, const QString& target, db::DbError* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.exists() ? fileErrorNumber(in.error()) : db::ErrFileNotFound,
                 QStringLiteral("%1: %2").arg(source, in.errorString()));
        return false;
    }
    const QString temp = makeTempFile(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), error);
    if (temp.isEmpty())
        return false;
    // Once false, the later steps are skipped, so the first error is the one reported and the
    // cleanup at the end covers every failure.
    bool ok = true;
    {
        // The block closes the file before it is flushed to disk and renamed.
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            setError(error, fileErrorNumber(out.error()), QStringLiteral("%1: %2").arg(temp, out.errorString()));
            ok = false;
        }
        while (ok && !in.atEnd()) {
            // Reads 1 MiB at a time: a 2.5 MiB file takes three passes. An empty chunk counts as
            // failure when the source reports an error, so a broken read does not pass for the end
            // of the file.
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
                setError(error, fileErrorNumber(in.error()), QStringLiteral("%1: %2").arg(source, in.errorString()));
                ok = false;
            } else if (out.write(chunk) != chunk.size()) {
                setError(error, fileErrorNumber(out.error()), QStringLiteral("%1: %2").arg(temp, out.errorString()));
                ok = false;
            }
        }
        // Hands Qt's buffer to the system; syncFile then gets it from there to the disk.
        if (ok && !out.flush()) {
            setError(error, fileErrorNumber(out.error()), QStringLiteral("%1: %2").arg(temp, out.errorString()));
            ok = false;
        }
    }
    if (ok && !syncFile(temp)) {
        setError(error, 75, QStringLiteral("The file %1 cannot be written to disk.").arg(temp));
        ok = false;
    }
    if (ok) {
        // Applied before the rename, so the file is already restricted when it appears under the
        // target's name.
        restrictFile(temp);
        ok = renameOver(temp, target, error);
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

void removeJournalFiles(const QString& dbPath)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(dbPath + QLatin1String(suffix));
}

bool replaceCollectionDatabase(const QString& source, db::DbError* error)
{
    const QString target = collectionDbPath();
    if (!replaceFileAtomically(source, target, error))
        return false;
    // SQLite matches a journal to its database by name and could apply the old file's changes to
    // the new one. They go after the replacement has succeeded: on failure the old database still
    // needs them.
    removeJournalFiles(target);
    return true;
}

} // namespace arq

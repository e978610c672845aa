#include "core/rules/database_copies.h"

#include "core/rules/connections.h"
#include "core/rules/instance_lock.h"
#include "platform/data_folder.h"
#include "platform/db/lock_wait.h"
#include "platform/db/online_backup.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace arq {

namespace {

// How long settling a journal beside a backup's target waits for a program
// that holds that file.
constexpr int kSettleWaitMs = 5000;
// How long SQLite waits in one try when the caller watches that wait.
constexpr int kSettleSliceMs = 20;

void setError(db::DbError* error, long long number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

// The place a path names when nothing stands there: its folder, links
// resolved, and its name.
QString placeOf(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

// Whether two paths name the same file: the same file on the same disk
// when both stand (whatever the names and links that lead to it), the same
// place when neither does.
bool sameFileOnDisk(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    const bool hasA = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool hasB = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA || hasB)
        return false;
    const QString place = placeOf(a);
    return !place.isEmpty() && place == placeOf(b);
}

// Links followed at most, as the system follows them: a chain longer than
// this (or one that leads round in a circle) ends at a link.
constexpr int kMostLinks = 40;

// The file a backup to path writes: path itself, or the file at the end of
// the symbolic links there (a link to a link too, each link staying as it
// is, as they are the owner's), whether that file stands yet or not. A
// chain that never ends gives the last link.
QString fileBehind(const QString& path)
{
    QString at = path;
    for (int links = 0; links < kMostLinks; ++links) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
        at = info.symLinkTarget();
    }
    return at;
}

// The record, in the data folder, of the hidden copies this program has
// under way: one full path a line, each written before its copy is made
// and taken out once the copy is renamed into place or removed. What a
// stopped program left in it is removed at the next start; nothing else
// of that name is ever removed.
QString copiesRecordPath()
{
    return dataPath(QStringLiteral("arqbCopiesUnderWay.txt"));
}

// The program's own files in the data folder.
enum class OwnFile { None, Collection, Security, EmptyCollection, UpdateLog, Settings, Lock, CopiesRecord };

// Which of the program's own files path is (through a link too).
OwnFile ownFileAt(const QString& path)
{
    const QString file = fileBehind(path);
    const struct {
        OwnFile kind;
        QString path;
    } own[] = {
        {OwnFile::Collection, collectionDbPath()},
        {OwnFile::Security, securityDbPath()},
        {OwnFile::EmptyCollection, dataPath(QStringLiteral("clearARQB.db"))},
        {OwnFile::UpdateLog, dataPath(QStringLiteral("arqbUpdate.log"))},
        {OwnFile::Settings, dataPath(QStringLiteral("Startup.ini"))},
        {OwnFile::Settings, dataPath(QStringLiteral("FFL.ini"))},
        {OwnFile::Settings, dataPath(QStringLiteral("ARQB.ini"))},
        {OwnFile::Lock, instanceLockPath()},
        {OwnFile::CopiesRecord, copiesRecordPath()},
    };
    for (const auto& o : own)
        if (sameFileOnDisk(path, o.path) || sameFileOnDisk(file, o.path))
            return o.kind;
    return OwnFile::None;
}

bool besideStands(const QString& path)
{
    return QFileInfo::exists(db::journalOf(path)) || QFileInfo::exists(db::writeAheadLogOf(path));
}

// Runs sql on db: another program's hold on the file is waited for in
// short slices for as long as wait keeps waiting, or in SQLite's busy
// timeout up to kSettleWaitMs when no wait is given.
int execWaiting(sqlite3* db, const char* sql, db::LockWait* wait)
{
    sqlite3_busy_timeout(db, wait ? kSettleSliceMs : kSettleWaitMs);
    return db::execWatched(db, sql, wait);
}

// Has SQLite settle what stands beside the database file at path: a
// journal a save cut short left is rolled back and removed (one of a file
// that is gone or empty is removed), a write-ahead log is copied into the
// file and removed. A program that still writes the file keeps its journal;
// one that holds the file is waited for as wait keeps waiting, when given.
// The file is made (empty) when it is not there. SQLite's words when it
// could not open or read the file.
QString settleBeside(const QString& path, db::LockWait* wait = nullptr)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        rc = execWaiting(db, "SELECT count(*) FROM sqlite_master", wait);
        if (rc == SQLITE_OK)
            rc = execWaiting(db, "PRAGMA journal_mode = DELETE", wait);
    }
    const QString words = rc == SQLITE_OK ? QString() : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return words;
}

// The record's first line names the data folder it was written in: a
// record that came with a copy of the folder (another home, another
// computer) names copies that are not this program's, under way or not.
QString recordHeading()
{
    const QString folder = QFileInfo(dataFolder()).canonicalFilePath();
    return QStringLiteral("folder ") + (folder.isEmpty() ? dataFolder() : folder);
}

// The copies the record names, when this data folder wrote it; foreign
// (when given) tells a record another data folder wrote.
QStringList recordedCopies(bool* foreign = nullptr)
{
    QFile record(copiesRecordPath());
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != recordHeading()) {
        if (foreign)
            *foreign = true;
        return {};
    }
    return lines;
}

// Writes the record whole (a new file flushed and renamed into place, the
// folder flushed after), or removes it when nothing is under way.
bool writeCopiesRecord(const QStringList& copies, db::DbError* error)
{
    const QString path = copiesRecordPath();
    if (copies.isEmpty()) {
        if (QFile::remove(path) || !QFileInfo::exists(path))
            return true;
        setError(error, 75, QStringLiteral("The record %1 cannot be removed.").arg(path));
        return false;
    }
    QSaveFile record(path);
    if (!record.open(QIODevice::WriteOnly)
        || record.write((QStringList{recordHeading()} + copies).join(QLatin1Char('\n')).append(QLatin1Char('\n')).toUtf8())
               < 0
        || !record.commit()) {
        setError(error, db::fileErrorNumber(record.error()),
                 QStringLiteral("The record %1 cannot be written: %2").arg(path, record.errorString()));
        return false;
    }
    restrictFile(path);
    db::syncToDisk(QFileInfo(path).absolutePath());
    return true;
}

bool recordCopy(const QString& copy, db::DbError* error)
{
    QStringList copies = recordedCopies();
    copies << copy;
    return writeCopiesRecord(copies, error);
}

void forgetCopy(const QString& copy)
{
    QStringList copies = recordedCopies();
    if (copies.removeAll(copy) > 0)
        writeCopiesRecord(copies, nullptr);
}

// A new empty file, the owner's only, beside the file a copy is for:
// ".<name>.arqb-XXXXXX.tmp", recorded before it is made. Its path, or
// empty with the error.
QString makeRecordedCopy(const QString& folder, const QString& baseName, db::DbError* error)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QString copy =
            QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral(".%1.arqb-%2.tmp").arg(baseName, random)));
        struct stat there {};
        if (::lstat(QFile::encodeName(copy).constData(), &there) == 0)
            continue;
        if (!recordCopy(copy, error))
            return {};
        const int fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return copy;
        }
        const int cause = errno;
        forgetCopy(copy);
        if (cause != EEXIST) {
            setError(error, cause == EACCES || cause == EPERM ? (long long)db::ErrPermissionDenied : 75LL,
                     QString::fromLocal8Bit(std::strerror(cause)));
            return {};
        }
    }
    setError(error, 75, QStringLiteral("No name is free for a copy in %1.").arg(folder));
    return {};
}

// A copy that replaces a file takes that file's mode and, where the user
// may set them, its owner and group (the owner's group of choice).
void takeOverModeAndOwner(const QString& copy, const QString& replaced)
{
    struct stat old {};
    if (::stat(QFile::encodeName(replaced).constData(), &old) != 0)
        return;
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
    ::close(fd);
}

// Flushes our own finished copy to disk and renames it into place (same
// folder), replacing the file there at once, and flushes the folder.
bool renameInto(const QString& source, const QString& target, db::DbError* error)
{
    // Whole on the disk before it takes the target's place: a power loss
    // after the rename finds the new copy, not a torn one.
    if (!db::syncToDisk(source)) {
        setError(error, 75, QStringLiteral("The file %1 cannot be written to disk.").arg(source));
        return false;
    }
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(error, errno == EACCES || errno == EPERM ? (long long)db::ErrPermissionDenied : 75LL,
                 QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    db::syncToDisk(QFileInfo(target).absolutePath());
    return true;
}


// The program asked to end (logout, shutdown) stops a copy
// (endSignalPending): its target stays as it was.
bool toldIfStopped(bool copied, db::DbError* error)
{
    if (!copied && endSignalPending())
        setError(error, 75, QStringLiteral("The backup was stopped: Arquebel is closing.  No backup file was made."));
    return copied;
}

} // namespace

QString backupTargetRefusal(const QString& path)
{
    QString what;
    switch (ownFileAt(path)) {
    case OwnFile::Collection: what = QStringLiteral("your collection itself"); break;
    case OwnFile::Security: what = QStringLiteral("Arquebel's security database"); break;
    case OwnFile::EmptyCollection: what = QStringLiteral("the empty collection that Clear uses"); break;
    case OwnFile::UpdateLog: what = QStringLiteral("Arquebel's update log"); break;
    case OwnFile::Settings: what = QStringLiteral("one of Arquebel's settings files"); break;
    case OwnFile::Lock: what = QStringLiteral("the lock of the running Arquebel"); break;
    case OwnFile::CopiesRecord: what = QStringLiteral("Arquebel's record of its copies under way"); break;
    case OwnFile::None: return {};
    }
    return path + QStringLiteral(" is ") + what
        + QStringLiteral(".\r\nChoose another file; nothing was changed.");
}

QString restoreSourceRefusal(const QString& path)
{
    QString what;
    switch (ownFileAt(path)) {
    case OwnFile::Collection: what = QStringLiteral("your collection itself, not a backup"); break;
    case OwnFile::Security: what = QStringLiteral("Arquebel's security database, not a collection"); break;
    default: return {};
    }
    return path + QStringLiteral(" is ") + what
        + QStringLiteral(".\r\nChoose a backup to restore from; nothing was changed.");
}

namespace {

// Why a backup may not replace the file at target (the file behind the
// links of the chosen name), as the system judges the user who runs the
// program: a file they may not write is refused, as the folder's own
// permission to rename over it does not make it theirs; so is a chain of
// links that never ends (round in a circle), which has no file to
// replace. Empty when it may be written or is not there yet.
QString replaceRefusal(const QString& target)
{
    struct stat there {};
    if (::lstat(QFile::encodeName(target).constData(), &there) != 0)
        return {};
    if (S_ISLNK(there.st_mode))
        return QStringLiteral("The backup cannot replace ") + target
            + QStringLiteral(": its links lead round in a circle.  Choose another name or folder; nothing has been "
                             "changed.");
    if (::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return {};
    return QStringLiteral("The backup cannot replace ") + target
        + QStringLiteral(": you may not write to that file.  Choose another name or folder; nothing has been "
                         "changed.");
}

// Copies source into a hidden temporary file beside target (beside the
// file a link there points to) and renames it into place, after what
// stands beside target is settled. The copy is recorded in the data folder
// while it is under way.
bool copyThroughTemporaryFile(const QString& source, const QString& chosen, db::DbError* error,
                              db::LockWait* sourceWait = nullptr, db::LockWait* targetWait = nullptr)
{
    const QString target = fileBehind(chosen);
    const QFileInfo info(target);
    if (const QString refusal = replaceRefusal(target); !refusal.isEmpty()) {
        setError(error, db::ErrPermissionDenied, refusal);
        return false;
    }

    // SQLite would roll a journal standing beside target back onto the copy
    // once it is in place (or play a log into it): it is settled on the
    // file it belongs to first, or the backup refused.
    bool madeEmpty = false;
    if (besideStands(target)) {
        const bool existed = QFileInfo::exists(target);
        const QString words = settleBeside(target, targetWait);
        madeEmpty = !existed && QFileInfo::exists(target);
        if (besideStands(target)) {
            const QString left = QFileInfo::exists(db::journalOf(target)) ? db::journalOf(target)
                                                                           : db::writeAheadLogOf(target);
            if (madeEmpty)
                QFile::remove(target);
            setError(error, 75,
                     QStringLiteral("The backup cannot replace ") + target + QStringLiteral(": ") + left
                         + QStringLiteral(" beside it holds changes to that file that could not be settled (")
                         + (words.isEmpty() ? QStringLiteral("another program is writing it") : words)
                         + QStringLiteral(").  Try again when no program has the file open, or choose another "
                                          "name or folder; nothing has been changed."));
            return false;
        }
    }
    auto undo = [&](const QString& temp) {
        if (!temp.isEmpty() && (QFile::remove(temp) || !QFileInfo::exists(temp)))
            forgetCopy(temp);
        if (madeEmpty && QFileInfo(target).size() == 0)
            QFile::remove(target);
        return false;
    };
    const QString temp = makeRecordedCopy(info.absolutePath(), info.fileName(), error);
    if (temp.isEmpty())
        return undo(temp);
    if (!toldIfStopped(db::copyDatabase(source, temp, db::CopyTarget::OwnFile, error, endSignalPending, nullptr,
                                        sourceWait),
                       error))
        return undo(temp);
    if (QFileInfo::exists(target) && !madeEmpty)
        takeOverModeAndOwner(temp, target);
    if (!renameInto(temp, target, error))
        return undo(temp);
    forgetCopy(temp);
    return true;
}

} // namespace

bool backupDatabase(const QString& source, const QString& target, db::DbError* error, db::LockWait* sourceWait,
                    db::LockWait* targetWait)
{
    if (!QFileInfo(source).isFile()) {
        setError(error, db::ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source));
        return false;
    }
    if (sameFileOnDisk(source, target)) {
        setError(error, 75, QStringLiteral("%1 is the database itself.").arg(target));
        return false;
    }
    if (const QString refusal = backupTargetRefusal(target); !refusal.isEmpty()) {
        setError(error, 75, refusal);
        return false;
    }
    return copyThroughTemporaryFile(source, target, error, sourceWait, targetWait);
}

bool replaceCollectionDatabase(const QString& source, db::DbError* error, db::LockWait* lockWait,
                               db::LockWait* sourceWait)
{
    const QString target = collectionDbPath();
    if (!QFileInfo(source).isFile()) {
        setError(error, db::ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source));
        return false;
    }
    if (sameFileOnDisk(source, target)) {
        setError(error, 75, QStringLiteral("%1 is the database itself.").arg(target));
        return false;
    }
    // The collection, which other programs may have open, is written where
    // it stands; a file there that is no database yet (none, or not
    // SQLite's) takes a whole copy.
    if (db::isSqliteFile(target) || besideStands(target))
        return toldIfStopped(db::copyDatabase(source, target, db::CopyTarget::LiveDatabase, error, endSignalPending,
                                                 lockWait, sourceWait),
                             error);
    return copyThroughTemporaryFile(source, target, error, sourceWait);
}

namespace {

// What a record line must be to name a copy of the program's own making:
// an absolute path with nothing to resolve (no "..", no doubled slash),
// named as makeRecordedCopy names its copies.
bool namedAsOwnCopy(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^\\..+\\.arqb-[A-Za-z0-9]{6}\\.tmp$"));
    return QFileInfo(path).isAbsolute() && QDir::cleanPath(path) == path
        && name.match(QFileInfo(path).fileName()).hasMatch();
}

// Whether what stands where the record names a copy is what such a copy
// is: a regular file (no link, no folder, nothing else), the user's own
// (unless run by the superuser, who may have given it the replaced file's
// owner). What it holds is not asked: after a power loss a copy cut short
// may hold anything.
bool isOwnCopy(const struct stat& there)
{
    return S_ISREG(there.st_mode) && (there.st_uid == ::geteuid() || ::geteuid() == 0);
}

} // namespace

void removeRecordedCopies()
{
    QStringList left;
    QStringList removed;
    QStringList kept;
    bool foreign = false;
    const QStringList recorded = recordedCopies(&foreign);
    if (foreign)
        writeUpdateLog(QStringLiteral("The record of copies under way ") + copiesRecordPath()
                       + QStringLiteral(" was not written in this data folder; nothing it names was removed and the "
                                        "record dropped"));
    for (const QString& copy : recorded) {
        struct stat there {};
        if (!namedAsOwnCopy(copy)) {
            kept << copy;
            continue;
        }
        if (::lstat(QFile::encodeName(copy).constData(), &there) != 0)
            continue;
        if (!isOwnCopy(there)) {
            kept << copy;
            continue;
        }
        // A copy from a source kept in write-ahead mode is put back on the
        // rollback journal at its end, through a log of its own for a
        // moment: SQLite removes what it left there.
        if (QFileInfo::exists(db::writeAheadLogOf(copy)))
            settleBeside(copy);
        if (QFile::remove(copy))
            removed << copy;
        else
            left << copy;
    }
    writeCopiesRecord(left, nullptr);
    if (!kept.isEmpty())
        writeUpdateLog(QStringLiteral("The record of copies under way named what is no copy Arquebel makes; it was "
                                      "left as it is and the record dropped: ")
                       + kept.join(QStringLiteral(", ")));
    if (!removed.isEmpty())
        writeUpdateLog(QStringLiteral("Partial copies a stopped backup left were removed: ")
                       + removed.join(QStringLiteral(", ")));
}

} // namespace arq

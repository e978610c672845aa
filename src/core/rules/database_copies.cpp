#include "core/rules/database_copies.h"

#include "core/rules/connections.h"
#include "platform/data_folder.h"
#include "platform/db/online_backup.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace arq {

namespace {

// How long settling a journal beside a backup's target waits for a program
// that holds that file.
constexpr int kSettleWaitMs = 5000;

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

// The program's own databases in the data folder.
enum class OwnDatabase { None, Collection, Security, EmptyCollection };

OwnDatabase ownDatabaseAt(const QString& path)
{
    const struct {
        OwnDatabase kind;
        QString file;
    } own[] = {
        {OwnDatabase::Collection, collectionDbPath()},
        {OwnDatabase::Security, securityDbPath()},
        {OwnDatabase::EmptyCollection, dataPath(QStringLiteral("clearARQB.db"))},
    };
    for (const auto& o : own)
        if (sameFileOnDisk(path, o.file))
            return o.kind;
    return OwnDatabase::None;
}

// The name of a temporary copy beside its target: ".<target>.arqb-XXXXXX.tmp";
// the name an earlier version gave it (".<target>.XXXXXX.tmp") is known for
// that target alone. A copy is written without a journal.
bool isLeftTempFile(const QString& name, const QString& targetName)
{
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.arqb-[A-Za-z0-9]{6}\\.tmp$"));
    if (ours.match(name).hasMatch())
        return true;
    if (targetName.isEmpty())
        return false;
    const QRegularExpression earlier(QStringLiteral("^\\.") + QRegularExpression::escape(targetName)
                                     + QStringLiteral("\\.[A-Za-z0-9]{6}\\.tmp$"));
    return earlier.match(name).hasMatch();
}

bool besideStands(const QString& path)
{
    return QFileInfo::exists(db::journalOf(path)) || QFileInfo::exists(db::writeAheadLogOf(path));
}

// Has SQLite settle what stands beside the database file at path: a
// journal a save cut short left is rolled back and removed (one of a file
// that is gone or empty is removed), a write-ahead log is copied into the
// file and removed. A program that still writes the file keeps its journal.
// The file is made (empty) when it is not there. SQLite's words when it
// could not open or read the file.
QString settleBeside(const QString& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kSettleWaitMs);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    const QString words = rc == SQLITE_OK ? QString() : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return words;
}

// Removes the temporary copies of backups that were stopped in the folder
// (those of targetName by the earlier name as well). The paths removed.
QStringList removeLeftTempFilesIn(const QString& folderPath, const QString& targetName)
{
    const QDir folder(folderPath);
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList removed;
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !isLeftTempFile(entry.fileName(), targetName))
            continue;
        // A copy from a source kept in write-ahead mode is put back on the
        // rollback journal at its end, through a log of its own for a
        // moment: SQLite removes what it left there.
        if (QFileInfo::exists(db::writeAheadLogOf(entry.filePath())))
            settleBeside(entry.filePath());
        if (QFile::remove(entry.filePath()))
            removed << entry.filePath();
    }
    return removed;
}

// An empty file with a unique name in the folder, the owner's only (kept
// until removed).
QString makeTempFile(const QString& folder, const QString& baseName, db::DbError* error)
{
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".%1.arqb-XXXXXX.tmp").arg(baseName)));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        setError(error, db::fileErrorNumber(temp.error()), temp.errorString());
        return {};
    }
    const QString name = temp.fileName();
    temp.close();
    return name;
}

// Renames our own finished copy into place (same folder), replacing the
// file there at once, and syncs the folder.
bool renameInto(const QString& source, const QString& target, db::DbError* error)
{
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
    const QString file = QStringLiteral("The file ") + path;
    const QString elsewhere = QStringLiteral("  Choose another name or folder; nothing has been changed.");
    switch (ownDatabaseAt(path)) {
    case OwnDatabase::Collection:
        return file + QStringLiteral(" is your collection database (arqb.db) itself: a backup must be a file of its "
                                     "own.")
            + elsewhere;
    case OwnDatabase::Security:
        return file + QStringLiteral(" is Arquebel's security database (security.db), which holds the user "
                                     "accounts: a backup written there would destroy them.")
            + elsewhere;
    case OwnDatabase::EmptyCollection:
        return file + QStringLiteral(" is the empty collection (clearARQB.db) that Clear puts in place of your "
                                     "collection: a backup written there would keep Clear from emptying it.")
            + elsewhere;
    case OwnDatabase::None:
        break;
    }
    return {};
}

QString restoreSourceRefusal(const QString& path)
{
    const QString file = QStringLiteral("The file ") + path;
    const QString choose = QStringLiteral("  Choose a backup file to restore from; your database has not been changed.");
    switch (ownDatabaseAt(path)) {
    case OwnDatabase::Collection:
        return file + QStringLiteral(" is your collection database (arqb.db) itself, not a backup of it.") + choose;
    case OwnDatabase::Security:
        return file + QStringLiteral(" is Arquebel's security database (security.db), which holds the user "
                                     "accounts, not a collection.")
            + choose;
    case OwnDatabase::EmptyCollection:
    case OwnDatabase::None:
        break;
    }
    return {};
}

namespace {

// Copies source into a hidden temporary file beside target and renames it
// into place, after what stands beside target is settled.
bool copyThroughTemporaryFile(const QString& source, const QString& target, db::DbError* error)
{
    const QFileInfo info(target);
    removeLeftTempFilesIn(info.absolutePath(), info.fileName());

    // SQLite would roll a journal standing beside target back onto the copy
    // once it is in place (or play a log into it): it is settled on the
    // file it belongs to first, or the backup refused.
    bool madeEmpty = false;
    if (besideStands(target)) {
        const bool existed = QFileInfo::exists(target);
        const QString words = settleBeside(target);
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
        if (!temp.isEmpty())
            QFile::remove(temp);
        if (madeEmpty && QFileInfo(target).size() == 0)
            QFile::remove(target);
        return false;
    };
    const QString temp = makeTempFile(info.absolutePath(), info.fileName(), error);
    if (temp.isEmpty())
        return undo(temp);
    if (!toldIfStopped(db::copyDatabase(source, temp, db::CopyTarget::OwnFile, error, endSignalPending), error)
        || !renameInto(temp, target, error))
        return undo(temp);
    return true;
}

} // namespace

bool backupDatabase(const QString& source, const QString& target, db::DbError* error)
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
    return copyThroughTemporaryFile(source, target, error);
}

bool replaceCollectionDatabase(const QString& source, db::DbError* error, db::LockWait* lockWait)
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
                                                 lockWait),
                             error);
    return copyThroughTemporaryFile(source, target, error);
}

void removeStoppedBackupCopies(const QString& folder)
{
    const QStringList removed = removeLeftTempFilesIn(folder, QString());
    if (!removed.isEmpty())
        writeUpdateLog(QStringLiteral("Partial copies a stopped backup left were removed: ")
                       + removed.join(QStringLiteral(", ")));
}

} // namespace arq

#include "core/rules/compact.h"

#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "platform/db/connection.h"
#include "platform/db/lock_wait.h"
#include "platform/db/temp_folder.h"
#include "platform/file_owner.h"
#include "platform/prompt.h"
#include "platform/update_log.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace arq {

CompactionFiles compactionFiles(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const QString ext = info.suffix();
    CompactionFiles f;
    f.database = databasePath;
    f.safetyCopy = stem + QStringLiteral("PreRCBackup.") + ext;
    return f;
}

namespace {

// Where a compaction failed: the safety copy, the check of the collection,
// the compaction itself.
enum Location { SafetyCopy = 1, Check, Compaction };

// What the failure did to the safety copy: one made by this run is of no
// more use once SQLite has rolled back what the compaction began; one of an
// earlier run stays.
enum class MadeSafetyCopy { No, Yes };

// The failure told in the program's words: what was not done, the cause,
// under a title that names the step that ran; written to the update log
// as it is told.
bool reportFailure(Location at, const CompactionFiles& f, const db::DbError& error, RuleNotice* failure,
                   MadeSafetyCopy made)
{
    QString lead;
    QString title;
    switch (at) {
    case SafetyCopy:
        lead = QStringLiteral("The safety copy %1 could not be made; the collection was not compacted.")
                   .arg(f.safetyCopy);
        title = QStringLiteral("Error Encountered While Making the Safety Copy");
        break;
    case Check:
        lead = QStringLiteral("The collection %1 did not pass its check; it was not compacted.").arg(f.database);
        title = QStringLiteral("Error Encountered While Checking Database Integrity");
        break;
    case Compaction:
        lead = QStringLiteral("The collection %1 could not be compacted; it is kept as it was.").arg(f.database);
        title = QStringLiteral("Error Encountered While Compacting the Collection");
        break;
    }
    const QString message = lead + QLatin1Char('\n') + db::errorDetail(error);
    *failure = {message, Icon::Critical, title};
    writeUpdateLog(QStringLiteral("Error, CompactDB; ") + message);
    if (made == MadeSafetyCopy::Yes)
        QFile::remove(f.safetyCopy);
    return false;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The room a compaction needs, by disk: SQLite's rebuilt copy (about the
// file's size) in its temporary folder, unless it keeps it in memory; in
// the data folder the safety copy (whole beside the one it replaces, then
// in its place) and SQLite's journal of the rewrite (up to the file's size).
struct Room {
    QString where;    // the folder (or folders) in the message's words
    qint64 needed = 0;
    qint64 free = -1;
};

dev_t diskOf(const QString& folder)
{
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

QList<Room> roomNeeded(const CompactionFiles& f, const db::TempStore& temp)
{
    const qint64 size = QFileInfo(f.database).size();
    const qint64 oldCopy = QFileInfo(f.safetyCopy).size();
    const QString dataFolder = QFileInfo(f.database).absolutePath();
    Room data{QStringLiteral("the data folder ") + dataFolder, std::max(size, 2 * size - oldCopy), -1};
    if (temp.inMemory || temp.folder.isEmpty()) {
        data.free = freeSpaceOf(dataFolder);
        return {data};
    }
    const QString tempWords = QStringLiteral("SQLite's temporary folder ") + temp.folder;
    // One disk holds both: their needs together against its one free room,
    // told as the data folder's.
    if (diskOf(temp.folder) == diskOf(dataFolder))
        return {{data.where, data.needed + size, freeSpaceOf(dataFolder)}};
    data.free = freeSpaceOf(dataFolder);
    return {{tempWords, size, freeSpaceOf(temp.folder)}, data};
}

// The refusal of a compaction that has not the room it needs, or nullopt:
// a few short lines (what was refused, the folder with the room needed and
// free), logged as it is told.
std::optional<RuleNotice> lackOfRoom(const QList<Room>& rooms)
{
    for (const Room& room : rooms) {
        if (room.free < 0 || room.free >= room.needed)
            continue;
        QString where = room.where;
        where[0] = where[0].toUpper();
        const QString text = QStringLiteral("arqb.db was not compacted for want of room.\r\n") + where
            + QStringLiteral(" needs about ") + sizeText(room.needed) + QStringLiteral("; ") + sizeText(room.free)
            + QStringLiteral(" is free.");
        writeUpdateLog(QStringLiteral("Error, CompactDB; ") + text);
        return RuleNotice{text, Icon::Critical, QStringLiteral("ARQB Compact Error")};
    }
    return std::nullopt;
}

// A rewrite that ran out of room: SQLite's words, with where the room was
// needed.
db::DbError withRoomNeeded(db::DbError error, const QList<Room>& rooms)
{
    if (!error.diskFull())
        return error;
    QStringList needs;
    for (const Room& room : rooms)
        needs << QStringLiteral("about ") + sizeText(room.needed) + QStringLiteral(" in ") + room.where;
    error.description += QStringLiteral(": compacting needs ") + needs.join(QStringLiteral(" and "))
        + QStringLiteral(".  Free some space there and compact again.");
    return error;
}

// Cancelled while another program held the collection: no failure of the
// compaction's own, nothing logged; the one who cancelled tells it.
bool cancelledByWatcher(const db::DbError& error, RuleNotice* failure)
{
    *failure = {error.description, Icon::None, QString()};
    return false;
}

} // namespace

std::optional<RuleNotice> compactionRoomRefusal()
{
    // Asked without reading arqb.db, which another program may hold.
    const QString path = collectionDbPath();
    if (!QFileInfo(path).isFile())
        return std::nullopt;   // told by the compaction itself
    return lackOfRoom(roomNeeded(compactionFiles(path), db::newConnectionTempStore()));
}

bool compactDatabase(RuleNotice* failure, db::LockWait* lockWait)
{
    const QString path = collectionDbPath();
    if (!QFileInfo(path).isFile()) {
        *failure = {QStringLiteral("File '") + path + QStringLiteral("' does not exist."), Icon::None,
                    QStringLiteral("ARQB DB Error")};
        return false;
    }
    const CompactionFiles files = compactionFiles(path);
    // The program's own connection for the compaction: it opens as every
    // connection of the program does, on the rollback journal, with a
    // journal a stopped save left rolled back and a write-ahead log applied.
    // Another program's hold on the file as it opens is waited for as the
    // rewrite's is.
    db::Connection conn;
    conn.setLockWait(lockWait);
    if (!conn.open(path))
        return lockWait && lockWait->cancelled()
            ? cancelledByWatcher(conn.lastError(), failure)
            : reportFailure(Compaction, files, conn.lastError(), failure, MadeSafetyCopy::No);
    useDurableJournal(conn);

    // Nothing is begun that the disks have not the room to finish.
    const QList<Room> rooms = roomNeeded(files, db::tempStoreOf(conn.handle()));
    if (std::optional<RuleNotice> refusal = lackOfRoom(rooms)) {
        *failure = *refusal;
        return false;
    }

    // The safety copy is the program's own file: never written through a
    // link in its place, nor over another user's file.
    struct stat there {};
    if (::lstat(QFile::encodeName(files.safetyCopy).constData(), &there) == 0)
        if (const QString problem = notOwnRegularFile(there.st_mode, there.st_uid); !problem.isEmpty())
            return reportFailure(SafetyCopy, files,
                                 {db::ErrPermissionDenied,
                                  QStringLiteral("The safety copy ") + files.safetyCopy
                                      + QStringLiteral(" is not written: ") + problem
                                      + QStringLiteral(".  Arquebel writes nothing through it; move it out of the "
                                                       "data folder and compact again.")},
                                 failure, MadeSafetyCopy::No);

    db::DbError error;
    if (!backupDatabase(files.database, files.safetyCopy, &error, lockWait))
        return reportFailure(SafetyCopy, files, error, failure, MadeSafetyCopy::No);

    if (!checkIntegrity(files.database, &error))
        return reportFailure(Check, files, error, failure, MadeSafetyCopy::Yes);
    if (conn.execute(QStringLiteral("VACUUM")))
        return true;
    if (lockWait && lockWait->cancelled()) {
        QFile::remove(files.safetyCopy);
        return cancelledByWatcher(conn.lastError(), failure);
    }
    return reportFailure(Compaction, files, withRoomNeeded(conn.lastError(), rooms), failure, MadeSafetyCopy::Yes);
}

} // namespace arq

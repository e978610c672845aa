#include "core/rules/compact.h"

#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "platform/update_log.h"

#include <QFile>
#include <QFileInfo>

namespace arq {

CompactionFiles compactionFiles(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const QString ext = info.suffix();
    CompactionFiles f;
    f.database = databasePath;
    f.workFile = stem + QStringLiteral("Compress.") + ext;
    f.safetyCopy = stem + QStringLiteral("PreRCBackup.") + ext;
    return f;
}

namespace {

// Where a compaction failed: the safety copy, the compaction.
enum Location { SafetyCopy = 1, Compaction = 2 };

QString locationText(Location at, const CompactionFiles& f)
{
    switch (at) {
    case SafetyCopy:
        return QStringLiteral("occurred while copying database: ") + f.database + QStringLiteral(" to safety copy: ")
            + f.safetyCopy + QStringLiteral(".");
    case Compaction:
        return QStringLiteral("occurred while attempting to compress database: ") + f.database
            + QStringLiteral(" into database: ") + f.workFile + QStringLiteral(".");
    }
    return {};
}

bool reportFailure(Location at, const CompactionFiles& f, const db::DbError& error, RuleNotice* failure)
{
    const QString message = QStringLiteral("Error ") + QString::number(error.number) + QLatin1Char(' ')
        + locationText(at, f) + QStringLiteral("\r\n") + QStringLiteral("ERROR LOCATION: ") + QString::number(at)
        + QStringLiteral("\r\n") + QStringLiteral("DESCRIPTION: ") + error.description;
    *failure = {message, Icon::None, QStringLiteral("Error Encountered While Checking Database Integrity")};
    writeUpdateLog(QStringLiteral("Error, CompactDB; ") + message);
    // SQLite rolled back whatever the compaction began: the database is as
    // it was, and the safety copy made for this run is of no more use.
    if (at != SafetyCopy)
        QFile::remove(f.safetyCopy);
    return false;
}

} // namespace

bool compactDatabase(RuleNotice* failure, db::LockWait* lockWait)
{
    const QString path = collectionDbPath();
    if (!QFileInfo(path).isFile()) {
        *failure = {QStringLiteral("File '") + path + QStringLiteral("' does not exist."), Icon::None,
                    QStringLiteral("ARQB DB Error")};
        return false;
    }
    const CompactionFiles files = compactionFiles(path);
    // A work file an earlier version left; no program of ours opens it.
    QFile::remove(files.workFile);

    // The program's own connection for the compaction: it opens as every
    // connection of the program does, on the rollback journal, with a
    // journal a stopped save left rolled back and a write-ahead log applied.
    db::Connection conn;
    db::DbError error;
    if (!conn.open(path)) {
        error = conn.lastError();
        return reportFailure(Compaction, files, error, failure);
    }
    useDurableJournal(conn);

    if (!backupDatabase(files.database, files.safetyCopy, &error))
        return reportFailure(SafetyCopy, files, error, failure);

    if (!checkIntegrity(files.database, &error))
        return reportFailure(Compaction, files, error, failure);
    conn.setLockWait(lockWait);
    if (!conn.execute(QStringLiteral("VACUUM")))
        return reportFailure(Compaction, files, conn.lastError(), failure);
    return true;
}

} // namespace arq

#include "core/rules/compact.h"

#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "platform/db/sqlite_files.h"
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
    f.workLock = db::journalOf(f.workFile);
    f.safetyCopy = stem + QStringLiteral("PreRCBackup.") + ext;
    return f;
}

namespace {

// Where a compaction failed: the safety copy, the compaction, the replacement.
enum Location { SafetyCopy = 1, Compaction = 2, Replacement = 3 };

QString locationText(Location at, const CompactionFiles& f)
{
    switch (at) {
    case SafetyCopy:
        return QStringLiteral("occurred while copying database: ") + f.database + QStringLiteral(" to safety copy: ")
            + f.safetyCopy + QStringLiteral(".");
    case Compaction:
        return QStringLiteral("occurred while attempting to compress database: ") + f.database
            + QStringLiteral(" into database: ") + f.workFile + QStringLiteral(".");
    case Replacement:
        return QStringLiteral("occurred while copying compressed database: ") + f.workFile
            + QStringLiteral(" to original database: ") + f.database + QStringLiteral(".");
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
    // The database itself was never touched: the compacted copy only ever
    // replaces it by a rename. What the run made is removed.
    QFile::remove(f.workFile);
    QFile::remove(f.workLock);
    if (at != SafetyCopy)
        QFile::remove(f.safetyCopy);
    return false;
}

} // namespace

bool compactDatabase(RuleNotice* failure)
{
    const QString path = collectionDbPath();
    if (!QFileInfo(path).isFile()) {
        *failure = {QStringLiteral("File '") + path + QStringLiteral("' does not exist."), Icon::None,
                    QStringLiteral("ARQB DB Error")};
        return false;
    }
    const CompactionFiles files = compactionFiles(path);

    // A work file left by an earlier run would make VACUUM INTO refuse.
    QFile::remove(files.workFile);
    QFile::remove(files.workLock);

    // The safety copy is the file's bytes: a journal or log another program
    // left beside it is settled into the file first. A file that cannot be settled is damaged; its
    // copy is made all the same, and the check below refuses to compact it.
    settleDatabase(files.database);
    db::DbError error;
    if (!replaceFileAtomically(files.database, files.safetyCopy, &error))
        return reportFailure(SafetyCopy, files, error, failure);

    if (!checkIntegrity(files.database, &error) || !vacuumInto(files.database, files.workFile, &error))
        return reportFailure(Compaction, files, error, failure);

    if (!renameOver(files.workFile, files.database, &error))
        return reportFailure(Replacement, files, error, failure);
    removeJournalFiles(files.database);
    QFile::remove(files.workLock);
    return true;
}

} // namespace arq

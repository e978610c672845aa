#include "core/rules/database_copies.h"

#include "core/rules/connections.h"
#include "platform/data_folder.h"
#include "platform/db/online_backup.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/end_signals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace arq {

namespace {

void setError(db::DbError* error, long long number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

// The name of a temporary copy beside its target: ".<target>.arqb-XXXXXX.tmp";
// the name an earlier version gave it (".<target>.XXXXXX.tmp") is known for
// that target alone. A copy is written without a journal, so nothing of
// SQLite's is ever beside it.
bool isLeftTempFile(const QString& name, const QString& targetName)
{
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.arqb-[A-Za-z0-9]{6}\\.tmp$"));
    if (ours.match(name).hasMatch())
        return true;
    const QRegularExpression earlier(QStringLiteral("^\\.") + QRegularExpression::escape(targetName)
                                     + QStringLiteral("\\.[A-Za-z0-9]{6}\\.tmp$"));
    return earlier.match(name).hasMatch();
}

// Removes the temporary copies a backup to a file of that folder left when
// it failed or was stopped with the program (a full disk, the computer's
// stop). Nothing else is touched.
void removeLeftTempFiles(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && isLeftTempFile(entry.fileName(), info.fileName()))
            QFile::remove(entry.filePath());
    }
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

// Renames our own finished copy into place (same folder) and syncs the
// folder. The target is never a database: one is written in place.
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

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool backupDatabase(const QString& source, const QString& target, db::DbError* error, db::LockWait* lockWait)
{
    if (!QFileInfo(source).isFile()) {
        setError(error, db::ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source));
        return false;
    }
    if (sameFile(source, target)) {
        setError(error, 75, QStringLiteral("%1 is the database itself.").arg(target));
        return false;
    }
    // The program asked to end (logout, shutdown) stops the copy: the
    // target stays as it was.
    const auto stop = [] { return endSignalPending(); };
    auto stopped = [error](bool copied) {
        if (!copied && endSignalPending())
            setError(error, 75, QStringLiteral("The backup was stopped: Arquebel is closing.  No backup file was made."));
        return copied;
    };
    removeLeftTempFiles(target);
    // A database there (the collection itself at a restore, an earlier
    // backup another program may have open), or a journal SQLite would roll
    // back onto whatever file stands there, is written through SQLite.
    if (db::isSqliteFile(target) || QFileInfo::exists(db::journalOf(target)))
        return stopped(db::copyDatabase(source, target, db::CopyTarget::LiveDatabase, error, stop, lockWait));

    const QString temp = makeTempFile(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), error);
    if (temp.isEmpty())
        return false;
    if (!stopped(db::copyDatabase(source, temp, db::CopyTarget::OwnFile, error, stop))
        || !renameInto(temp, target, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool replaceCollectionDatabase(const QString& source, db::DbError* error, db::LockWait* lockWait)
{
    if (!QFileInfo(source).isFile()) {
        setError(error, db::ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source));
        return false;
    }
    return backupDatabase(source, collectionDbPath(), error, lockWait);
}

} // namespace arq

#include "core/rules/database_copies.h"

#include "core/rules/connections.h"
#include "core/rules/private_db.h"
#include "platform/db/connection.h"
#include "platform/db/vacuum_copy.h"
#include "platform/end_signals.h"
#include "platform/owner_file.h"
#include "platform/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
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

using db::fileErrorNumber;

// The names of the temporary files a copy writes beside its target: the
// copy (".<target>.arqb-XXXXXX.tmp") and what SQLite writes beside it while
// it fills it (its "-journal"); the name an earlier version gave the copy
// (".<target>.XXXXXX.tmp") is known for that target alone.
const QString kTempSuffixes = QStringLiteral("(-journal|-wal|-shm)?");

bool isLeftTempFile(const QString& name, const QString& targetName)
{
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.arqb-[A-Za-z0-9]{6}\\.tmp") + kTempSuffixes
                                         + QLatin1Char('$'));
    if (ours.match(name).hasMatch())
        return true;
    const QRegularExpression earlier(QStringLiteral("^\\.") + QRegularExpression::escape(targetName)
                                     + QStringLiteral("\\.[A-Za-z0-9]{6}\\.tmp") + kTempSuffixes + QLatin1Char('$'));
    return earlier.match(name).hasMatch();
}

// Removes the temporary files a copy to a file of that folder left when it
// failed or was stopped with the program (a full disk, the computer's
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

// Removes a temporary copy and what SQLite wrote beside it.
void removeTempFile(const QString& temp)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(suffix));
}

// An empty file with a unique name in the folder (kept until removed).
QString makeTempFile(const QString& folder, const QString& baseName, db::DbError* error)
{
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".%1.arqb-XXXXXX.tmp").arg(baseName)));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        setError(error, fileErrorNumber(temp.error()), temp.errorString());
        return {};
    }
    const QString name = temp.fileName();
    temp.close();
    return name;
}

// Flushes a file's contents to disk.
bool syncFile(const QString& path)
{
    return db::syncToDisk(path);
}

void syncFolderOf(const QString& path)
{
    syncFile(QFileInfo(path).absolutePath());
}

// Reads every page of the open database (PRAGMA integrity_check): what it

} // namespace

bool settleDatabase(const QString& path, db::DbError* error)
{
    PrivateDb db(path, Access::Recovering);
    if (!db.isOpen()) {
        if (error)
            *error = db.error();
        return false;
    }
    QSqlQuery q(db.database());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))
        || !q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) {
        if (error)
            *error = db::Connection::fromSqlError(q.lastError());
        return false;
    }
    return true;
}

namespace {

bool copyInto(const QString& source, const QString& target, db::DbError* error, const std::function<bool()>& stop)
{
    PrivateDb db(source);
    if (!db.isOpen()) {
        if (error)
            *error = db.error();
        return false;
    }
    return db::vacuumInto(db.database(), target, error, stop);
}

} // namespace

bool vacuumInto(const QString& source, const QString& target, db::DbError* error)
{
    return copyInto(source, target, error, {});
}

bool renameOver(const QString& source, const QString& target, db::DbError* error)
{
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
    if (!QFileInfo(source).isFile()) {
        setError(error, db::ErrFileNotFound, QStringLiteral("File '%1' does not exist.").arg(source));
        return false;
    }
    removeLeftTempFiles(target);
    const QString temp = makeTempFile(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), error);
    if (temp.isEmpty())
        return false;
    // The program asked to end (logout, shutdown) stops the copy: what it
    // wrote goes, and the target stays as it was.
    const bool copied = copyInto(source, temp, error, [] { return endSignalPending(); });
    if (!copied && endSignalPending())
        setError(error, 75, QStringLiteral("The backup was stopped: Arquebel is closing.  No backup file was made."));
    if (!copied || !renameOver(temp, target, error)) {
        removeTempFile(temp);
        return false;
    }
    restrictFile(target);
    return true;
}

bool replaceFileAtomically(const QString& source, const QString& target, db::DbError* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QFileInfo::exists(source) ? (long long)db::ErrPermissionDenied : (long long)db::ErrFileNotFound,
                 QStringLiteral("%1: %2").arg(source, in.errorString()));
        return false;
    }
    const QString temp = makeTempFile(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), error);
    if (temp.isEmpty())
        return false;
    bool ok = true;
    {
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            setError(error, fileErrorNumber(out.error()), QStringLiteral("%1: %2").arg(temp, out.errorString()));
            ok = false;
        }
        const qint64 size = in.size();
        for (qint64 offset = 0; ok && offset < size; offset += 1 << 20) {
            const QByteArray chunk = in.read(std::min<qint64>(1 << 20, size - offset));
            if (chunk.isEmpty()) {
                setError(error, 75, QStringLiteral("%1: the file cannot be read").arg(source));
                ok = false;
            } else if (!writeWhole(out, chunk)) {
                setError(error, fileErrorNumber(out.error()), QStringLiteral("%1: %2").arg(temp, out.errorString()));
                ok = false;
            }
        }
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
    // Read through SQLite, so that what the source's journal still holds
    // comes along; the copy goes to a file beside the collection and takes
    // its place in one rename. The collection is settled first: no journal
    // or log of the file it replaces is left to be played into the copy.
    const QString target = collectionDbPath();
    settleDatabase(target);   // a file that cannot be settled is replaced all the same
    if (!backupDatabase(source, target, error))
        return false;
    removeJournalFiles(target);
    return true;
}

} // namespace arq
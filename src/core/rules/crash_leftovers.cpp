#include "core/rules/crash_leftovers.h"

#include "core/rules/db_maintenance.h"
#include "core/rules/instance_lock.h"
#include "platform/data_folder.h"
#include "platform/db/vacuum_copy.h"
#include "platform/update_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arq {

namespace {

// Where SQLite takes its locks (os_unix.c): the bytes of the database file
// from the pending byte on, and the byte of the write-ahead index whose
// shared lock every connection of the database holds while it is open.
constexpr off_t kDatabaseLockBytes = 0x40000000;
constexpr off_t kDatabaseLockLength = 512;
constexpr off_t kIndexOpenByte = 128;
// The first bytes of a rollback journal that holds changes.
constexpr char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
// Less room than this is a full disk, as at the start.
constexpr qint64 kRoomToSpare = 64 * 1024;

// Whether another process holds a lock on those bytes of the file. Opening
// and closing the file here would let go of this process's own locks on it:
// no connection of this process has it open yet.
bool lockedByAnother(const QString& path, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool startsWithJournalMagic(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray(kJournalMagic, 8);
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The kept folders of the data file, oldest first.
QStringList keptFolders(const QString& database)
{
    const QFileInfo db(database);
    return QDir(db.absolutePath())
        .entryList({db.fileName() + QStringLiteral(" as found *")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Copies source to target (a new file) whole, 0600, flushed to disk.
bool copyWhole(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = target + QStringLiteral(": ") + out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = source + QStringLiteral(": ") + in.errorString();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *error = target + QStringLiteral(": ") + out.errorString();
            return false;
        }
    }
    if (!out.flush() || !db::syncToDisk(target)) {
        *error = target + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

QString waitingText(const Leftovers& left)
{
    return left.subject + QStringLiteral(" has changes left in ") + left.log
        + QStringLiteral(" when Arquebel or the computer stopped.  Before they are applied, Arquebel keeps a copy "
                         "of the files as they are");
}

// The log files found, as the user would remove them.
QString logFilesText(const Leftovers& left)
{
    QStringList logs = left.files.mid(1);
    if (logs.size() < 2)
        return logs.value(0);
    const QString last = logs.takeLast();
    return logs.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString keptCopyText(const Leftovers& left)
{
    return QStringLiteral("a copy of them is kept in ") + left.kept
        + QStringLiteral(".  Arquebel never removes a kept copy: remove it yourself when you no longer need it.");
}

} // namespace

Leftovers findLeftovers(const QString& path, const QString& subject)
{
    Leftovers left;
    left.database = path;
    left.subject = subject;
    const QFileInfo db(path);
    if (!db.isFile() || !db.isWritable() || !QFileInfo(db.absolutePath()).isWritable())
        return left;
    const QString wal = path + QStringLiteral("-wal");
    const QString index = path + QStringLiteral("-shm");
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo(wal).size() > 0) {
        // A connection that has the database open holds the index's lock.
        if (QFileInfo::exists(index) && lockedByAnother(index, kIndexOpenByte, 1))
            return left;
        left.log = wal;
        left.files = {path, wal};
        if (QFileInfo::exists(index))
            left.files << index;
    } else if (QFileInfo(journal).size() > 0 && startsWithJournalMagic(journal)) {
        // A writer that still runs holds its lock on the database file.
        if (lockedByAnother(path, kDatabaseLockBytes, kDatabaseLockLength))
            return left;
        left.log = journal;
        left.files = {path, journal};
    } else {
        return left;
    }
    left.ownership = db::logOwnership(path);
    return left;
}

QString keepLeftovers(Leftovers& left)
{
    const QFileInfo db(left.database);
    const QString folder = db.absolutePath();
    const QStringList kept = keptFolders(left.database);
    if (kept.size() >= kMostKeptCopies)
        return waitingText(left) + QStringLiteral(", but it already keeps ") + QString::number(kept.size())
            + QStringLiteral(" such copies in ") + folder + QStringLiteral(": ") + kept.join(QStringLiteral(", "))
            + QStringLiteral(".  Arquebel never removes them: remove those you no longer need and start Arquebel "
                             "again.  Nothing has been changed.");
    qint64 size = 0;
    for (const QString& file : left.files)
        size += QFileInfo(file).size();
    // The copy, and room to put the files back from it.
    const qint64 needed = 2 * size + kRoomToSpare;
    const qint64 room = freeSpaceOf(folder);
    if (room >= 0 && room < needed)
        return waitingText(left) + QStringLiteral(", which needs ") + sizeText(needed)
            + QStringLiteral(" of free space, but the disk that holds ") + folder + QStringLiteral(" has only ")
            + sizeText(room) + QStringLiteral(" free.  Free some space on it and start Arquebel again.  Nothing has "
                                              "been changed.");

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString target = folder + QLatin1Char('/') + db.fileName() + QStringLiteral(" as found ") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + QLatin1Char('/') + db.fileName() + QStringLiteral(" as found ") + stamp
            + QStringLiteral(" (%1)").arg(n);
    QString error;
    bool ok = QDir().mkdir(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ok)
        error = target + QStringLiteral(": the folder cannot be made");
    for (const QString& file : left.files) {
        if (ok)
            ok = copyWhole(file, target + QLatin1Char('/') + fileName(file), &error);
    }
    if (!ok) {
        for (const QString& file : left.files)
            QFile::remove(target + QLatin1Char('/') + fileName(file));
        QDir().rmdir(target);
        writeUpdateLog(errorLine(QStringLiteral("keepLeftovers"), 75, error));
        return waitingText(left) + QStringLiteral(", and that copy could not be made (") + error
            + QStringLiteral(").  Nothing has been changed.");
    }
    db::syncToDisk(target);
    db::syncToDisk(folder);
    left.kept = target;
    QStringList names;
    for (const QString& file : left.files)
        names << fileName(file);
    writeUpdateLog(QStringLiteral("Files left when Arquebel or the computer stopped kept as found (")
                   + names.join(QStringLiteral(", ")) + QStringLiteral(") in ") + target);
    return {};
}

bool putLeftoversBack(const Leftovers& left, QString* error)
{
    if (!left.wasKept()) {
        *error = QStringLiteral("no copy was kept");
        return false;
    }
    for (const QString& file : left.files) {
        db::DbError e;
        if (!replaceFileAtomically(left.kept + QLatin1Char('/') + fileName(file), file, &e)) {
            *error = e.description;
            return false;
        }
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString file = left.database + QLatin1String(suffix);
        if (!left.files.contains(file))
            QFile::remove(file);
    }
    return true;
}

QString foreignLogText(const Leftovers& left)
{
    return left.subject
        + QStringLiteral(" is not the file Arquebel was using when it or the computer stopped: it was copied over "
                         "or replaced since, and the changes left in ")
        + left.log
        + QStringLiteral(" belong to the file it replaced.  Arquebel has not applied them: the files are as they "
                         "were found, and ")
        + keptCopyText(left) + QStringLiteral("  To open ") + left.database
        + QStringLiteral(" as it is now, remove ") + logFilesText(left) + QStringLiteral(" and start Arquebel again.");
}

QString failedAfterLeftoversText(const Leftovers& left, const QString& problem, bool damaged)
{
    if (!damaged)
        return problem + QStringLiteral("  The files have been put back as they were found, with the changes left in ")
            + left.log + QStringLiteral(" when Arquebel or the computer stopped, and ") + keptCopyText(left);
    return left.subject + QStringLiteral(" is damaged once the changes left in ") + left.log
        + QStringLiteral(" when Arquebel or the computer stopped are applied to it: most likely the file was copied "
                         "over or replaced since, and those changes belong to the file it replaced.  The files have "
                         "been put back as they were found, and ")
        + keptCopyText(left) + QStringLiteral("  To open ") + left.database
        + QStringLiteral(" as it is now, remove ") + logFilesText(left)
        + QStringLiteral(" and start Arquebel again; should it still be refused, put a backup copy of it in its "
                         "place.");
}

QString dataFileProblemAfterStop(const QString& path, const QString& subject, FileScan scan,
                                 const DataFileCheck& check)
{
    Leftovers left = findLeftovers(path, subject);
    if (left.found()) {
        if (QString refusal = keepLeftovers(left); !refusal.isEmpty())
            return refusal;
        if (left.ownership == db::LogOwnership::Foreign)
            return foreignLogText(left);
        scan = FileScan::Whole;
    }
    bool damaged = false;
    const QString problem = check(path, scan, &damaged);
    if (problem.isEmpty() || !left.found())
        return problem;
    writeUpdateLog(QStringLiteral("Error, Main; ") + problem);
    QString error;
    if (!putLeftoversBack(left, &error)) {
        writeUpdateLog(errorLine(QStringLiteral("putLeftoversBack"), 75, error));
        return problem + QStringLiteral("  The files as they were found, with the changes left in ") + left.log
            + QStringLiteral(" when Arquebel or the computer stopped, are kept in ") + left.kept
            + QStringLiteral(", but they could not be put back (") + error
            + QStringLiteral(").  Arquebel never removes a kept copy.");
    }
    return failedAfterLeftoversText(left, problem, damaged);
}

} // namespace arq

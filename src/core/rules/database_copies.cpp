#include "core/rules/database_copies.h"

#include "core/rules/connections.h"
#include "core/rules/instance_lock.h"
#include "platform/data_folder.h"
#include "platform/db/lock_wait.h"
#include "platform/db/online_backup.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/end_signals.h"
#include "platform/file_owner.h"
#include "platform/owner_file.h"
#include "platform/update_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
// this is one the system refuses to follow ("too many levels of symbolic
// links"), which is also what it says of a chain that leads round in a
// circle.
constexpr int kMostLinks = 40;
// Links walked at most to tell a chain that leads round in a circle from
// one that is only longer than the system follows.
constexpr int kLinksWalked = 4096;

// Where the symbolic links at a path lead.
struct LinkEnd {
    enum How {
        Reached,   // a file (standing or not) at the end of at most kMostLinks links
        Circle,    // the links lead round in a circle
        TooMany,   // more links than the system follows, ending or not
        Unreadable // a link whose target the system does not give whole
    };
    How how = Reached;
    QString file;   // the file reached: the path itself when it is no link
};

// The target of the link at `link` as the system reads it: a relative one
// from the link's folder. Empty when it cannot be read, or not whole.
QString linkTarget(const QString& link)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    const QString next = QFile::decodeName(target);
    if (next.startsWith(QLatin1Char('/')))
        return next;
    const QString folder = QFileInfo(link).absolutePath();
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return (resolved.isEmpty() ? folder : resolved) + QLatin1Char('/') + next;
}

// Walks the symbolic links at path one by one (readlink), as far as
// kLinksWalked: the file at their end (a link to a link too, each link
// staying as it is, as they are the owner's), whether that file stands yet
// or not; or a circle (a link met again), or a chain longer than the system
// follows.
LinkEnd walkLinks(const QString& path)
{
    QString at = path;
    QSet<QPair<quint64, quint64>> seen;
    for (int links = 0; links <= kLinksWalked; ++links) {
        struct stat there {};
        if (::lstat(QFile::encodeName(at).constData(), &there) != 0 || !S_ISLNK(there.st_mode)) {
            if (links > kMostLinks)
                return {LinkEnd::TooMany, at};
            if (links == 0)
                return {LinkEnd::Reached, at};
            const QString place = placeOf(at);
            return {LinkEnd::Reached, place.isEmpty() ? at : place};
        }
        const QPair<quint64, quint64> link{quint64(there.st_dev), quint64(there.st_ino)};
        if (seen.contains(link))
            return {LinkEnd::Circle, at};
        seen.insert(link);
        const QString next = linkTarget(at);
        if (next.isEmpty())
            return {LinkEnd::Unreadable, at};   // never renamed over: the link stays the owner's
        at = next;
    }
    return {LinkEnd::TooMany, at};
}

// The file a backup to path writes: path itself, or the file at the end of
// the symbolic links there. A chain the system does not follow gives the
// link where the walk stopped.
QString fileBehind(const QString& path)
{
    return walkLinks(path).file;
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

// The system's cause of a failed call, in lower case, as the middle of a
// sentence gives it: "permission denied".
QString systemWords(int cause)
{
    QString words = QString::fromLocal8Bit(std::strerror(cause));
    if (!words.isEmpty())
        words[0] = words[0].toLower();
    return words;
}

// What stands at the record's place, asked without following a link:
// empty when nothing does or a regular file of the user's, else why it is
// not the program's record.
QString recordPlaceRefusal(struct stat* there = nullptr)
{
    struct stat place {};
    if (::lstat(QFile::encodeName(copiesRecordPath()).constData(), &place) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("it cannot be read (") + systemWords(errno) + u')';
    if (there)
        *there = place;
    return notOwnRegularFile(place.st_mode, place.st_uid);
}

// What a backup tells when what stands at the record's place is not the
// program's record: the copy is not begun.
QString recordRefusal(const QString& problem)
{
    return QStringLiteral("The record of copies under way ") + copiesRecordPath() + QStringLiteral(" cannot be used: ")
        + problem + QStringLiteral(".  Arquebel writes nothing through it; move it out of the data folder and try "
                                   "again.");
}

// The record as read: the copies it names when this data folder wrote it.
struct RecordRead {
    QStringList copies;
    bool foreign = false;   // written in another data folder: it names no copy of this program's
    QString refusal;        // why it was not read (notOwnRegularFile); nothing is written through it then
};

// Reads the record, opened without following a link and asked again once
// open: a link, a named pipe or a device, a folder, or a file of another
// user's in its place is not read (nothing waits on it either).
RecordRead readCopiesRecord()
{
    RecordRead read;
    struct stat there {};
    read.refusal = recordPlaceRefusal(&there);
    if (!read.refusal.isEmpty() || there.st_ino == 0)
        return read;
    const QByteArray name = QFile::encodeName(copiesRecordPath());
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read.refusal = errno == ELOOP ? QStringLiteral("it is a symbolic link")
                                      : QStringLiteral("it cannot be read (") + systemWords(errno) + u')';
        return read;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != there.st_dev || opened.st_ino != there.st_ino
        || !notOwnRegularFile(opened.st_mode, opened.st_uid).isEmpty()) {
        ::close(fd);
        read.refusal = QStringLiteral("it was replaced as it was opened");
        return read;
    }
    QFile record;
    if (!record.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        read.refusal = QStringLiteral("it cannot be read (") + record.errorString() + u')';
        return read;
    }
    const QByteArray bytes = record.readAll();
    if (record.error() != QFileDevice::NoError) {
        read.refusal = QStringLiteral("it cannot be read (") + record.errorString() + u')';
        return read;
    }
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != recordHeading())
        read.foreign = true;
    else
        read.copies = lines;
    return read;
}

// Writes the record whole (a new file of the owner's only beside it,
// flushed and renamed into place, the folder flushed after), or removes it
// when nothing is under way. What stands in its place is asked first: a
// link, anything but a regular file, or another user's file is refused and
// left as it is; nothing is written through a link (the rename replaces
// the name, never what a link there leads to).
bool writeCopiesRecord(const QStringList& copies, db::DbError* error)
{
    const QString path = copiesRecordPath();
    const QByteArray name = QFile::encodeName(path);
    if (const QString problem = recordPlaceRefusal(); !problem.isEmpty()) {
        setError(error, db::ErrPermissionDenied, recordRefusal(problem));
        return false;
    }
    if (copies.isEmpty()) {
        if (::unlink(name.constData()) == 0 || errno == ENOENT)
            return true;
        setError(error, 75, QStringLiteral("The record %1 cannot be removed: %2.").arg(path, systemWords(errno)));
        return false;
    }
    QByteArray temp = name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, errno == EACCES || errno == EPERM ? (long long)db::ErrPermissionDenied : 75LL,
                 QStringLiteral("The record %1 cannot be written: %2.").arg(path, systemWords(errno)));
        return false;
    }
    const QByteArray bytes =
        (QStringList{recordHeading()} + copies).join(QLatin1Char('\n')).append(QLatin1Char('\n')).toUtf8();
    bool written = false;
    {
        QFile file;
        written = file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            && writeWhole(file, bytes);
    }
    written = written && ::fsync(fd) == 0;
    int cause = written ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && written) {
        written = false;
        cause = errno;
    }
    if (written && ::rename(temp.constData(), name.constData()) != 0) {
        written = false;
        cause = errno;
    }
    if (!written) {
        ::unlink(temp.constData());
        setError(error, 75, QStringLiteral("The record %1 cannot be written: %2.").arg(path, systemWords(cause)));
        return false;
    }
    db::syncToDisk(QFileInfo(path).absolutePath());
    return true;
}

bool recordCopy(const QString& copy, db::DbError* error)
{
    RecordRead read = readCopiesRecord();
    if (!read.refusal.isEmpty()) {
        setError(error, db::ErrPermissionDenied, recordRefusal(read.refusal));
        return false;
    }
    read.copies << copy;
    return writeCopiesRecord(read.copies, error);
}

// Takes a copy out of the record once it is renamed into place or
// removed; a record that cannot be written then is told in the update log
// (the start removes only what is a copy still).
void forgetCopy(const QString& copy)
{
    RecordRead read = readCopiesRecord();
    db::DbError error;
    if (!read.refusal.isEmpty())
        error.description = recordRefusal(read.refusal);
    else if (read.copies.removeAll(copy) > 0)
        writeCopiesRecord(read.copies, &error);
    if (error.isError())
        writeUpdateLog(QStringLiteral("The copy ") + escapedForLog(copy)
                       + QStringLiteral(" was not taken out of the record of copies under way: ")
                       + escapedForLog(error.description));
}

// A new empty file, the owner's only, beside the file a copy is for:
// ".<name>.arqb-XXXXXX.tmp", recorded before it is made. Its path, or
// empty with the error.
QString makeRecordedCopy(const QString& chosenFolder, const QString& baseName, db::DbError* error)
{
    // Recorded by the folder's own path (no link on the way): the start
    // removes a copy only from there.
    const QString resolved = QFileInfo(chosenFolder).canonicalFilePath();
    const QString folder = resolved.isEmpty() ? chosenFolder : resolved;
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

// The refusal of a backup to chosen whose symbolic links the system does
// not follow: a circle, or a chain longer than it follows (which the
// system tells in the words of a circle), each told as what it is. Empty
// when the links reach a file, standing or not.
QString linksRefusal(const QString& chosen, LinkEnd::How how)
{
    QString why;
    switch (how) {
    case LinkEnd::Reached: return {};
    case LinkEnd::Circle: why = QStringLiteral("its links lead round in a circle"); break;
    case LinkEnd::TooMany:
        why = QStringLiteral("it leads through more than %1 symbolic links, more than the system follows")
                  .arg(kMostLinks);
        break;
    case LinkEnd::Unreadable: why = QStringLiteral("the system does not tell where its link leads"); break;
    }
    return QStringLiteral("The backup cannot replace ") + chosen + QStringLiteral(": ") + why
        + QStringLiteral(".  Choose another name or folder; nothing has been changed.");
}

// Why a backup may not replace the file at target (the file behind the
// links of the chosen name), as the system judges the user who runs the
// program: a file they may not write is refused, as the folder's own
// permission to rename over it does not make it theirs. Empty when it may
// be written or is not there yet.
QString replaceRefusal(const QString& target)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return {};
    const int cause = errno;
    QString why = QStringLiteral("you may not write to that file");
    if (cause == EACCES) {
        // A folder on the way that the user may not look into refuses the
        // file's check too: that folder is named, the outermost first.
        const QString absolute = QFileInfo(target).absoluteFilePath();
        for (qsizetype at = absolute.indexOf(u'/', 1); at > 0; at = absolute.indexOf(u'/', at + 1)) {
            const QString folder = absolute.left(at);
            if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0) {
                why = QStringLiteral("you may not look into the folder ") + folder;
                break;
            }
        }
    } else {
        why = systemWords(cause);
    }
    return QStringLiteral("The backup cannot replace ") + target + QStringLiteral(": ") + why
        + QStringLiteral(".  Choose another name or folder; nothing has been changed.");
}

// Copies source into a hidden temporary file beside target (beside the
// file a link there points to) and renames it into place, after what
// stands beside target is settled. The copy is recorded in the data folder
// while it is under way: a record that is not the program's own file (a
// link, say) refuses the copy before anything is done.
bool copyThroughTemporaryFile(const QString& source, const QString& chosen, db::DbError* error,
                              db::LockWait* sourceWait = nullptr, db::LockWait* targetWait = nullptr)
{
    if (const QString problem = recordPlaceRefusal(); !problem.isEmpty()) {
        setError(error, db::ErrPermissionDenied, recordRefusal(problem));
        return false;
    }
    const LinkEnd end = walkLinks(chosen);
    const QString target = end.file;
    const QFileInfo info(target);
    for (const QString& refusal : {linksRefusal(chosen, end.how), replaceRefusal(target)})
        if (!refusal.isEmpty()) {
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
// an absolute path with nothing to resolve (no "..", no doubled slash) and
// no control character (a NUL would cut the name short), named as
// makeRecordedCopy names its copies.
bool namedAsOwnCopy(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^\\..+\\.arqb-[A-Za-z0-9]{6}\\.tmp$"));
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return QFileInfo(path).isAbsolute() && QDir::cleanPath(path) == path && !path.contains(control)
        && name.match(QFileInfo(path).fileName()).hasMatch();
}

// Whether what stands where the record names a copy is what such a copy
// is: a regular file (no link, no folder, nothing else) of the user who
// runs the program (the superuser too removes only its own). What it holds
// is not asked: after a power loss a copy cut short may hold anything.
bool isOwnCopy(const struct stat& there)
{
    return S_ISREG(there.st_mode) && there.st_uid == ::geteuid();
}

// What became of a copy the record names.
enum class CopyFate { Gone, Removed, Kept, Left };

// Removes the copy at path (named as the program names its copies) when
// it is one: asked of its folder, which is the place the program made it
// in (the folder's own path, no link on the way) and is opened without
// following a link, and removed from that folder. Anything else stays
// (Kept); a copy the system does not let go stays recorded (Left).
CopyFate removeOwnCopy(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString place = QFileInfo(folder).canonicalFilePath();
    if (place.isEmpty()) {
        // Gone only when the folder is; one the system did not let us look
        // into keeps its copy recorded.
        struct stat folderThere {};
        return ::lstat(QFile::encodeName(folder).constData(), &folderThere) != 0 && errno == ENOENT
            ? CopyFate::Gone
            : CopyFate::Left;
    }
    if (place != folder)
        return CopyFate::Kept;
    const int at = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return errno == ENOENT ? CopyFate::Gone : errno == ELOOP || errno == ENOTDIR ? CopyFate::Kept : CopyFate::Left;
    const QByteArray name = QFile::encodeName(info.fileName());
    struct stat there {};
    CopyFate fate = CopyFate::Gone;
    if (::fstatat(at, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!isOwnCopy(there)) {
            fate = CopyFate::Kept;
        } else {
            // A copy from a source kept in write-ahead mode is put back on
            // the rollback journal at its end, through a log of its own for
            // a moment: SQLite removes what it left there.
            if (QFileInfo::exists(db::writeAheadLogOf(path)))
                settleBeside(path);
            fate = ::unlinkat(at, name.constData(), 0) == 0 || errno == ENOENT ? CopyFate::Removed : CopyFate::Left;
        }
    }
    ::close(at);
    return fate;
}

} // namespace

void removeRecordedCopies()
{
    const RecordRead read = readCopiesRecord();
    if (!read.refusal.isEmpty()) {
        writeUpdateLog(QStringLiteral("The record of copies under way ") + copiesRecordPath()
                       + QStringLiteral(" was not read and stays as it is: ") + read.refusal
                       + QStringLiteral("; nothing was removed"));
        return;
    }
    if (read.foreign)
        writeUpdateLog(QStringLiteral("The record of copies under way ") + copiesRecordPath()
                       + QStringLiteral(" was not written in this data folder; nothing it names was removed and the "
                                        "record dropped"));
    QStringList left;
    QStringList removed;
    QStringList kept;
    for (const QString& copy : read.copies) {
        switch (namedAsOwnCopy(copy) ? removeOwnCopy(copy) : CopyFate::Kept) {
        case CopyFate::Gone: break;
        case CopyFate::Removed: removed << copy; break;
        case CopyFate::Kept: kept << copy; break;
        case CopyFate::Left: left << copy; break;
        }
    }
    db::DbError recordError;
    if (!writeCopiesRecord(left, &recordError))
        writeUpdateLog(QStringLiteral("The record of copies under way was not renewed: ")
                       + escapedForLog(recordError.description));
    if (!left.isEmpty())
        writeUpdateLog(QStringLiteral("Partial copies a stopped backup left could not be removed and stay recorded: ")
                       + escapedForLog(left.join(QStringLiteral(", "))));
    if (!kept.isEmpty())
        writeUpdateLog(QStringLiteral("The record of copies under way named what is no copy Arquebel makes; it was "
                                      "left as it is and the record dropped: ")
                       + escapedForLog(kept.join(QStringLiteral(", "))));
    if (!removed.isEmpty())
        writeUpdateLog(QStringLiteral("Partial copies a stopped backup left were removed: ")
                       + escapedForLog(removed.join(QStringLiteral(", "))));
}

} // namespace arq

#include "core/rules/instance_lock.h"

#include "platform/data_folder.h"
#include "platform/file_owner.h"
#include "platform/update_log.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QStorageInfo>
#include <memory>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace arq {

namespace {
std::unique_ptr<QLockFile>& heldLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}
QString& heldPath()
{
    static QString path;
    return path;
}
// How the last run ended, as the lock found when it was taken: whether that
// run ended uncleanly, and the lock file it left.
struct UncleanEnd {
    bool ended = false;
    QByteArray lock;
};
UncleanEnd& uncleanEndLock()
{
    static UncleanEnd found;
    return found;
}
InstanceLockFailure& lastFailure()
{
    static InstanceLockFailure failure = InstanceLockFailure::None;
    return failure;
}

// Less room than this on the data folder's disk counts as a full disk.
constexpr qint64 kFullDiskBytes = 64 * 1024;

std::function<qint64(const QString&)>& freeSpaceReader()
{
    static std::function<qint64(const QString&)> reader;
    return reader;
}

// The room left on the disk of folder; -1 when it cannot be told.
qint64 freeSpace(const QString& folder)
{
    if (freeSpaceReader())
        return freeSpaceReader()(folder);
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

bool diskFull(const QString& folder)
{
    const qint64 room = freeSpace(folder);
    return room >= 0 && room < kFullDiskBytes;
}

// The lines of the lock file at path as QLockFile writes them: process id,
// program, host name, host id, boot id (getLockInfo hands out only the
// first three); nullopt when it cannot be read.
std::optional<QList<QByteArray>> lockLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> lines = file.readAll().split('\n');
    while (lines.size() < 5)
        lines << QByteArray();
    return lines;
}

// Whether the lock's lines were written on this computer: by the host's
// name and, when the lock has one, the host's id. A lock that differs in
// either is another computer's, so that the lock of a copy running on
// another computer (of the same name, too), in a shared folder, is never
// taken for one of this computer.
bool writtenOnThisComputer(const QList<QByteArray>& lines)
{
    const QString host = QString::fromUtf8(lines.value(2));
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return lines.value(3).isEmpty() || lines.value(3) == QSysInfo::machineUniqueId();
}

// Whether the lock file at path names another computer: a copy of the
// program that runs there (or ran there until that computer stopped) on
// the data folder it shares with this one. Nothing on this computer can
// tell which.
bool writtenOnAnotherComputer(const QString& path)
{
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    return lines && lines->value(0).toLongLong() > 0 && !writtenOnThisComputer(*lines);
}

// The name of the computer the lock file at path names.
QString lockComputer(const QString& path)
{
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    return lines ? QString::fromUtf8(lines->value(2)) : QString();
}

// Whether the lock file at path, which could not be taken, was left by a run
// under another account that this account cannot take it from: the file is
// another account's, this account may not write it (so it cannot be taken
// over), and either it cannot be read or the run it names has ended.
bool leftByAnotherAccount(const QString& path)
{
    if (otherAccountOwning(path).isEmpty() || ::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return false;
    qint64 pid = 0;
    QString host, program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program) || pid <= 0)
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Whether the lock file at path was written on this computer in an earlier
// boot (the boot id QLockFile writes as its fifth line): the run that wrote
// it was ended by the computer's stop, whatever process has its id now. A
// lock without a boot id cannot be judged so.
bool writtenInEarlierBoot(const QString& path)
{
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    if (!lines || !writtenOnThisComputer(*lines))
        return false;
    const QByteArray boot = lines->value(4);
    return !boot.isEmpty() && boot != QSysInfo::bootUniqueId();
}

// What the lock file at path says of the run that wrote it, for the update
// log: "process 1234 (Arquebel) on computer vm, account root".
QString lockWriter(const QString& path)
{
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    if (!lines)
        return QStringLiteral("unreadable");
    QString text = QStringLiteral("process ") + QString::fromUtf8(lines->value(0)) + QStringLiteral(" (")
        + QString::fromUtf8(lines->value(1)) + QStringLiteral(") on computer ") + QString::fromUtf8(lines->value(2));
    if (!lines->value(3).isEmpty())
        text += QStringLiteral(", host id ") + QString::fromUtf8(lines->value(3));
    if (!lines->value(4).isEmpty())
        text += QStringLiteral(", boot ") + QString::fromUtf8(lines->value(4));
    return text;
}

// Why the last lock file of an earlier boot could not be removed (the
// system's words), for the update log.
QString& removalFailure()
{
    static QString cause;
    return cause;
}

bool folderWritable(const QString& path)
{
    return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

// Whether the user's account can remove the lock file at path: it may write
// its folder, the file is its own, and no removal of it failed. Root can,
// always.
bool userCanRemove(const QString& path)
{
    return folderWritable(path) && removalFailure().isEmpty() && otherAccountOwning(path).isEmpty();
}

// " as root" when the user's account cannot remove the file at path.
QString removedAs(const QString& path)
{
    return userCanRemove(path) ? QString() : QStringLiteral(" as root");
}

// The command that removes the lock file at path.
QString removalCommand(const QString& path)
{
    return (userCanRemove(path) ? QStringLiteral("rm -f \"") : QStringLiteral("sudo rm \"")) + path
        + QLatin1Char('"');
}

// What the last taking of the lock did that the update log must tell.
QString& lockNote()
{
    static QString note;
    return note;
}

// Keeps what the update log must tell of this taking of the lock.
void addLockNote(const QString& note)
{
    lockNote() += (lockNote().isEmpty() ? QString() : QStringLiteral("  ")) + note;
}

// Removes the file at path while this process holds it locked (flock) and
// stillLeft, asked again while held, says it is still the one judged left:
// a file another process holds, or one put in its place meanwhile, is never
// the one removed. What the update log tells of its writer is read before.
// False when it was not removed; *failure has the system's cause when the
// removal itself failed.
bool removeWhileHeld(const QString& path, const std::function<bool()>& stillLeft, QString* writer,
                     QString* failure = nullptr)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {}, named {};
    const bool same = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
        && ::stat(native.constData(), &named) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev
        && stillLeft();
    *writer = lockWriter(path);
    const bool removed = same && ::unlink(native.constData()) == 0;
    if (same && !removed && failure)
        *failure = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return removed;
}

// Removes the lock file at path when it was written in an earlier boot of
// this computer: no running copy holds it, whichever account wrote it, and
// its removal needs only the right to write its folder. It is held (flock,
// as QLockFile holds the lock it takes) and read again while held, so that a
// lock another copy has just taken in its place is never the one removed.
// The removal is kept for the update log (takeInstanceLockNote); false when
// there was none.
bool removeLockOfEarlierBoot(const QString& path)
{
    removalFailure().clear();
    if (!writtenInEarlierBoot(path))
        return false;
    const QString owner = otherAccountOwning(path);
    QString writer;
    const bool removed = removeWhileHeld(path, [&path] { return writtenInEarlierBoot(path); }, &writer,
                                         &removalFailure());
    if (removed)
        addLockNote(QStringLiteral("Lock file ") + path
                    + QStringLiteral(" of a run before the computer was last started removed (") + writer
                    + (owner.isEmpty() ? QString() : QStringLiteral(", account ") + owner) + QStringLiteral(")."));
    return removed;
}

// The helper lock QLockFile takes beside a lock while it removes that lock
// as stale, so that two starts never remove it both.
QString removalLockOf(const QString& path)
{
    return path + QStringLiteral(".rmlock");
}

// Whether the process /proc names by pid is the program the lock's second
// line names (QLockFile writes the name of its executable there): a process
// that took the id of an ended one is another program. True when it cannot
// be told (no /proc, a process of another account).
bool sameProgram(qint64 pid, const QByteArray& program)
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (exe.isEmpty() || program.isEmpty())
        return true;
    return QFileInfo(exe).fileName() == QFileInfo(QString::fromUtf8(program)).fileName();
}

// Whether another process holds the file at path locked (flock, as QLockFile
// holds a lock it took from its creation on).
bool heldByAProcess(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Whether the start that wrote the removal lock at path still runs, judged
// as the lock itself is: written on this computer, in this boot, by a
// process that runs and is the program that wrote it. A file cut short
// before its lines were written is judged by whether a process holds it.
// One that cannot be read, or of another computer, cannot be judged here.
// flocked: this process holds the file locked itself, so no other does.
bool removalLockWriterRuns(const QString& path, bool flocked = false)
{
    const auto held = [&path, flocked] { return !flocked && heldByAProcess(path); };
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    if (!lines)
        return true;
    bool numeric = false;
    const qint64 pid = lines->value(0).toLongLong(&numeric);
    if (!numeric || pid <= 0)
        return held();
    if (!writtenOnThisComputer(*lines))
        return true;
    if (!lines->value(4).isEmpty() && lines->value(4) != QSysInfo::bootUniqueId())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    return sameProgram(pid, lines->value(1)) || held();
}

// Removes the removal lock beside the lock at path that a start left when it
// was stopped while it removed a stale lock: its writer no longer runs.
// QLockFile would otherwise take it for another start's for as long as it
// counts it young, and refuse every start as a copy already running. It is
// held (flock) and judged again while held, so that the removal lock of a
// start that runs is never the one removed.
void removeLeftRemovalLock(const QString& path)
{
    const QString removal = removalLockOf(path);
    if (!QFileInfo::exists(removal) || removalLockWriterRuns(removal))
        return;
    QString writer;
    if (removeWhileHeld(removal, [&removal] { return !removalLockWriterRuns(removal, true); }, &writer))
        addLockNote(QStringLiteral("Lock file ") + removal
                    + QStringLiteral(" of a start stopped while it removed a stale lock removed (") + writer
                    + QStringLiteral(")."));
}

} // namespace

QString takeInstanceLockNote()
{
    return std::exchange(lockNote(), QString());
}

InstanceLockFailure lastInstanceLockFailure()
{
    return lastFailure();
}

QString instanceLockFailureText(InstanceLockFailure failure)
{
    const QString path = instanceLockPath();
    const QString folder = QFileInfo(path).absolutePath();
    const QString file = QFileInfo(path).fileName();
    switch (failure) {
    case InstanceLockFailure::None:
    case InstanceLockFailure::HeldByAnotherCopy:
        return QStringLiteral("Arquebel Software is already running!  This copy will close when you click OK");
    case InstanceLockFailure::HeldOnAnotherComputer:
        return QStringLiteral("Arquebel is in use on another computer, ") + lockComputer(path)
            + QStringLiteral(", with the data folder ") + folder + QStringLiteral(".  If it is not, remove ")
            + file + QStringLiteral(" from that folder") + removedAs(path) + QLatin1Char('.');
    case InstanceLockFailure::LeftInEarlierBoot:
        return QStringLiteral("Arquebel cannot start: the lock file ") + file + QStringLiteral(" in ") + folder
            + QStringLiteral(", left by a run before the last restart, cannot be removed.  Remove it as root.");
    case InstanceLockFailure::LeftByAnotherAccount:
        // A file it can read names the run, which has ended.
        if (QLockFile(path).getLockInfo(nullptr, nullptr, nullptr))
            return QStringLiteral("Arquebel cannot start: the lock file ") + file + QStringLiteral(" in ") + folder
                + QStringLiteral(" was left by an ended run under the account ") + otherAccountOwning(path)
                + QStringLiteral(".  Remove it as root.");
        return QStringLiteral("Arquebel cannot start: the lock file ") + file + QStringLiteral(" in ") + folder
            + QStringLiteral(" belongs to the account ") + otherAccountOwning(path)
            + QStringLiteral(".  If Arquebel is not running under that account, remove the file as root.");
    case InstanceLockFailure::DiskFull:
        return QStringLiteral("The disk that holds ") + folder
            + QStringLiteral(" is full.  Arquebel cannot start until some space is freed on it.");
    case InstanceLockFailure::CannotWrite:
        break;
    }
    return QStringLiteral("Arquebel cannot start: it cannot write the file ") + file + QStringLiteral(" in ")
        + folder + QStringLiteral(".  Check that your user account may write to that folder.");
}

QString instanceLockFailureDetails(InstanceLockFailure failure)
{
    const QString path = instanceLockPath();
    QString details = QStringLiteral("Lock file ") + path;
    if (failure == InstanceLockFailure::DiskFull || failure == InstanceLockFailure::CannotWrite)
        return details;
    const QString owner = otherAccountOwning(path);
    details += QStringLiteral(": ") + lockWriter(path)
        + (owner.isEmpty() ? QString() : QStringLiteral("; the file belongs to the account ") + owner);
    if (failure == InstanceLockFailure::LeftInEarlierBoot && !removalFailure().isEmpty())
        details += QStringLiteral(".  It could not be removed: ") + removalFailure();
    if (failure != InstanceLockFailure::HeldByAnotherCopy)
        details += QStringLiteral(".  Remove it with: ") + removalCommand(path);
    return details + QLatin1Char('.');
}

QString instanceLockPath()
{
    return dataPath(QStringLiteral("arquebel.lock"));
}

bool acquireInstanceLock()
{
    std::unique_ptr<QLockFile>& held = heldLock();
    const QString path = instanceLockPath();
    lastFailure() = InstanceLockFailure::None;
    if (held && held->isLocked() && heldPath() == path)
        return true;
    lockNote().clear();
    releaseInstanceLock();
    // How the last run ended is read before its lock is taken over, and the
    // lock it left kept, until the data files were checked whole.
    const bool unclean = lastRunEndedUncleanly();
    QByteArray left;
    if (QFile file(path); unclean && file.open(QIODevice::ReadOnly))
        left = file.readAll();
    auto lock = std::make_unique<QLockFile>(path);
    // A lock whose process still runs is never taken over, however old.
    lock->setStaleLockTime(0);
    // A lock of an earlier boot is no running copy, whatever process has the
    // id it names now: it goes first, whichever account wrote it.
    removeLockOfEarlierBoot(path);
    // A removal lock a stopped start left would make QLockFile refuse every
    // start as a copy already running until it counts it old: one whose
    // writer no longer runs goes.
    removeLeftRemovalLock(path);
    // The lock file is made owner-only from the start, like every file of the
    // data folder, instead of being narrowed after it was created readable.
    const mode_t oldMask = ::umask(S_IRWXG | S_IRWXO);
    const bool locked = lock->tryLock(0);
    ::umask(oldMask);
    if (!locked) {
        if (lock->error() == QLockFile::LockFailedError && writtenOnAnotherComputer(path))
            lastFailure() = InstanceLockFailure::HeldOnAnotherComputer;
        else if (lock->error() == QLockFile::LockFailedError && writtenInEarlierBoot(path))
            lastFailure() = InstanceLockFailure::LeftInEarlierBoot;
        else if (lock->error() == QLockFile::LockFailedError && leftByAnotherAccount(path))
            lastFailure() = InstanceLockFailure::LeftByAnotherAccount;
        else if (lock->error() == QLockFile::LockFailedError)
            lastFailure() = InstanceLockFailure::HeldByAnotherCopy;
        else if (diskFull(QFileInfo(path).absolutePath()))
            lastFailure() = InstanceLockFailure::DiskFull;
        else
            lastFailure() = InstanceLockFailure::CannotWrite;
        return false;
    }
    restrictFile(path);
    held = std::move(lock);
    heldPath() = path;
    uncleanEndLock() = {unclean, left};
    return true;
}

void dataFilesCheckedWhole()
{
    uncleanEndLock() = {};
}

void releaseInstanceLock()
{
    const QString path = heldPath();
    const bool held = heldLock() && heldLock()->isLocked();
    heldLock().reset();
    heldPath().clear();
    // A start that ended before it checked the data files after an unclean
    // end leaves the lock as it found it: the next start checks them whole.
    const UncleanEnd unclean = std::exchange(uncleanEndLock(), UncleanEnd{});
    if (!held || !unclean.ended)
        return;
    const mode_t oldMask = ::umask(S_IRWXG | S_IRWXO);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.write(unclean.lock);
    ::umask(oldMask);
}

bool lastRunEndedUncleanly()
{
    const QString path = instanceLockPath();
    if (heldLock() && heldLock()->isLocked() && heldPath() == path)
        return uncleanEndLock().ended;
    if (!QFileInfo::exists(path))
        return false;
    // QLockFile reads back what it wrote: the process id, the program's name
    // and the host's name. A file that cannot be read or is cut short was
    // left by a run that stopped.
    qint64 pid = 0;
    QString host, program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program) || pid <= 0 || host.isEmpty())
        return true;
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    if (!lines)
        return true;
    // A lock of another computer (a shared folder) cannot be judged here.
    if (!writtenOnThisComputer(*lines))
        return false;
    // A lock of an earlier boot was left by a run the computer's stop
    // ended, whatever process has its id now.
    if (writtenInEarlierBoot(path))
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool dataDiskFull()
{
    return diskFull(QFileInfo(instanceLockPath()).absolutePath());
}

qint64 freeSpaceOf(const QString& folder)
{
    return freeSpace(folder);
}

void setFreeSpaceReader(std::function<qint64(const QString& folder)> reader)
{
    freeSpaceReader() = std::move(reader);
}

} // namespace arq

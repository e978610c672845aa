#include "core/rules/instance_lock.h"

#include "platform/data_folder.h"
#include "platform/file_owner.h"
#include "platform/owner_file.h"
#include "platform/update_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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
// The lock this run holds: its file, open and held (flock) for the whole
// run, and which file it is on disk (device and inode), so that the end
// removes that file and never what was put under its name meanwhile.
struct HeldLock {
    int fd = -1;
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    bool held() const { return fd >= 0; }
};
HeldLock& heldLock()
{
    static HeldLock lock;
    return lock;
}
// Why what stands at the lock's place is not the program's lock file, as
// the last refused start found it (notOwnRegularFile's words).
QString& placeProblem()
{
    static QString problem;
    return problem;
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

// Opens the file at path to read it, without following a link and without
// waiting (a named pipe there never blocks the start): -1 when it cannot be
// opened or is no regular file.
int openRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the regular file at path holds; nullopt when it cannot be read or
// something else stands there.
std::optional<QByteArray> regularFileBytes(const QString& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The lines of the lock file at path as the program (and QLockFile) writes
// them: process id, program, host name, host id, boot id; nullopt when it
// cannot be read or is no regular file.
std::optional<QList<QByteArray>> lockLines(const QString& path)
{
    const std::optional<QByteArray> bytes = regularFileBytes(path);
    if (!bytes)
        return std::nullopt;
    QList<QByteArray> lines = bytes->split('\n');
    while (lines.size() < 5)
        lines << QByteArray();
    return lines;
}

// The process id the lock's first line names; 0 when it names none.
qint64 lockProcess(const QList<QByteArray>& lines)
{
    bool numeric = false;
    const qint64 pid = lines.value(0).toLongLong(&numeric);
    return numeric && pid > 0 ? pid : 0;
}

// Why what stands at path, asked without following a link, is not a lock
// file the program may read and take (notOwnRegularFile's words); empty
// when nothing stands there or it is a regular file of the user's.
QString lockPlaceProblem(const QString& path)
{
    struct stat there {};
    if (::lstat(QFile::encodeName(path).constData(), &there) != 0)
        return {};
    return notOwnRegularFile(there.st_mode, there.st_uid);
}

// Whether a regular file stands at path (a link never followed).
bool regularFileAt(const QString& path)
{
    struct stat there {};
    return ::lstat(QFile::encodeName(path).constData(), &there) == 0 && S_ISREG(there.st_mode);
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
// the one removed; only a regular file is, opened without following a link.
// What the update log tells of its writer is read before. False when it was
// not removed; *failure has the system's cause when the removal itself
// failed.
bool removeWhileHeld(const QString& path, const std::function<bool()>& stillLeft, QString* writer,
                     QString* failure = nullptr)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    struct stat opened {}, named {};
    const bool same = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
        && ::lstat(native.constData(), &named) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev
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

// The removal lock a start takes beside a lock while it removes that lock
// as stale (the name QLockFile gives its own), so that two starts never
// remove it both.
QString removalLockOf(const QString& path)
{
    return path + QStringLiteral(".rmlock");
}

// The name of this program's executable, as a lock's second line gives it.
QByteArray programName()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe).fileName().toUtf8();
}

// What the system file at path holds (a file of /proc, whose size says
// nothing); nullopt when it cannot be read.
std::optional<QByteArray> procFileBytes(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char chunk[1024];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    return bytes;
}

// Whether the process pid runs as the program named `program` (a lock's
// second line; this program's own name when the lock is too short to name
// one), as QLockFile judges a stale lock: a process that has ended, even one
// not yet reaped by its parent (a zombie), runs no program, and a process
// that took the id of an ended one is another program. The name is its
// executable's, or, for a process of another account whose executable
// cannot be read, the name the system keeps of it (its first 15 bytes).
// True only when nothing can be told (no /proc) of a process that exists.
bool runsAsProgram(qint64 pid, const QByteArray& program)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // "pid (name) state ...": the name may hold spaces and parentheses.
    const std::optional<QByteArray> stat = procFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype open = stat ? stat->indexOf('(') : -1;
    const qsizetype close = stat ? stat->lastIndexOf(')') : -1;
    if (open < 0 || close < open || close + 2 >= stat->size())
        return true;
    const char state = stat->at(close + 2);
    if (state == 'Z' || state == 'X' || state == 'x')
        return false;
    const QByteArray wanted =
        QFileInfo(QString::fromUtf8(program.isEmpty() ? programName() : program)).fileName().toUtf8();
    QByteArray exe = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)));
    if (!exe.isEmpty()) {
        // An executable replaced on disk while it runs (an update) keeps its name.
        const QByteArray deleted(" (deleted)");
        if (exe.endsWith(deleted))
            exe.chop(deleted.size());
        return QFileInfo(QFile::decodeName(exe)).fileName().toUtf8() == wanted;
    }
    constexpr qsizetype kKeptNameBytes = 15;
    return stat->mid(open + 1, close - open - 1) == wanted.left(kKeptNameBytes);
}

// Whether another process holds the file at path locked (flock, as the
// program and QLockFile hold a lock they took from its creation on).
bool heldByAProcess(const QString& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Whether the run or start that wrote the lock (or the removal lock) at
// path still runs: written on this computer, in this boot, by a process
// that runs and is the program that wrote it. A file cut short before its
// lines were written is judged by whether a process holds it. One that
// cannot be read, or of another computer, cannot be judged here.
// flocked: this process holds the file locked itself, so no other does.
bool writerRuns(const QString& path, bool flocked = false)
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
    return runsAsProgram(pid, lines->value(1)) || held();
}

// Removes the removal lock beside the lock at path that a start left when it
// was stopped while it removed a stale lock: its writer no longer runs.
// Every later start would otherwise take it for another start's, and
// refuse as a copy already running. It is
// held (flock) and judged again while held, so that the removal lock of a
// start that runs is never the one removed.
// Only a regular file of the user's is removed: anything else there (a
// link, a folder, another account's file) stays, and refuses the start for
// what it is (removalLockProblem).
void removeLeftRemovalLock(const QString& path)
{
    const QString removal = removalLockOf(path);
    if (!regularFileAt(removal) || !lockPlaceProblem(removal).isEmpty() || writerRuns(removal))
        return;
    QString writer;
    if (removeWhileHeld(removal, [&removal] { return !writerRuns(removal, true); }, &writer))
        addLockNote(QStringLiteral("Lock file ") + removal
                    + QStringLiteral(" of a start stopped while it removed a stale lock removed (") + writer
                    + QStringLiteral(")."));
}

// Why what stands where the removal lock beside the lock at path goes
// keeps a lock of an ended run from being taken over (notOwnRegularFile's
// words for anything but a regular file of the user's); empty when nothing
// stands there.
QString removalLockProblem(const QString& path)
{
    const QString removal = removalLockOf(path);
    struct stat there {};
    if (::lstat(QFile::encodeName(removal).constData(), &there) != 0)
        return {};
    const QString problem = notOwnRegularFile(there.st_mode, there.st_uid);
    return problem.isEmpty() ? QStringLiteral("it was left by a start that no longer runs") : problem;
}

// Which refusal a lock file that was not taken stands for: a copy on
// another computer, a lock of an earlier boot that could not be removed,
// another account's file whose run has ended or cannot be told, a copy
// that runs (or a start that is taking the lock over), what stands where
// the removal lock goes (kept in placeProblem), or, when none of these
// holds it, a lock of an ended run the user may not replace.
InstanceLockFailure refusalOfLockLeft(const QString& path)
{
    if (writtenOnAnotherComputer(path))
        return InstanceLockFailure::HeldOnAnotherComputer;
    if (writtenInEarlierBoot(path))
        return InstanceLockFailure::LeftInEarlierBoot;
    if (!otherAccountOwning(path).isEmpty()) {
        const std::optional<QList<QByteArray>> lines = lockLines(path);
        if (!lines || lockProcess(*lines) == 0 || !writerRuns(path))
            return InstanceLockFailure::LeftByAnotherAccount;
        return InstanceLockFailure::HeldByAnotherCopy;
    }
    const QString removal = removalLockOf(path);
    if (!regularFileAt(path) || writerRuns(path) || (regularFileAt(removal) && writerRuns(removal)))
        return InstanceLockFailure::HeldByAnotherCopy;
    if (const QString problem = removalLockProblem(path); !problem.isEmpty()) {
        placeProblem() = problem;
        return InstanceLockFailure::RemovalLockInTheWay;
    }
    return InstanceLockFailure::CannotWrite;
}

enum class Take { Taken, Held, NotWritten };

// Makes the lock file at path: the owner's only from the start, never
// through a link nor over anything that stands there (O_EXCL), held (flock)
// from its creation on, and written whole (process id, program, host name,
// host id, boot id, as QLockFile writes them). Held when something stands
// there; NotWritten when it cannot be made or written (a file begun is
// removed).
Take createLock(const QString& path, HeldLock* lock)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST ? Take::Held : Take::NotWritten;
    ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray lines = QByteArray::number(qint64(::getpid())) + '\n' + programName() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
    struct stat made {};
    bool written = ::fstat(fd, &made) == 0;
    if (written) {
        QFile file;
        written = file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            && writeWhole(file, lines);
    }
    if (!written) {
        struct stat named {};
        if (made.st_ino != 0 && ::lstat(native.constData(), &named) == 0 && named.st_dev == made.st_dev
            && named.st_ino == made.st_ino)
            ::unlink(native.constData());
        ::close(fd);
        return Take::NotWritten;
    }
    *lock = HeldLock{fd, path, made.st_dev, made.st_ino};
    return Take::Taken;
}

// Removes a lock file this run made, while it still holds it: only the
// file it wrote (the same device and inode), never what was put under its
// name since.
void removeOwnLock(const HeldLock& lock)
{
    if (!lock.held())
        return;
    const QByteArray native = QFile::encodeName(lock.path);
    struct stat there {};
    if (::lstat(native.constData(), &there) == 0 && S_ISREG(there.st_mode) && there.st_dev == lock.device
        && there.st_ino == lock.inode)
        ::unlink(native.constData());
    ::close(lock.fd);
}

// Takes the lock at path: makes it, or takes over the one a run that has
// ended left (a regular file of the user's that no running copy holds),
// under the removal lock beside it, made as the lock itself is (never
// through a link nor over anything there), so that two starts never take
// one over both; it is judged again while held.
Take takeLock(const QString& path, HeldLock* lock)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Take made = createLock(path, lock);
        if (made != Take::Held)
            return made;
        if (!regularFileAt(path) || !otherAccountOwning(path).isEmpty() || writerRuns(path))
            return Take::Held;
        HeldLock removal;
        if (createLock(removalLockOf(path), &removal) != Take::Taken)
            return Take::Held;
        QString writer;
        const bool removed = removeWhileHeld(path, [&path] { return !writerRuns(path, true); }, &writer);
        removeOwnLock(removal);
        if (!removed)
            return Take::Held;
    }
    return Take::Held;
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
        if (const auto lines = lockLines(path); lines && lockProcess(*lines) > 0)
            return QStringLiteral("Arquebel cannot start: the lock file ") + file + QStringLiteral(" in ") + folder
                + QStringLiteral(" was left by an ended run under the account ") + otherAccountOwning(path)
                + QStringLiteral(".  Remove it as root.");
        return QStringLiteral("Arquebel cannot start: the lock file ") + file + QStringLiteral(" in ") + folder
            + QStringLiteral(" belongs to the account ") + otherAccountOwning(path)
            + QStringLiteral(".  If Arquebel is not running under that account, remove the file as root.");
    case InstanceLockFailure::NotALockFile:
        return QStringLiteral("Arquebel cannot start: ") + file + QStringLiteral(" in ") + folder
            + QStringLiteral(" is not its lock file: ") + placeProblem()
            + QStringLiteral(".  Move it out of that folder and start Arquebel again.");
    case InstanceLockFailure::RemovalLockInTheWay:
        return QStringLiteral("Arquebel cannot start: ") + QFileInfo(removalLockOf(path)).fileName()
            + QStringLiteral(" in ") + folder + QStringLiteral(" is in the way of its lock: ") + placeProblem()
            + QStringLiteral(".  Move it out of that folder and start Arquebel again.");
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
    if (failure == InstanceLockFailure::NotALockFile)
        return details + QStringLiteral(": ") + placeProblem()
            + QStringLiteral("; nothing was read through it, and it stays as it is.");
    if (failure == InstanceLockFailure::RemovalLockInTheWay)
        return QStringLiteral("Lock file ") + removalLockOf(path) + QStringLiteral(": ") + placeProblem()
            + QStringLiteral("; it keeps the lock file ") + path + QStringLiteral(" of a run that has ended (")
            + lockWriter(path) + QStringLiteral(") from being taken over; nothing was read through it, and it stays "
                                                "as it is.");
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
    const QString path = instanceLockPath();
    lastFailure() = InstanceLockFailure::None;
    if (heldLock().held() && heldLock().path == path)
        return true;
    lockNote().clear();
    placeProblem().clear();
    releaseInstanceLock();
    // Only a regular file of the user's, or nothing, stands where the lock
    // goes: a link, a folder, a named pipe or a device there is told for
    // what it is and left alone, never read (nor waited on) or taken for a
    // running copy.
    const QString problem = lockPlaceProblem(path);
    if (!problem.isEmpty() && !regularFileAt(path)) {
        placeProblem() = problem;
        lastFailure() = InstanceLockFailure::NotALockFile;
        return false;
    }
    // How the last run ended is read before its lock is taken over, and the
    // lock it left kept, until the data files were checked whole.
    const bool unclean = lastRunEndedUncleanly();
    const QByteArray left = unclean ? regularFileBytes(path).value_or(QByteArray()) : QByteArray();
    // A lock of an earlier boot is no running copy, whatever process has the
    // id it names now: it goes first, whichever account wrote it.
    removeLockOfEarlierBoot(path);
    // Another account's lock file is never taken over: it is told with
    // what it names.
    if (!otherAccountOwning(path).isEmpty() && regularFileAt(path)) {
        lastFailure() = refusalOfLockLeft(path);
        return false;
    }
    // A removal lock a stopped start left would make every start refuse as
    // a copy already running: one whose writer no longer runs goes.
    removeLeftRemovalLock(path);
    HeldLock lock;
    switch (takeLock(path, &lock)) {
    case Take::Taken:
        heldLock() = lock;
        uncleanEndLock() = {unclean, left};
        return true;
    case Take::Held:
        lastFailure() = refusalOfLockLeft(path);
        break;
    case Take::NotWritten:
        lastFailure() = diskFull(QFileInfo(path).absolutePath()) ? InstanceLockFailure::DiskFull
                                                                  : InstanceLockFailure::CannotWrite;
        break;
    }
    // Something put in the lock's place as it was taken is told for what it is.
    if (const QString now = lockPlaceProblem(path); !now.isEmpty() && !regularFileAt(path)) {
        placeProblem() = now;
        lastFailure() = InstanceLockFailure::NotALockFile;
    }
    return false;
}

void dataFilesCheckedWhole()
{
    uncleanEndLock() = {};
}

void releaseInstanceLock()
{
    const HeldLock lock = std::exchange(heldLock(), HeldLock{});
    // A start that ended before it checked the data files after an unclean
    // end leaves the lock as it found it: the next start checks them whole.
    const UncleanEnd unclean = std::exchange(uncleanEndLock(), UncleanEnd{});
    if (!lock.held())
        return;
    // Only the file this run wrote is removed (the same device and inode),
    // while it is still held: whatever was put under its name since (a link,
    // a named pipe, a folder, another user's file) stays, told in the
    // update log.
    const QByteArray native = QFile::encodeName(lock.path);
    struct stat there {};
    const bool standing = ::lstat(native.constData(), &there) == 0;
    const bool ours = standing && S_ISREG(there.st_mode) && there.st_dev == lock.device && there.st_ino == lock.inode;
    if (ours)
        ::unlink(native.constData());
    ::close(lock.fd);
    if (standing && !ours) {
        const QString problem = lockPlaceProblem(lock.path);
        writeUpdateLog(QStringLiteral("The lock file ") + escapedForLog(lock.path)
                       + QStringLiteral(" was not removed at the end: what stands there now is not the file this "
                                        "run wrote")
                       + (problem.isEmpty() ? QString() : QStringLiteral(" (") + problem + u')')
                       + QStringLiteral("; it stays as it is."));
        return;
    }
    if (!unclean.ended)
        return;
    const mode_t oldMask = ::umask(S_IRWXG | S_IRWXO);
    QFile file(lock.path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.write(unclean.lock);
    ::umask(oldMask);
}

bool lastRunEndedUncleanly()
{
    const QString path = instanceLockPath();
    if (heldLock().held() && heldLock().path == path)
        return uncleanEndLock().ended;
    // Only a regular file is a lock a run left; anything else there is no
    // run's, and is never opened here.
    if (!regularFileAt(path))
        return false;
    // The lock holds the process id, the program's name and the host's
    // name, as the run wrote them. A file that cannot be read or is cut
    // short was left by a run that stopped.
    const std::optional<QList<QByteArray>> lines = lockLines(path);
    if (!lines || lockProcess(*lines) == 0 || lines->value(2).isEmpty())
        return true;
    // A lock of another computer (a shared folder) cannot be judged here.
    if (!writtenOnThisComputer(*lines))
        return false;
    // A lock of an earlier boot was left by a run the computer's stop
    // ended, whatever process has its id now.
    if (writtenInEarlierBoot(path))
        return true;
    // A process that has ended, even one not yet reaped, or one of another
    // program that took its id, is no running copy.
    return !writerRuns(path);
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

#include "core/rules/instance_lock.h"

#include "platform/data_folder.h"
#include "platform/file_owner.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QStorageInfo>
#include <memory>

#include <cerrno>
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
    if (host != QSysInfo::machineHostName())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Whether the lock file at path was written on this computer in an earlier
// boot (the host's id and the boot id QLockFile writes as its fourth and
// fifth lines, which getLockInfo does not hand out): the run that wrote it
// was ended by the computer's stop, whatever process has its id now. The
// computer is told by its id, as QLockFile tells it (by its name when it
// has none), so that the lock of a copy running on another computer of the
// same name, in a shared folder, is never taken for a stale one. A lock
// without a boot id cannot be judged so.
bool writtenInEarlierBoot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QByteArray hostId = QSysInfo::machineUniqueId();
    const bool thisComputer = hostId.isEmpty() ? QString::fromUtf8(lines.value(2)) == QSysInfo::machineHostName()
                                               : lines.value(3) == hostId;
    const QByteArray boot = lines.value(4);
    return thisComputer && !boot.isEmpty() && boot != QSysInfo::bootUniqueId();
}

// The way out for a lock file the program cannot take over: its removal,
// as the account that owns it or root, or by the user's account itself when
// the file and its folder are its own.
QString lockRemoval(const QString& path)
{
    const QString owner = otherAccountOwning(path);
    if (owner.isEmpty() && ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0)
        return QStringLiteral("remove the file (for example: rm -f \"") + path
            + QStringLiteral("\") and start Arquebel again.");
    const QString as = owner.isEmpty() || owner == QLatin1String("root") ? QStringLiteral("root")
                                                                           : owner + QStringLiteral(" or as root");
    return QStringLiteral("remove the file as ") + as
        + QStringLiteral(" (for example: sudo rm \"") + path + QStringLiteral("\") and start Arquebel again.");
}

QString capitalized(const QString& text)
{
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace

InstanceLockFailure lastInstanceLockFailure()
{
    return lastFailure();
}

QString instanceLockFailureText(InstanceLockFailure failure)
{
    const QString folder = QFileInfo(instanceLockPath()).absolutePath();
    if (failure == InstanceLockFailure::LeftInEarlierBoot) {
        const QString path = instanceLockPath();
        const QString owner = otherAccountOwning(path);
        return QStringLiteral("Arquebel cannot start: the lock file ") + path
            + QStringLiteral(" was left by a run of Arquebel")
            + (owner.isEmpty() ? QString() : QStringLiteral(" under another account (") + owner + QLatin1Char(')'))
            + QStringLiteral(" before the computer was last started, and your account cannot take it over.  ")
            + capitalized(lockRemoval(path));
    }
    if (failure == InstanceLockFailure::LeftByAnotherAccount) {
        const QString path = instanceLockPath();
        const QString removal = lockRemoval(path);
        const QString head = QStringLiteral("Arquebel cannot start: the lock file ") + path
            + QStringLiteral(" was left by a run of Arquebel under another account (") + otherAccountOwning(path)
            + QLatin1Char(')');
        // A file it can read names the run, which has ended.
        if (QLockFile(path).getLockInfo(nullptr, nullptr, nullptr))
            return head + QStringLiteral(" that has ended, and your account cannot take it over.  ")
                + capitalized(removal);
        return head + QStringLiteral(", and your account can neither read it nor take it over.  If Arquebel is not "
                                     "running under that account, ")
            + removal;
    }
    if (failure == InstanceLockFailure::DiskFull)
        return QStringLiteral("The disk that holds ") + folder
            + QStringLiteral(" is full.  Arquebel cannot start until some space is freed on it.");
    return QStringLiteral("Arquebel cannot start: the file ") + instanceLockPath()
        + QStringLiteral(" cannot be written in ") + folder
        + QStringLiteral(".  Check that your user account may write to that folder.");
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
    held.reset();
    auto lock = std::make_unique<QLockFile>(path);
    // A lock whose process still runs is never taken over, however old.
    lock->setStaleLockTime(0);
    // The lock file is made owner-only from the start, like every file of the
    // data folder, instead of being narrowed after it was created readable.
    const mode_t oldMask = ::umask(S_IRWXG | S_IRWXO);
    const bool locked = lock->tryLock(0);
    ::umask(oldMask);
    if (!locked) {
        // QLockFile takes a lock of an earlier boot over by itself; one it
        // could not take (a file or folder this account may not write) is
        // no running copy, whatever process has the id it names now.
        if (lock->error() == QLockFile::LockFailedError && writtenInEarlierBoot(path))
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
    lastFailure() = InstanceLockFailure::None;
    restrictFile(path);
    held = std::move(lock);
    heldPath() = path;
    return true;
}

void releaseInstanceLock()
{
    heldLock().reset();
    heldPath().clear();
}

bool lastRunEndedUncleanly()
{
    const QString path = instanceLockPath();
    if (!QFileInfo::exists(path))
        return false;
    if (heldLock() && heldLock()->isLocked() && heldPath() == path)
        return false;
    // QLockFile reads back what it wrote: the process id, the program's name
    // and the host's name. A file that cannot be read or is cut short was
    // left by a run that stopped.
    qint64 pid = 0;
    QString host, program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program) || pid <= 0 || host.isEmpty())
        return true;
    // A lock of another computer (a shared folder) cannot be judged here.
    if (host != QSysInfo::machineHostName())
        return false;
    // The id of the boot it was written in (its fifth line, after the
    // host's id), which getLockInfo does not hand out: a lock of an earlier
    // boot was left by a run the computer's stop ended, whatever process
    // has its id now.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray boot = file.readAll().split('\n').value(4);
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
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

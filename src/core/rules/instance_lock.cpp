#include "core/rules/instance_lock.h"

#include "platform/data_folder.h"

#include <QLockFile>
#include <memory>

#include <sys/stat.h>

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
} // namespace

QString instanceLockPath()
{
    return dataPath(QStringLiteral("arquebel.lock"));
}

bool acquireInstanceLock()
{
    std::unique_ptr<QLockFile>& held = heldLock();
    const QString path = instanceLockPath();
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
    if (!locked)
        return false;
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

} // namespace arq

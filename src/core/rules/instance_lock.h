#pragma once
// The one running copy of the program: a lock file in the data folder, held
// for the rest of the run.
#include <QString>

namespace arq {

QString instanceLockPath();       // data folder + "/arquebel.lock"
// Takes the lock; false when another running copy holds it or the lock
// file cannot be written (lastInstanceLockFailure tells which).
bool acquireInstanceLock();

enum class InstanceLockFailure { None, HeldByAnotherCopy, DiskFull, CannotWrite };
InstanceLockFailure lastInstanceLockFailure();
// The message for a lock that could not be taken for another reason than a
// running copy: the full disk, or the file that cannot be written.
QString instanceLockFailureText(InstanceLockFailure failure);
void releaseInstanceLock();

} // namespace arq

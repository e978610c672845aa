#pragma once
// The one running copy of the program: a lock file in the data folder, held
// for the rest of the run.
#include <QString>
#include <functional>

namespace arq {

QString instanceLockPath();       // data folder + "/arquebel.lock"
// Takes the lock; false when another running copy holds it or the lock
// file cannot be written (lastInstanceLockFailure tells which).
bool acquireInstanceLock();

// LeftByAnotherAccount: a lock file of another account (a run under root,
// say) that this account can neither take over nor read the running copy
// from. LeftInEarlierBoot: a lock file written before the computer was last
// started, which no running copy holds, that this account cannot take over
// (it may not write the file or its folder).
enum class InstanceLockFailure {
    None,
    HeldByAnotherCopy,
    DiskFull,
    CannotWrite,
    LeftByAnotherAccount,
    LeftInEarlierBoot
};
InstanceLockFailure lastInstanceLockFailure();
// The message for a lock that could not be taken for another reason than a
// running copy: the full disk, the file that cannot be written, or the lock
// file another account or an earlier boot left.
QString instanceLockFailureText(InstanceLockFailure failure);
void releaseInstanceLock();

// True when the last run that held the lock did not end cleanly (it was
// killed, it crashed, or the computer stopped): its lock file is still
// there, and no running copy holds it. A clean end removes the file. Only
// reads; the next acquireInstanceLock takes the file over.
bool lastRunEndedUncleanly();

// True when the disk that holds the data folder has too little room left for
// the program to start: nothing is written there then.
bool dataDiskFull();
// The room left on the disk of folder, in bytes; -1 when it cannot be told.
qint64 freeSpaceOf(const QString& folder);
// Replaces the reading of the room left on a folder's disk (in bytes); tests
// set it, nullptr restores the disk's own figure.
void setFreeSpaceReader(std::function<qint64(const QString& folder)> reader);

} // namespace arq

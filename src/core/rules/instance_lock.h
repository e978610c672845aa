#pragma once
// The one running copy of the program: a lock file in the data folder, held
// for the rest of the run.
#include <QString>
#include <functional>

namespace arq {

QString instanceLockPath();       // data folder + "/arquebel.lock"
// Takes the lock; false when another running copy holds it, the lock file
// cannot be written, or something else stands in its place
// (lastInstanceLockFailure tells which). The lock file is the program's own
// file: made without following a link, read only when it is a regular file
// (never waited on), and taken over only when it is the user's.
bool acquireInstanceLock();

// HeldOnAnotherComputer: a lock file written on another computer (its host
// name, or its host id, another's), in a data folder the two share: a copy
// runs there, or ran there until that computer stopped; nothing here can
// tell which. LeftByAnotherAccount: a lock file of another account (a run
// under root, say) that this account can neither take over nor read the
// running copy from. LeftInEarlierBoot: a lock file written before the
// computer was last started, which no running copy holds, that this account
// can neither take over nor remove (it may not write its folder); one it
// can remove is removed, with a line in the update log, and the lock taken.
// NotALockFile: a symbolic link, a folder, a named pipe or a device stands
// where the lock file goes; it is neither read nor removed.
// RemovalLockInTheWay: beside the lock file of a run that has ended, what
// stands where the removal lock (arquebel.lock.rmlock) goes and is no mark
// of a start that runs (a link, a folder, a named pipe, another account's
// file) keeps that lock from being taken over; it is neither read through
// nor removed.
enum class InstanceLockFailure {
    None,
    HeldByAnotherCopy,
    HeldOnAnotherComputer,
    DiskFull,
    CannotWrite,
    LeftByAnotherAccount,
    LeftInEarlierBoot,
    NotALockFile,
    RemovalLockInTheWay
};
InstanceLockFailure lastInstanceLockFailure();
// What the last acquireInstanceLock did that the update log must tell (the
// removal of a lock of an earlier boot), once; empty when nothing.
QString takeInstanceLockNote();
// The message for a lock that could not be taken, short enough for a few
// lines on screen: it names the data folder once, and the computer or the
// account the lock file stands for, and says what to do.
QString instanceLockFailureText(InstanceLockFailure failure);
// What the update log keeps of that failure: the lock file's full path, what
// it says of the run that wrote it, and the command that removes it.
QString instanceLockFailureDetails(InstanceLockFailure failure);
// Lets go of the lock: removes the lock file only when it is still the file
// this run made (the same device and inode); whatever was put under its
// name meanwhile stays, with a line in the update log. A start that took over the lock of a run that did
// not end cleanly, and that ends before dataFilesCheckedWhole, puts that
// lock back as it found it, so that the next start checks the files whole.
void releaseInstanceLock();

// True when the last run that held the lock did not end cleanly (it was
// killed, it crashed, or the computer stopped): its lock file is still
// there, and no running copy holds it. A clean end removes the file. Only
// reads; the next acquireInstanceLock takes the file over, and while it
// holds the lock this tells what it found when it took it.
bool lastRunEndedUncleanly();
// The data files were checked whole after the unclean end the lock found:
// from now on the lock is this run's alone.
void dataFilesCheckedWhole();

// True when the disk that holds the data folder has too little room left for
// the program to start: nothing is written there then.
bool dataDiskFull();
// The room left on the disk of folder, in bytes; -1 when it cannot be told.
qint64 freeSpaceOf(const QString& folder);
// Replaces the reading of the room left on a folder's disk (in bytes); tests
// set it, nullptr restores the disk's own figure.
void setFreeSpaceReader(std::function<qint64(const QString& folder)> reader);

} // namespace arq

#pragma once
// The one running copy of the program: a lock file in the data folder, held
// for the rest of the run.
#include <QString>

namespace arq {

QString instanceLockPath();       // data folder + "/arquebel.lock"
// Takes the lock; false when another running copy holds it.
bool acquireInstanceLock();
void releaseInstanceLock();

} // namespace arq

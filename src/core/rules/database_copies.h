#pragma once
// Copies of database files, all made through SQLite: backups, the
// compaction's safety copy, and the restore and clear of the collection,
// which write into the live file.
#include "platform/db/db_error.h"
#include <QString>

namespace arq::db {
class LockWait;
}

namespace arq {

// Writes a consistent copy of the database at source (which may stay open
// here and in other programs) to target, through SQLite's backup API.
// A target that is a database already is written in place, in one
// transaction of its journal: a program that has it open waits, then reads
// the copy, and a copy that fails or is stopped leaves it as it was.
// Otherwise the copy goes to a hidden temporary file beside target, made
// the owner's only (0600), and is renamed into place once whole, so that an
// existing file there stays as it was when the backup fails. The program's
// end (a signal) stops the copy. Temporary copies an earlier backup to that
// folder left are removed first. A wait for another program's lock on the
// target is lockWait's when one is given.
bool backupDatabase(const QString& source, const QString& target, db::DbError* error = nullptr,
                    db::LockWait* lockWait = nullptr);

// Writes the database at source into the collection database (arqb.db in
// the data folder) in place, as backupDatabase writes a target that is a
// database: the restore and the clear. Other programs that have the
// collection open keep their connections and see the new content; the
// copy waits for their reads to end (lockWait watching, when given).
bool replaceCollectionDatabase(const QString& source, db::DbError* error = nullptr, db::LockWait* lockWait = nullptr);

} // namespace arq

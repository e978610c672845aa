#pragma once
// Copies of database files, all made through SQLite: backups, the
// compaction's safety copy, and the restore and clear of the collection,
// which write into the live file.
#include "platform/db/db_error.h"
#include <QString>
#include <QStringList>

namespace arq::db {
class LockWait;
}

namespace arq {

// What a backup to path would destroy: the message that refuses it when
// path is one of the program's own databases in the data folder (the
// collection, the security database, the empty collection Clear copies),
// naming the file and why; empty otherwise. The files are compared as
// files (the same file under another name or through a link is refused).
QString backupTargetRefusal(const QString& path);
// Likewise for a restore from path: the collection itself and the security
// database are no backups to restore from.
QString restoreSourceRefusal(const QString& path);

// Writes a consistent copy of the database at source (which may stay open
// here and in other programs) to target, through SQLite's backup API. The
// copy is made whole in a hidden temporary file beside target
// (".<target>.arqb-XXXXXX.tmp"), the owner's only (0600), on the rollback
// journal whatever mode the source is kept in, and is then renamed into
// place: at every moment target is either the file it was or the whole
// copy. A journal or write-ahead log standing beside target (a save of that
// file cut short) is settled by SQLite first, which rolls it back and
// removes it; one SQLite does not settle (a program writing the file) keeps
// target as it is and refuses the backup. The program's own databases are
// refused (backupTargetRefusal). The program's end (a signal) stops the
// copy. Temporary copies an earlier backup to that folder left are removed
// first.
bool backupDatabase(const QString& source, const QString& target, db::DbError* error = nullptr);

// Writes the database at source into the collection database (arqb.db in
// the data folder) in place, in one transaction of its journal: the restore
// and the clear. Other programs that have the collection open wait for it,
// then see the new content with their connections still good; a copy that
// fails or is stopped leaves the collection as it was. The collection is
// left on the rollback journal. The copy waits for other programs' reads
// to end (lockWait watching, when given).
bool replaceCollectionDatabase(const QString& source, db::DbError* error = nullptr, db::LockWait* lockWait = nullptr);

// Removes the hidden partial copies a backup or a compaction's safety copy
// that was stopped (the program killed, the computer stopped) left in
// folder, with one line in the update log naming them. Run by the start on
// the data folder.
void removeStoppedBackupCopies(const QString& folder);

} // namespace arq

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
// path is one of the program's own files in the data folder (the
// collection, the security database, the empty collection Clear copies,
// the update log, the settings files, the lock, the record of copies under
// way), naming the file and what it is, in two lines; empty otherwise. The
// files are compared as files, by disk and file number (the same file
// under another name or through a link is refused).
QString backupTargetRefusal(const QString& path);
// Likewise for a restore from path: the collection itself and the security
// database are no backups to restore from.
QString restoreSourceRefusal(const QString& path);

// Writes a consistent copy of the database at source (which may stay open
// here and in other programs) to target, through SQLite's backup API. A
// symbolic link at target is followed, a link to a link too: the file at
// the end of the links is replaced and each link stays. Links that lead
// round in a circle, or more links than the system follows (40), are
// refused, each told as what it is. A file there the
// user may not write is refused, naming it (the folder's leave to rename
// over it does not make it theirs). The copy is made whole in a hidden temporary file
// beside that file (".<name>.arqb-XXXXXX.tmp"), the owner's only (0600),
// on the rollback journal whatever mode the source is kept in, flushed to
// disk, and then renamed into place (the folder flushed after): at every
// moment the file is either what it was or the whole copy. A file replaced
// so gives the copy its mode and, where the user may set them, its owner
// and group; a new file stays the owner's only. The temporary file is
// recorded in the data folder before it is made and taken out of the
// record once renamed or removed: a failed or stopped copy removes it at
// once, and one a killed program left goes at the next start
// (removeRecordedCopies); no other file is removed. The record is opened
// without following a link: a link, or anything but a regular file of the
// user's, in its place refuses the backup before anything is done, told
// with the record's path, and nothing is written through it. A journal or
// write-ahead log standing beside the file (a save of that file cut short)
// is settled by SQLite first, which rolls it back and removes it; one
// SQLite does not settle (a program writing the file) keeps the file as it
// is and refuses the backup. The program's own files are refused
// (backupTargetRefusal). The program's end (a signal) stops the copy. A
// hold of another program on source is waited for as sourceWait keeps
// waiting, when given (else up to 10 s); one on the file replaced, while
// what stands beside it is settled, as targetWait keeps waiting (else up
// to 5 s).
bool backupDatabase(const QString& source, const QString& target, db::DbError* error = nullptr,
                    db::LockWait* sourceWait = nullptr, db::LockWait* targetWait = nullptr);

// Writes the database at source into the collection database (arqb.db in
// the data folder) in place, in one transaction of its journal: the restore
// and the clear. Other programs that have the collection open wait for it,
// then see the new content with their connections still good; a copy that
// fails or is stopped leaves the collection as it was. The collection is
// left on the rollback journal. The copy waits for other programs' reads
// to end (lockWait watching, when given), and for another program's hold
// on source (sourceWait watching, when given).
bool replaceCollectionDatabase(const QString& source, db::DbError* error = nullptr, db::LockWait* lockWait = nullptr,
                               db::LockWait* sourceWait = nullptr);

// Removes the hidden copies the record in the data folder names (a backup
// or a compaction's safety copy under way when the program was killed or
// the computer stopped), with one line in the update log naming them, and
// clears the record. Only what is such a copy is removed: a full path
// named ".<file>.arqb-XXXXXX.tmp", in the folder the program made it in
// (no link on the way), that is a regular file owned by the user who runs
// the program (the superuser too); anything else the record names (a
// record edited from outside, another user's file) stays as it is, named
// in a line of the update log, its control characters shown escaped
// (escapedForLog). A record written in another data folder (one that came
// with a copy of the folder) names no copy of this program's: it is
// cleared, with a line in the update log, and nothing is removed. A link,
// or anything but a regular file of the user's, in the record's place is
// neither read nor removed: a line of the update log tells it. Run by the
// start.
void removeRecordedCopies();

} // namespace arq

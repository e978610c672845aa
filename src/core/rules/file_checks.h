#pragma once
// The checks of a database file before it is opened or restored: is it a
// sound collection or security database, and what keeps it from opening.
#include "platform/db/db_error.h"
#include <QString>

namespace arq {

// Runs PRAGMA integrity_check on the file (opened read-only); true when it
// reports "ok".
bool checkIntegrity(const QString& path, db::DbError* error = nullptr);

// True when the file is a sound collection database: an SQLite file that
// passes the integrity check and holds the System and Firearm tables.
bool isCollectionDatabase(const QString& path, QString* reason = nullptr);
// What a restore tells of a file that cannot be read, without writing it,
// because of the journal or write-ahead log beside it (one a program writing
// it holds, or a log in a folder that may not be written): what the file is
// and what to do. Empty when the file reads without it. A journal a stopped
// save left hot is rolled back on a copy instead (rollBackOnACopy).
QString unfinishedRestoreSourceText(const QString& path);

// ---- Checks before a database file is opened ---------------------------------

// How much of a data file the checks before it is opened read.
enum class FileScan {
    Quick,   // its header, its schema and the rows the start needs; every
             // page only when these cannot be read, to name the damage
    Whole    // every page as well (PRAGMA integrity_check)
};

// The message that refuses a collection whose System.Version is newer than
// this program or is no version at all ("banana"), naming the file and the
// version found; empty when the version can be opened (an empty version is
// an old collection, which the upgrade steps bring forward).
QString collectionVersionProblem(const QString& path, const QString& version);

// System.Version of the collection database at path, read only; empty when
// Null or unreadable.
QString readCollectionVersion(const QString& path);

// What keeps the program from opening the collection database at path, as
// one message that names the file and the cause (missing, unreadable, not an
// Arquebel collection, damaged, of a newer or unknown version, unfinished
// changes that cannot be rolled back); empty when it is sound. The file is
// opened for writing, so that SQLite first rolls back what a writer that
// died left in its journal; nothing else is written. The start reads the
// whole file after a run that did not end cleanly. A file another account
// owns that the user's may not use is named by its name alone; its full
// path and the command that gives it back go to the update log. A file
// another program holds (its write lock, or a read while a journal waits to
// be rolled back) is in use, never damaged: the message says so and to
// start again once that program has finished. With held, the caller waits
// for that program itself: a read waits only a moment for the lock, and
// *held tells whether the file was in use (the message then says so).
QString collectionFileProblem(const QString& path, FileScan scan = FileScan::Quick, bool* held = nullptr);

// Likewise for the security database: unreadable, not an Arquebel security
// database, damaged, with unfinished changes or in use, with the ways to
// recover. A missing file is not looked at here (securityFileMissingQuestion).
QString securityFileProblem(const QString& path, FileScan scan = FileScan::Quick, bool* held = nullptr);
// What a read of every page finds wrong in the database at path as SQLite
// sees it with the log beside it, read only: a write-ahead log is read but
// not copied into the file; a rollback journal is rolled back only when
// mayWrite. Empty when the database is sound.
QString wholeFileProblem(const QString& path, bool mayWrite);

// The question asked when the security database is missing: Yes makes a new
// one with security off and no accounts.
QString securityFileMissingQuestion(const QString& path);

} // namespace arq

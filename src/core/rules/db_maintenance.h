#pragma once
// File work of the database utilities: the default folders kept in ARQB.ini,
// consistent backups of the collection database, the check that a file is a
// collection database, and the atomic replacement of a database file.
#include "platform/db/db_error.h"
#include <QString>

namespace arq {

// ---- ARQB.ini ---------------------------------------------------------------

struct UtilityFolders {
    QString defBU;    // default folder of the backup and restore dialogs
    QString defExp;   // default folder of the export and import dialog
};

QString arqbIniPath();   // data folder + "/ARQB.ini"

// Reads the two folders by line position (line 2 and line 3); a value is the
// text after the first "=" (the whole line when there is none). A missing
// file, or a value that is empty or only blanks, gives the data folder.
UtilityFolders readUtilityFolders(const QString& iniPath = arqbIniPath());
// Writes "[Paths]", "defBU=..." and "defExp=..." anew.
bool writeUtilityFolders(const UtilityFolders& folders, const QString& iniPath = arqbIniPath());

// The folder of a chosen file, without a trailing separator ("/" for a file
// at the root).
QString folderOfFile(const QString& filePath);

// ---- Database files ---------------------------------------------------------

// Writes a consistent copy of the database at source to target with
// VACUUM INTO (the source may stay open elsewhere). The copy goes to a
// temporary file beside target and is renamed over it, so an existing target
// stays whole when the backup fails.
bool backupDatabase(const QString& source, const QString& target, db::DbError* error = nullptr);

// Runs PRAGMA integrity_check on the file (opened read-only); true when it
// reports "ok".
bool checkIntegrity(const QString& path, db::DbError* error = nullptr);

// Opens the database at path for writing and closes it again, so that SQLite
// rolls back what a writer that died left in the journal and copies what
// the write-ahead log holds into the file: the file alone then holds every
// committed row, and no journal or log is left beside it (unless another
// program has it open). False when it cannot be opened or read.
bool settleDatabase(const QString& path, db::DbError* error = nullptr);

// True when the file is a sound collection database: an SQLite file that
// passes the integrity check and holds the System and Firearm tables.
bool isCollectionDatabase(const QString& path, QString* reason = nullptr);
// What a restore tells of a file that cannot be read, without writing it,
// because of the journal or write-ahead log beside it: what the file is and
// what to do. Empty when the file reads without it.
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
// path and the command that gives it back go to the update log.
// damaged, when given, tells whether the fault is damage (the check of the
// pages, or a journal that cannot be applied for another cause than the
// permissions).
QString collectionFileProblem(const QString& path, FileScan scan = FileScan::Quick, bool* damaged = nullptr);

// Likewise for the security database: unreadable, not an Arquebel security
// database, damaged or with unfinished changes, with the ways to recover. A
// missing file is not looked at here (securityFileMissingQuestion).
QString securityFileProblem(const QString& path, FileScan scan = FileScan::Quick, bool* damaged = nullptr);
// What a read of every page finds wrong in the database at path as SQLite
// sees it with the log beside it, read only: a write-ahead log is read but
// not copied into the file; a rollback journal is rolled back only when
// mayWrite. Empty when the database is sound.
QString wholeFileProblem(const QString& path, bool mayWrite);

// The question asked when the security database is missing: Yes makes a new
// one with security off and no accounts.
QString securityFileMissingQuestion(const QString& path);

// Writes a compacted copy of the database at source to target (which must
// not exist or be empty), reading the source read-only.
bool vacuumInto(const QString& source, const QString& target, db::DbError* error = nullptr);

// Replaces target with a copy of source: the copy is written to a temporary
// file in target's folder, flushed to disk and renamed over target. On any
// failure target is left exactly as it was.
bool replaceFileAtomically(const QString& source, const QString& target, db::DbError* error = nullptr);

// Renames source over target in one step (same folder); removes nothing else.
bool renameOver(const QString& source, const QString& target, db::DbError* error = nullptr);

// Removes the journal files SQLite may keep beside a database file.
void removeJournalFiles(const QString& dbPath);

// Puts a copy of source, read through SQLite (what its journal holds comes
// along), in the place of the collection database (whose
// connections are closed), atomically, and drops journal files left by the
// file it replaced.
bool replaceCollectionDatabase(const QString& source, db::DbError* error = nullptr);

} // namespace arq

#pragma once
// Copies of database files: backups, and the files the utilities put in the
// collection's place.
#include "platform/db/db_error.h"
#include <QString>

namespace arq {

// Writes a consistent copy of the database at source to target with
// VACUUM INTO (the source may stay open elsewhere). The copy goes to a
// temporary file beside target and is renamed over it, so an existing target
// stays whole when the backup fails.
bool backupDatabase(const QString& source, const QString& target, db::DbError* error = nullptr);

// Opens the database at path for writing and closes it again, so that SQLite
// rolls back what a writer that died left in the journal and copies what
// the write-ahead log holds into the file: the file alone then holds every
// committed row, and no journal or log is left beside it (unless another
// program has it open). False when it cannot be opened or read.
bool settleDatabase(const QString& path, db::DbError* error = nullptr);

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

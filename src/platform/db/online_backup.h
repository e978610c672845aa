#pragma once
// Copies of a database made page by page through SQLite's online backup
// API: into a file of our own, or into a database file that other programs
// may have open, which SQLite writes in one transaction of its journal.
#include "platform/db/db_error.h"
#include <QString>
#include <functional>

struct sqlite3;

namespace arq::db {

// How the target of a copy is written.
enum class CopyTarget {
    // A file only this copy uses (an empty file made for it): written
    // without a journal, left on the rollback journal whatever mode the
    // source is kept in, and flushed to disk at the end; a copy cut short is
    // for the caller to remove.
    OwnFile,
    // A database other programs may have open: written in one transaction
    // of its rollback journal, with every sync, under its write lock. They
    // wait for it (as for any save), then read the new content, and their
    // own connections stay good. A copy that fails or is stopped is rolled
    // back by SQLite: the target stays as it was. The target is left on the
    // rollback journal.
    LiveDatabase
};

class LockWait;

// Runs sql on an SQLite handle: another program's lock is waited for in
// the busy timeout set on the handle and then, when wait is given, tried
// again between short sleeps for as long as wait keeps waiting. SQLite's
// result code.
int execWatched(sqlite3* handle, const char* sql, LockWait* wait);

// Copies every page of the database at source (opened read-only, read as
// one snapshot: what its journal or log holds comes along) into target.
// stop, asked between shares of the copy, ends it as SQLite's
// "interrupted". A wait for another program's lock on the target is
// lockWait's when one is given (lock_wait.h), a wait for another program's
// hold on the source (its save, an exclusive lock) sourceWait's: given up,
// the copy is refused as in use (ErrInUse, naming the source). False with
// the error otherwise.
bool copyDatabase(const QString& source, const QString& target, CopyTarget kind, DbError* error = nullptr,
                  const std::function<bool()>& stop = {}, LockWait* lockWait = nullptr,
                  LockWait* sourceWait = nullptr);

// The refusal of work on the database at path that another program holds:
// ErrInUse, naming the file.
DbError heldByAnotherProgramError(const QString& path);
// Whether another program holds the database at path so that it cannot be
// read now (its save being committed, an exclusive lock): asked without
// waiting.
bool heldByAnotherProgram(const QString& path);
// Waits until the database at path can be read, lockWait watching the
// wait; given up, false with the refusal (ErrInUse, naming the file).
bool waitUntilReadable(const QString& path, LockWait& lockWait, DbError* error = nullptr);

// Called after each share of a copy with the target's path, the pages
// still to copy and the pages in all; tests set it to stop the program at
// a moment of its copy, nullptr removes it.
void setAfterCopyStep(std::function<void(const QString& target, int remaining, int pageCount)> hook);

// True when the file begins with SQLite's header.
bool isSqliteFile(const QString& path);
// True when the file is a database on the rollback journal: its header's
// write and read versions (bytes 18 and 19) are 1.
bool onRollbackJournal(const QString& path);

} // namespace arq::db

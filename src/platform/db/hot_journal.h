#pragma once
// Whether a save cut short left a rollback journal that SQLite will roll
// back at the next open, asked of SQLite itself.
#include <QString>

namespace arq::db {

// True when the rollback journal beside the database file at path is hot:
// it holds a save that no running writer holds (SQLite sees a writer's lock),
// so that the next open that may write rolls it back. Asked through a
// read-only connection, whose first read of such a file fails with
// SQLITE_READONLY_ROLLBACK and leaves file and journal as they are.
bool hasHotJournal(const QString& path);

} // namespace arq::db

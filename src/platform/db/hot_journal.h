#pragma once
// Whether a save cut short left a rollback journal that SQLite will roll
// back at the next open, asked of SQLite itself; and the move of such a
// journal out of the way under SQLite's lock on the file.
#include <QString>

namespace arq::db {

// True when the rollback journal beside the database file at path is hot:
// it holds a save that no running writer holds (SQLite sees a writer's lock),
// so that the next open that may write rolls it back. Asked through a
// read-only connection, whose first read of such a file fails with
// SQLITE_READONLY_ROLLBACK and leaves file and journal as they are.
bool hasHotJournal(const QString& path);

// Which journal stands beside a database file: the file (device and
// inode), its size and its last change. Equal only for the same journal
// unchanged; a missing journal has exists false.
struct JournalIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 changedNs = 0;
    bool operator==(const JournalIdentity&) const = default;
};
JournalIdentity journalIdentity(const QString& path);

// Moves the hot journal beside the database file at path to target (a new
// name on the same disk), holding SQLite's shared lock on the file while it
// asks SQLite again whether the journal is hot and finds it the journal
// judged; Moved then. Changed (why says how) when another program holds the
// file, or the journal is gone, no longer hot or another one: nothing is
// moved. Failed (why says it) when the rename itself failed.
enum class JournalMove { Moved, Changed, Failed };
JournalMove moveHotJournal(const QString& path, const JournalIdentity& judged, const QString& target,
                           QString* why);

} // namespace arq::db

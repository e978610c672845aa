#pragma once
// Compaction and check of the collection database file.
#include "platform/rule_notice.h"
#include <QString>

namespace arq::db {
class LockWait;
}

namespace arq {

// The files of the compaction beside the collection database.
struct CompactionFiles {
    QString database;     // folder/arqb.db
    QString workFile;     // folder/arqbCompress.db: the name the failure
                          // message gives the compacted copy, which SQLite
                          // makes in its own temporary store; one an
                          // earlier version left is removed
    QString safetyCopy;   // folder/arqbPreRCBackup.db: the database as it was
};
CompactionFiles compactionFiles(const QString& databasePath);

// Compacts the collection database where it stands, through SQLite: a
// safety copy of it as it was (backupDatabase, a consistent copy while
// other programs may write), the check of every page (PRAGMA
// integrity_check), then VACUUM on a connection of its own. SQLite holds
// the file's write lock while it rewrites it, so other programs wait, then
// read the compacted file with their connections still good; a VACUUM that
// fails is rolled back by SQLite's journal.
// True when the database has been compacted; false after a failure, which
// has been logged, is handed back for the window to show, and leaves the
// database as it was. VACUUM waits for other programs' reads to end, up to
// the connection's bound, or as long as lockWait, when given, goes on.
bool compactDatabase(RuleNotice* failure, db::LockWait* lockWait = nullptr);

} // namespace arq

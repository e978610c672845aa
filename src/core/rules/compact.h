#pragma once
// Compaction and check of the collection database file.
#include "platform/rule_notice.h"
#include <QString>

#include <optional>

namespace arq::db {
class LockWait;
}

namespace arq {

// The files of the compaction beside the collection database.
struct CompactionFiles {
    QString database;     // folder/arqb.db
    QString safetyCopy;   // folder/arqbPreRCBackup.db: the database as it was
};
CompactionFiles compactionFiles(const QString& databasePath);

// The room a compaction needs, asked of both disks (SQLite's temporary
// folder, for the rebuilt copy, and the data folder, for the safety copy and
// the journal, each about the file's size; the needs added together when
// one disk holds both): the refusal (logged) of a compaction that has not
// the room, in a few short lines naming the folder and the room needed and
// free, or nullopt. The utilities window asks it before anything closes.
std::optional<RuleNotice> compactionRoomRefusal();

// Compacts the collection database where it stands, through SQLite. First
// the room it needs (compactionRoomRefusal): a compaction that has not the
// room is refused before anything is done. Then a safety copy of it as it
// was (backupDatabase, a consistent copy while other programs may write),
// the check of every page (PRAGMA integrity_check), and VACUUM on a
// connection of its own. SQLite holds the file's write lock while it
// rewrites it, so other programs wait, then read the compacted file with
// their connections still good; a VACUUM that fails is rolled back by
// SQLite's journal.
// True when the database has been compacted; false after a failure, which
// has been logged, is handed back for the window to show (the room's
// refusal as above; any other in three lines: the error and where it
// occurred, its location, its description), and leaves the database as it
// was. VACUUM waits for other programs' reads to end, up to the
// connection's bound, or as long as lockWait, when given, goes on; a wait
// lockWait cancelled is no failure of the compaction's: nothing is logged,
// and its caller tells it.
bool compactDatabase(RuleNotice* failure, db::LockWait* lockWait = nullptr);

} // namespace arq

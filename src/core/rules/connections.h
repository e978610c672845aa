#pragma once
// The two database connections of the run and the closing of every shared
// recordset.
#include "platform/db/db_error.h"
#include <QByteArray>
#include <QString>
#include <functional>

namespace arq::db {
class Connection;
}

namespace arq {

QString securityDbPath();     // data folder + "/security.db"
QString collectionDbPath();   // data folder + "/arqb.db"

// Opens adoSecurityConn with adoSecurityRS, then the collection database
// (openDataConnection). Each failing step shows its error and writes an
// "Error, openConnection; ..." line to the update log. False when one of its
// own steps failed; a failure of the collection database does not count.
bool openConnection();
// Opens adoMainConn on gstrConnect (useDurableJournal) and adoSystemRS on
// its System row.
void openDataConnection();

// Whether a database in a folder on a file system of this type (as
// QStorageInfo names it) may keep a write-ahead log: not on a network file
// system, whose locks and shared memory do not reach the other computers
// that open the file.
bool writeAheadLogAllowed(const QByteArray& fileSystemType);
// Makes the open collection connection durable, at one disk sync per commit
// where it can: a write-ahead log where the folder allows one and SQLite
// takes it, the rollback journal elsewhere, and synchronous FULL either way
// (a committed row survives a power loss); the log's files are the owner's
// only. Returns the journal mode in force ("wal", "delete", ...); a mode
// that cannot be set is logged.
QString useDurableJournal(db::Connection& conn);
// Closes adoMainConn, then adoSecurityConn, and releases both; what the
// collection's write-ahead log holds is copied into its file first (as far
// as other programs reading it allow). Stops at the first step that fails (a
// connection never opened) and returns false with the failure.
bool closeConnections(db::DbError* error = nullptr);
// Stores the security switch, closes and releases every shared recordset and
// the custom-field recordsets and, with blnCloseConnections, the connections.
void closeDatabase(bool blnCloseConnections);

} // namespace arq

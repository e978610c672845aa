#pragma once
// Where SQLite writes the temporary files of a connection: the rebuilt copy
// a VACUUM makes, sorts too large for memory.
#include <QString>

struct sqlite3;

namespace arq::db {

struct TempStore {
    bool inMemory = false;   // the connection keeps them in memory
    QString folder;          // else the folder SQLite writes them to; empty when it finds none
};

// Asked as SQLite decides it: the build's TEMP_STORE with the connection's
// temp_store setting; the folder set by PRAGMA temp_store_directory, else
// the first of SQLITE_TMPDIR, TMPDIR, /var/tmp, /usr/tmp, /tmp and the
// current folder that is a folder the program may write. (SQLite reads the
// two variables once, as it starts; the program never changes them.)
TempStore tempStoreOf(sqlite3* db);
// The same for a new connection of the program (asked of one in memory:
// no database file is read, whoever holds it).
TempStore newConnectionTempStore();

} // namespace arq::db

#pragma once
// Compaction and check of the collection database file.
#include "platform/rule_notice.h"
#include <QString>

namespace arq {

// The files the compaction keeps beside the collection database.
struct CompactionFiles {
    QString database;     // folder/arqb.db
    QString workFile;     // folder/arqbCompress.db: the compacted copy
    QString workLock;     // the work file's journal
    QString safetyCopy;   // folder/arqbPreRCBackup.db: the database as it was
};
CompactionFiles compactionFiles(const QString& databasePath);

// Settles the collection database (settleDatabase: the file alone then holds
// every committed row), checks it (PRAGMA integrity_check), writes a
// compacted copy to the work file and renames it over the database, keeping
// a safety copy of the database as it was. No connection to the database
// may be open.
// True when the database has been compacted and replaced; false after a
// failure, which has been logged, is handed back for the window to show, and
// leaves the database file exactly as it was.
bool compactDatabase(RuleNotice* failure);

} // namespace arq

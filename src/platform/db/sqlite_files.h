#pragma once
// The names of the files SQLite keeps beside a database file: its rollback
// journal while a save is written, and the write-ahead log with its index
// while the file is in that mode. Every look at them goes by these names.
#include <QString>

namespace arq::db {

inline QString journalOf(const QString& databasePath) { return databasePath + QStringLiteral("-journal"); }
inline QString writeAheadLogOf(const QString& databasePath) { return databasePath + QStringLiteral("-wal"); }
inline QString logIndexOf(const QString& databasePath) { return databasePath + QStringLiteral("-shm"); }

} // namespace arq::db

#pragma once
// A consistent copy of an open SQLite database in a file of its own.
#include "platform/db/db_error.h"
#include <QFileDevice>
#include <QString>

#include <functional>

class QSqlDatabase;

namespace arq::db {

// Writes a copy of the database that db has open to target with
// VACUUM INTO: every committed row, the file the owner's only (0600) from
// its first byte, and flushed to disk. The target must not hold a database (an empty file is one
// VACUUM INTO writes into, keeping its mode). False with the error
// otherwise; what was written of target stays for the caller to remove.
bool vacuumInto(const QSqlDatabase& db, const QString& target, DbError* error = nullptr);

// The error number of a file that could not be opened or written.
long long fileErrorNumber(QFileDevice::FileError e);

// Flushes a file's contents (or a folder's entries) to disk; false when it
// cannot be opened or flushed.
bool syncToDisk(const QString& path);

// Called after each syncToDisk with the path and whether it was flushed;
// tests set it to see what was flushed when, nullptr removes it.
void setAfterSyncToDisk(std::function<void(const QString& path, bool synced)> hook);

} // namespace arq::db

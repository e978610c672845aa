#pragma once
// Making the databases the program starts with.
#include "platform/db/db_error.h"
#include <QString>

namespace arq {

// Writes a new collection database of the current schema version at path:
// every table, index and view, the System row (Version "6.0", numInstalls 0,
// an empty UserName, defaultTab "Description"), the custom-field heading rows
// and the country list. The file is made under a temporary name and moved
// into place when complete (mode 0600). Refuses a path that exists.
bool createCollectionDatabase(const QString& path, db::DbError* error = nullptr);

// Writes a new security database at path: security off, no accounts.
bool createSecurityDatabase(const QString& path, db::DbError* error = nullptr);

// At first start: makes arqb.db, clearARQB.db and security.db in the data
// folder, each only when it is missing. False with a message when one of
// them cannot be made.
bool ensureDataFiles(QString* error = nullptr);

} // namespace arq

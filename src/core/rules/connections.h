#pragma once
// The two database connections of the run and the closing of every shared
// recordset.
#include "platform/db/db_error.h"
#include <QString>
#include <functional>

namespace arq {

QString securityDbPath();     // data folder + "/security.db"
QString collectionDbPath();   // data folder + "/arqb.db"

// Opens adoSecurityConn with adoSecurityRS, then the collection database
// (openDataConnection). Each failing step shows its error and writes an
// "Error, openConnection; ..." line to the update log. False when one of its
// own steps failed; a failure of the collection database does not count.
bool openConnection();
// Opens adoMainConn on gstrConnect and adoSystemRS on its System row.
void openDataConnection();
// Closes adoMainConn, then adoSecurityConn, and releases both. Stops at the
// first step that fails (a connection never opened) and returns false with
// the failure.
bool closeConnections(db::DbError* error = nullptr);
// Stores the security switch, closes and releases every shared recordset and
// the custom-field recordsets and, with blnCloseConnections, the connections.
void closeDatabase(bool blnCloseConnections);

// How closeDatabase closes the recordset of the main window's pictures
// control while gblnPicturesOpen is set. The main window registers it.
void setPicturesCloser(std::function<void()> closer);

} // namespace arq

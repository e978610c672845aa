#pragma once
// The run's access level at the windows, and the opening and closing of
// the connections as the windows see them: every writer of data asks
// requireWriteAccess before it writes, whatever state its control is in,
// and the Utilities menu's security switch asks toggleSecurity. The rules
// (core/rules/access_levels.h, core/rules/security_switch.h) decide; these
// show what they decided.
#include "core/rules/connections.h"

#include <QString>

namespace arq::db {
struct DbError;
}

namespace arq {

struct Databases;
class Session;

// The session's user (the level the login or the start-up set) is read-only.
bool userIsReadOnly(const Session& session);

// True when the session's user may change data. Otherwise tells the user
// (once per attempt) and returns false: the caller writes nothing and keeps
// the remembered value.
bool requireWriteAccess(const Session& session);

// Tells the user that the named field's value could not be stored
// (writeErrorNotice); kept says what stays as it was.
void showWriteError(const QString& what, const db::DbError& error, const QString& kept);

// Compacts the collection database (compactDatabase), showing a failure.
bool CompactDB();

// Flips the session's security switch (see switchSecurity), telling the
// user why when it is refused. True when the switch flipped; the menu's
// check mark follows Session::securityEnabled. Nothing is stored
// here: closeDatabase stores the switch.
bool toggleSecurity(Session& session);

// Opens the run's connections (openConnection), telling the user of each
// step that failed. False as openConnection.
bool openConnectionAndTell(Databases& databases);
// Closes the session's databases (closeDatabase, with the owners' rows closed
// at their places), telling the user when the
// security switch could not be stored.
void closeDatabaseAndTell(Session& session, bool blnCloseConnections, const CollectionOwners& owners = {});

} // namespace arq

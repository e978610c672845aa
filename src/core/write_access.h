#pragma once
// The run's access level at the windows, and the opening and closing of
// the connections as the windows see them: every writer of data asks
// requireWriteAccess before it writes, whatever state its control is in,
// and the Utilities menu's security switch asks toggleSecurity. The rules
// (core/rules/access_levels.h, core/rules/security_switch.h) decide; these
// show what they decided.
#include <QString>

namespace arq::db {
struct DbError;
}

namespace arq {

struct AppState;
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

// Flips the security switch of the application state (see switchSecurity),
// telling the user why when it is refused. True when the switch flipped;
// the menu's check mark follows gblnSecurityEnabled. Nothing is stored
// here: closeDatabase stores the switch.
bool toggleSecurity(AppState& state);

// Opens the state's connections (openConnection), telling the user of each
// step that failed. False as openConnection.
bool openConnectionAndTell(AppState& state);
// Closes the state's database (closeDatabase), telling the user when the
// security switch could not be stored.
void closeDatabaseAndTell(AppState& state, bool blnCloseConnections);

} // namespace arq

#pragma once
// The two database connections of the run and the closing of every shared
// recordset.
#include "platform/db/db_error.h"
#include "platform/rule_notice.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace arq::db {
class Connection;
}

namespace arq {

struct Databases;
class Session;

QString securityDbPath();     // data folder + "/security.db"
QString collectionDbPath();   // data folder + "/arqb.db"

// Opens the databases' adoSecurityConn (useDurableJournal) with adoSecurityRS, then the collection
// database (openDataConnection). Each failing step adds its error to
// notices, for the window to show, and writes an "Error, openConnection;
// ..." line to the update log. False when one of its own steps failed; a
// failure of the collection database does not count.
bool openConnection(Databases& databases, RuleNotices* notices);
// Opens the databases' adoMainConn on the collection's path (useDurableJournal) and
// adoSystemRS on its System row; failures as openConnection's.
void openDataConnection(Databases& databases, RuleNotices* notices);

// Puts an open data file of the run (the collection's, the security
// database's) on SQLite's rollback journal, deleted at each commit: between
// saves the file alone holds everything saved, and no lock is held. A file
// left with a write-ahead log has had the log applied by SQLite at the open
// and is put back on the journal. Every connection syncs at each commit,
// the folder too once the journal is gone (Connection::open sets
// synchronous EXTRA), so a save told done outlives a power loss. The file is
// kept there for the rest of the run: a save that finds it switched to the
// write-ahead log by another program puts it back
// (db::Connection::keepRollbackJournal). Returns the journal mode in force
// ("delete"); a mode that cannot be set is logged, once until it is set.
QString useDurableJournal(db::Connection& conn);
// Closes the databases' adoMainConn, then adoSecurityConn, and releases both.
// Stops at the first step that
// fails (a connection never opened) and returns false with the failure.
bool closeConnections(Databases& databases, db::DbError* error = nullptr);
// The owners of the collection's recordsets beside the session's own rows;
// closeDatabase has each close and release its own at its place in the
// closing order. An owner left empty has nothing open.
struct CollectionOwners {
    // The bound book's and the report's rows, after the security recordset.
    std::function<void()> closeReportRows;
    // The main window's own rows (the start tab's row, then the current
    // item's row), after the system recordset.
    std::function<void()> closeWindowRows;
    // The look-up lists and the party pages' rows, after the window's rows;
    // closeDatabase closes them all first, then lets them go.
    std::function<void()> closeListsAndPartyRows;
    std::function<void()> releaseListsAndPartyRows;
    // The statistics rows, after the look-up lists and party rows.
    std::function<void()> closeStatisticsRows;
    // The custom-field recordsets, last.
    std::function<void()> closeCustomFieldRows;
};

// Stores the session's security switch, closes and releases the session's
// security and System rows and every recordset of the owners and, with
// blnCloseConnections, the connections. A switch that could not be stored
// comes back as the notice to show.
[[nodiscard]] std::optional<RuleNotice> closeDatabase(Session& session, bool blnCloseConnections,
                                                      const CollectionOwners& owners = {});

} // namespace arq

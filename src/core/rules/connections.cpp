#include "core/rules/connections.h"

#include "core/rules/security_switch.h"
#include "schema/schema.h"
#include "platform/session.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/update_log.h"

namespace arq {

namespace {

// One failing step of the two open routines: a notice with the description
// and a line in the update log.
void reportOpenFailure(const db::DbError& e, RuleNotices* notices)
{
    notices->append(RuleNotice{e.description, Icon::None, {}});
    writeUpdateLog(errorLine(QStringLiteral("openConnection"), e.number, e.description));
}

db::DbError notOpenError()
{
    return db::DbError{db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
}

// Opens a recordset on a connection that may have failed to open; the error
// is the recordset's own or, when it gave none, the closed connection's.
bool openRecordset(db::Recordset& rs, db::Connection* conn, const QString& sql, db::DbError* error)
{
    if (conn && conn->isOpen() && !rs.open(*conn, sql).failed())
        return true;
    *error = (conn && conn->isOpen() && rs.lastError().isError()) ? rs.lastError() : notOpenError();
    return false;
}

} // namespace

QString securityDbPath() { return dataPath(QStringLiteral("security.db")); }
QString collectionDbPath() { return dataPath(QStringLiteral("arqb.db")); }

bool openConnection(Databases& s, RuleNotices* notices)
{
    bool result = true;
    registerSchemas();

    s.adoSecurityConn = std::make_unique<db::Connection>();
    s.adoSecurityConn->setRegistry(&db::SchemaRegistry::security());
    if (!s.adoSecurityConn->open(securityDbPath(), true)) {
        reportOpenFailure(s.adoSecurityConn->lastError(), notices);
        result = false;
    } else {
        useDurableJournal(*s.adoSecurityConn);
    }

    s.adoSecurityRS = std::make_unique<db::Recordset>();
    db::DbError error;
    if (!openRecordset(*s.adoSecurityRS, s.adoSecurityConn.get(), QStringLiteral("select enabled from System"),
                       &error)) {
        reportOpenFailure(error, notices);
        result = false;
    }

    openDataConnection(s, notices);
    return result;
}

void openDataConnection(Databases& s, RuleNotices* notices)
{
    s.adoMainConn = std::make_unique<db::Connection>();
    s.adoMainConn->setRegistry(&db::SchemaRegistry::collection());
    s.collectionPath = collectionDbPath();
    if (!s.adoMainConn->open(s.collectionPath, true))
        reportOpenFailure(s.adoMainConn->lastError(), notices);
    else
        useDurableJournal(*s.adoMainConn);

    if (!s.adoSystemRS)
        s.adoSystemRS = std::make_unique<db::Recordset>();
    db::DbError error;
    if (s.adoSystemRS->isOpen())
        s.adoSystemRS->close();
    if (!openRecordset(*s.adoSystemRS, s.adoMainConn.get(), QStringLiteral("Select * from System"), &error))
        reportOpenFailure(error, notices);
}

QString useDurableJournal(db::Connection& conn)
{
    return conn.keepRollbackJournal();
}

bool closeConnections(Databases& s, db::DbError* error)
{
    auto fail = [error] {
        if (error)
            *error = notOpenError();
        return false;
    };
    if (!s.adoMainConn || !s.adoMainConn->isOpen())
        return fail();
    s.adoMainConn->close();
    if (!s.adoSecurityConn || !s.adoSecurityConn->isOpen())
        return fail();
    s.adoSecurityConn->close();
    s.adoMainConn.reset();
    s.adoSecurityConn.reset();
    return true;
}

std::optional<RuleNotice> closeDatabase(Session& session, bool blnCloseConnections, const CollectionOwners& owners)
{
    std::optional<RuleNotice> failure;
    Databases& s = session.databases();

    // The security switch goes back to the security database only here, and
    // only for a user who may change it: a switch that another user's run
    // holds differently is never written.
    if (s.adoSecurityRS && s.adoSecurityRS->isOpen() && !s.adoSecurityRS->eof()
        && (mayChangeSecuritySwitch(session.accessLevel())
            || (s.adoSecurityRS->value(QStringLiteral("Enabled")).toLongLong() != 0) == session.securityEnabled())) {
        s.adoSecurityRS->setValue(QStringLiteral("Enabled"), session.securityEnabled() ? 1 : 0);
        if (!s.adoSecurityRS->update()) {
            const db::DbError e = s.adoSecurityRS->lastError();
            s.adoSecurityRS->cancelUpdate();
            failure = RuleNotice{e.number == db::ErrPermissionDenied
                                     ? QStringLiteral("Permission Denied.")
                                     : db::writeFailureText(QStringLiteral("The security setting could not be stored."), e,
                                                            QStringLiteral("It stays as it was stored.")),
                                 Icon::None, {}};
        }
    }

    // The closing order: the security recordset, the report rows, the system
    // recordset, the window's rows, the look-up lists and party rows, the
    // statistics rows; then everything is let go, the custom-field
    // recordsets last.
    auto closeShared = [](std::unique_ptr<db::Recordset>& rs) {
        if (rs && rs->isOpen())
            rs->close();
    };
    auto run = [](const std::function<void()>& step) {
        if (step)
            step();
    };
    closeShared(s.adoSecurityRS);
    run(owners.closeReportRows);
    closeShared(s.adoSystemRS);
    run(owners.closeWindowRows);
    run(owners.closeListsAndPartyRows);
    run(owners.closeStatisticsRows);
    s.adoSecurityRS.reset();
    s.adoSystemRS.reset();
    run(owners.releaseListsAndPartyRows);

    if (owners.closeCustomFieldRows)
        owners.closeCustomFieldRows();
    if (blnCloseConnections)
        closeConnections(s);
    return failure;
}

} // namespace arq

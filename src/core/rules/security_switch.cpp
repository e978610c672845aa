#include "core/rules/security_switch.h"

#include "core/rules/access_levels.h"
#include "core/rules/connections.h"
#include "core/rules/user_accounts.h"
#include "platform/app_state.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "schema/schema.h"

#include <QStringList>
#include <optional>

namespace arq {

namespace {

// The user IDs of the administrators' accounts, or
// nullopt with a message when the accounts cannot be read.
std::optional<QStringList> administrators()
{
    registerSchemas();
    db::Connection conn;
    conn.setRegistry(&db::SchemaRegistry::security());
    db::Recordset rs;
    if (!conn.open(securityDbPath(), true)
        || !rs.open(conn, QStringLiteral("select userID,password,accessLevel from Users Order by userID"))) {
        const db::DbError& e = conn.isOpen() ? rs.lastError() : conn.lastError();
        msgBox(QStringLiteral("The user accounts cannot be read: ") + e.description);
        return std::nullopt;
    }
    QStringList ids;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (isAdministratorLevel(rs.text(QStringLiteral("accessLevel"))))
            ids << rs.text(QStringLiteral("userID"));
    }
    rs.close();
    conn.close();
    return ids;
}

} // namespace

QString securitySwitchRefusalText()
{
    return QStringLiteral("Only an administrator can change the security setting.");
}

bool mayChangeSecuritySwitch()
{
    return isAdministratorLevel(app().gstrAccessLevel);
}

bool toggleSecurity()
{
    AppState& s = app();
    // Like every other write, the switch is guarded here and not only by
    // the menu's state.
    if (!requireWriteAccess())
        return false;
    if (!mayChangeSecuritySwitch()) {
        msgBox(securitySwitchRefusalText(), Buttons::Ok, Icon::Information, QStringLiteral("ARQB Notice"));
        return false;
    }
    if (!s.gblnSecurityEnabled) {
        const std::optional<QStringList> admins = administrators();
        if (!admins)
            return false;
        if (admins->isEmpty() || (admins->size() == 1 && admins->first() == QLatin1String("Admin"))) {
            msgBox(QStringLiteral("No administrative level user has been established.  Please set up an "
                                  "administrative level user before enabling security"));
            return false;
        }
    }
    s.gblnSecurityEnabled = !s.gblnSecurityEnabled;
    return true;
}

} // namespace arq

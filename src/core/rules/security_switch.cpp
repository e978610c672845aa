/*
 * Decides whether the security setting may be flipped, and returns the new state or a refusal
 * without storing anything. The user's level is checked first; only then, and only when security
 * is being turned on, is the security database opened to look for administrators. That order
 * spares a refused user the database read.
 */
#include "core/rules/security_switch.h"

#include "core/rules/access_levels.h"
#include "core/rules/user_accounts.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "schema/schema.h"

#include <QStringList>
#include <optional>

namespace arq {

namespace {

// The user IDs of the administrators' accounts, or nullopt with the
// message when the accounts cannot be read.
std::optional<QStringList> administrators(const QString& securityDb, QString* failure)
{
    registerSchemas();
    db::Connection conn;
    conn.setRegistry(&db::SchemaRegistry::security());
    db::Recordset rs;
    if (!conn.open(securityDb, true)
        || rs.open(conn, QStringLiteral("select userID,password,accessLevel from Users Order by userID")).failed()) {
        // If the connection never opened, the error is the connection's; otherwise the query
        // failed and the recordset holds it.
        const db::DbError& e = conn.isOpen() ? rs.lastError() : conn.lastError();
        *failure = QStringLiteral("The user accounts cannot be read: ") + e.description;
        return std::nullopt;
    }
    // An empty list means the accounts were read and none is an administrator, which the caller
    // tells apart from nullopt.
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

bool mayChangeSecuritySwitch(const QString& level)
{
    return isAdministratorLevel(level);
}

SecuritySwitch switchSecurity(const QString& level, bool enabled, const QString& securityDb)
{
    // Starts from the present state, so a refusal returns the setting as it was.
    SecuritySwitch result{enabled, std::nullopt};
    // Like every other write, the switch is guarded here and not only by
    // the menu's state.
    if ((result.refusal = writeRefusal(level)))
        return result;
    if (!mayChangeSecuritySwitch(level)) {
        result.refusal = RuleNotice{securitySwitchRefusalText(), Icon::Information, QStringLiteral("ARQB Notice")};
        return result;
    }
    // Here enabled is still the old state: false means security is about to be turned on.
    if (!enabled) {
        QString failure;
        const std::optional<QStringList> admins = administrators(securityDb, &failure);
        if (!admins) {
            result.refusal = RuleNotice{failure};
            return result;
        }
        // A lone "Admin" is refused, but "Admin" together with "Ann", or "Ann" alone, is enough.
        // The name is compared with letter case.
        if (admins->isEmpty() || (admins->size() == 1 && admins->first() == QLatin1String("Admin"))) {
            result.refusal = RuleNotice{QStringLiteral("No administrative level user has been established.  "
                                                       "Please set up an administrative level user before "
                                                       "enabling security")};
            return result;
        }
    }
    result.enabled = !enabled;
    return result;
}

} // namespace arq

#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/rules/compact.h"
#include "core/rules/field_writes.h"
#include "core/rules/connections.h"
#include "core/rules/security_switch.h"
#include "platform/session.h"
#include "platform/prompt.h"
#include "platform/rule_notice.h"

namespace arq {

namespace {

// Tells the refusal of a write at the access level, if any.
bool writeAllowed(const QString& accessLevel)
{
    if (const std::optional<RuleNotice> refusal = writeRefusal(accessLevel)) {
        showNotice(*refusal);
        return false;
    }
    return true;
}

} // namespace

bool userIsReadOnly(const Session& session)
{
    return isReadOnlyLevel(session.accessLevel());
}

bool requireWriteAccess(const Session& session)
{
    return writeAllowed(session.accessLevel());
}

void showWriteError(const QString& what, const db::DbError& error, const QString& kept)
{
    showNotice(writeErrorNotice(what, error, kept));
}

bool CompactDB()
{
    RuleNotice failure;
    if (compactDatabase(&failure))
        return true;
    showNotice(failure);
    return false;
}

bool toggleSecurity(Session& session)
{
    const SecuritySwitch decided = switchSecurity(session.accessLevel(), session.securityEnabled(), securityDbPath());
    if (decided.refusal) {
        showNotice(*decided.refusal);
        return false;
    }
    session.setSecurityEnabled(decided.enabled);
    return true;
}

bool openConnectionAndTell(Databases& databases)
{
    RuleNotices notices;
    const bool ok = openConnection(databases, &notices);
    showNotices(notices);
    return ok;
}

void closeDatabaseAndTell(Session& session, bool blnCloseConnections, const CollectionOwners& owners)
{
    if (const std::optional<RuleNotice> failure = closeDatabase(session, blnCloseConnections, owners))
        showNotice(*failure);
}

} // namespace arq

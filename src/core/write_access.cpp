/*
 * Calls the core rules for the windows, shows the notices they hand back and, where there is an
 * outcome, returns it as a bool. The access checks read their level from the Session, while the
 * security switch and the connection calls work on the caller's AppState. Nothing is kept here
 * between calls.
 */
#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/rules/compact.h"
#include "core/rules/field_writes.h"
#include "core/rules/connections.h"
#include "core/rules/security_switch.h"
#include "platform/app_state.h"
#include "platform/prompt.h"
#include "platform/rule_notice.h"
#include "platform/session.h"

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
    // Shows no message, so a window can ask while setting its controls; requireWriteAccess is the
    // one that tells.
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

bool toggleSecurity(AppState& state)
{
    const SecuritySwitch decided = switchSecurity(state.gstrAccessLevel, state.gblnSecurityEnabled, securityDbPath());
    if (decided.refusal) {
        showNotice(*decided.refusal);
        return false;
    }
    // Reached only without a refusal, so a refused switch leaves the state's flag as it was.
    state.gblnSecurityEnabled = decided.enabled;
    return true;
}

bool openConnectionAndTell(AppState& state)
{
    RuleNotices notices;
    const bool ok = openConnection(state, &notices);
    // Shown whatever ok is, so notices gathered by an opening that succeeded are not lost.
    showNotices(notices);
    return ok;
}

void closeDatabaseAndTell(AppState& state, bool blnCloseConnections)
{
    if (const std::optional<RuleNotice> failure = closeDatabase(state, blnCloseConnections))
        showNotice(*failure);
}

} // namespace arq

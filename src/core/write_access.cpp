#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/rules/compact.h"
#include "core/rules/field_writes.h"
#include "core/rules/connections.h"
#include "core/rules/security_switch.h"
#include "platform/app_state.h"
#include "platform/prompt.h"
#include "platform/rule_notice.h"

namespace arq {

bool userIsReadOnly()
{
    return isReadOnlyLevel(app().gstrAccessLevel);
}

bool requireWriteAccess()
{
    if (const std::optional<RuleNotice> refusal = writeRefusal(app().gstrAccessLevel)) {
        showNotice(*refusal);
        return false;
    }
    return true;
}

void showWriteError(const QString& what, const db::DbError& error)
{
    showNotice(writeErrorNotice(what, error));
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
    state.gblnSecurityEnabled = decided.enabled;
    return true;
}

bool openConnectionAndTell(AppState& state)
{
    RuleNotices notices;
    const bool ok = openConnection(state, &notices);
    showNotices(notices);
    return ok;
}

void closeDatabaseAndTell(AppState& state, bool blnCloseConnections)
{
    if (const std::optional<RuleNotice> failure = closeDatabase(state, blnCloseConnections))
        showNotice(*failure);
}

} // namespace arq

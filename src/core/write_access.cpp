#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/rules/compact.h"
#include "core/rules/field_writes.h"
#include "core/rules/connections.h"
#include "core/rules/security_switch.h"
#include "platform/app_state.h"
#include "platform/prompt.h"

namespace arq {

namespace {

void show(const RuleNotice& notice)
{
    msgBox(notice.text, Buttons::Ok, notice.icon, notice.title);
}

} // namespace

bool userIsReadOnly()
{
    return isReadOnlyLevel(app().gstrAccessLevel);
}

bool requireWriteAccess()
{
    if (const std::optional<RuleNotice> refusal = writeRefusal(app().gstrAccessLevel)) {
        show(*refusal);
        return false;
    }
    return true;
}

void showWriteError(const QString& what, const db::DbError& error)
{
    show(writeErrorNotice(what, error));
}

bool CompactDB()
{
    RuleNotice failure;
    if (compactDatabase(&failure))
        return true;
    show(failure);
    return false;
}

bool toggleSecurity(AppState& state)
{
    const SecuritySwitch decided = switchSecurity(state.gstrAccessLevel, state.gblnSecurityEnabled, securityDbPath());
    if (decided.refusal) {
        show(*decided.refusal);
        return false;
    }
    state.gblnSecurityEnabled = decided.enabled;
    return true;
}

} // namespace arq

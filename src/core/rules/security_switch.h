#pragma once
// The security switch of the Utilities menu ("Security", "enabled").
#include "platform/rule_notice.h"
#include <QString>
#include <optional>

namespace arq {

// What flipping the switch comes to: the new state, or why it stays.
struct SecuritySwitch {
    bool enabled = false;
    std::optional<RuleNotice> refusal;
};

// Flips the switch (enabled) for a user of this level. Turning security on
// is refused when no administrator set up by the user exists in the security
// database at securityDb (none, or only one named "Admin") or its accounts
// cannot be read. A read-only user is refused with the read-only notice, any
// other user below the administrator level with securitySwitchRefusalText().
// Nothing is stored.
SecuritySwitch switchSecurity(const QString& level, bool enabled, const QString& securityDb);

// Whether a user of this level may change the security switch: the
// administrator level ("3").
bool mayChangeSecuritySwitch(const QString& level);
QString securitySwitchRefusalText();

} // namespace arq

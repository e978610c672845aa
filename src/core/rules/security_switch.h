#pragma once
// The security switch of the Utilities menu ("Security", "enabled").
#include <QString>

namespace arq {

// Flips app().gblnSecurityEnabled. Turning security on is refused, with a
// message, when no administrator set up by the user exists (none, or only
// one named "Admin") or the accounts cannot be read. True when the switch
// flipped; the menu's check mark follows app().gblnSecurityEnabled. Nothing is
// stored here: closeDatabase stores the switch.
// A read-only user is refused with the read-only notice, any other user
// below the administrator level with securitySwitchRefusalText().
bool toggleSecurity();

// Whether the run's user may change the security switch: the administrator
// level ("3"; a level read as a number greater than 2).
bool mayChangeSecuritySwitch();
QString securitySwitchRefusalText();

} // namespace arq

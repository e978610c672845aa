#pragma once
// The security switch of the Utilities menu ("Security", "enabled").
namespace arq {

// Flips app().gblnSecurityEnabled. Turning security on is refused, with a
// message, when no administrator set up by the user exists (none, or only
// one named "Admin") or the accounts cannot be read. True when the switch
// flipped; the menu's check mark follows app().gblnSecurityEnabled. Nothing is
// stored here: closeDatabase stores the switch.
bool toggleSecurity();

} // namespace arq

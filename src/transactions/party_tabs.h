#pragma once
// The Receipt and Disposition pages' wiring (see party_page.h).

namespace arq {

struct AppState;
class PartyPage;

// Hands both pages their recordsets from the application state and pairs
// them (once, when the window is built).
void installPartyRecordHandlers(PartyPage& receipt, PartyPage& disposition, AppState& state);

} // namespace arq

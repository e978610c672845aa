#pragma once
// The main window's entry points to the Receipt and Disposition pages on show
// (see party_page.h): each forwards to the page's own member and does nothing
// while the page is not built.
#include <QtGlobal>

namespace arq {

struct AppState;
class PartyPage;

// PartyPage::load of each side.
void loadReceipt(qint64 itemKey);
void loadDisposition(qint64 itemKey);
// PartyPage::enableFields and clearFields of each side.
void enableReceiptFields();
void enableDispositionFields();
void clearReceiptFields();
void clearDispositionFields();
// PartyPage::loadPersonLists of each side.
void loadComboRecName();
void loadComboDispName();

// Hands both pages their recordsets from the application state and pairs
// them (once, when the window is built).
void installPartyRecordHandlers(PartyPage& receipt, PartyPage& disposition, AppState& state);

} // namespace arq

#pragma once
// Choosing the party of the current item's acquisition or disposition in the
// name and business-name combo boxes of the Receipt and Disposition tabs.
// The boxes take no typing; the arrow, Page, Home and End keys (and the
// mouse wheel while a box has the focus) move through the list without
// choosing, and the shown entry becomes the party when the user confirms it
// (Enter, a click in the list, or leaving the box). Escape takes back an
// entry moved to but not confirmed.
#include <QString>
#include <QtGlobal>


namespace arq {
class PartyPage;

struct PartySide;

// The choices: resolve the box's text to one Person row (asking among
// namesakes), store its key as the record's PersonSeqKey and reload the tab.
void ComboRecName_Click();
void ComboDispName_Click();
void ComboRecBusName_Click();
void ComboDispBusName_Click();
// Leaving a name box shows the tab's party name again.
void ComboRecName_LostFocus();
void ComboDispName_LostFocus();

// Makes the Person row with this key the party of the tab's record and
// reloads the tab. A record that is missing, or a write that fails, is
// reported; the reload then shows the party still stored.
void assignParty(const PartySide& side, qint64 personKey);

// The message of a key typed into one of the four boxes.
QString partyTypingRefusalText();

// Connects the four boxes (once, when the window is built).
void installPartyChoiceHandlers(PartyPage& receipt, PartyPage& disposition);

} // namespace arq

#pragma once
// The party's data on the Receipt and Disposition tabs: licence number,
// streets, city, state and zip on both tabs, and the identification, alien
// residence document and date of birth on the Disposition tab. Each field
// writes itself into the Person row of the record's party (addressed by the
// record's PersonSeqKey) when it loses the focus and its text differs from
// the value remembered at load. A write that is refused or fails is
// reported, keeps the typed text and sets no changed flag. A city, state,
// zip, identification or residence document not yet in its lookup list is
// added to the list. A licence number or first street line changed for a
// party shown on both tabs is copied to the other tab.
#include <QtGlobal>


namespace arq {
class PartyPage;

void txtRecLic_LostFocus();
void txtRecStreet1_LostFocus();
void txtRecStreet2_LostFocus();
void txtDispLic_LostFocus();
void txtDispStreet1_LostFocus();
void txtDispStreet2_LostFocus();
void ComboRecCity_LostFocus();
void ComboRecState_LostFocus();
void ComboRecZip_LostFocus();
void ComboDispCity_LostFocus();
void ComboDispState_LostFocus();
void ComboDispZip_LostFocus();
void ComboDispID_LostFocus();
void ComboDispAlienRes_LostFocus();
// Writes the birth date when it differs from the stored one.
void DTPickerDispDOB_LostFocus();

// Copies street 1 (column 4) or the licence number (column 5) to the other
// tab and runs that tab's writer, when both tabs' records name the same
// person and the other tab's record can be edited. Never re-entered.
void mirrorToDisposition(int column);
void mirrorToReceipt(int column);

// Connects the writers to their fields (once, when the window is built).
void installPartyFieldHandlers(PartyPage& receipt, PartyPage& disposition);

} // namespace arq

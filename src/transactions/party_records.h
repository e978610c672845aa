#pragma once
// The Receipt and Disposition records of the current item: adding and
// removing them, and writing their price and date.
#include <QString>


namespace arq {
class PartyPage;

void cmdNewRec_Click();
void cmdNewDisp_Click();
void cmdRemoveRec_Click();
void cmdRemoveDisp_Click();
// The price writers: write when the text differs from the remembered price;
// a text that is not an amount is refused with a message and stays in the box.
void txtPurchPrice_LostFocus();
void txtSalesPrice_LostFocus();
// The date writers: write when the picker holds no date or differs from the
// remembered date.
void DTPickerRecDate_LostFocus();
void DTPickerDispDate_LostFocus();

// The message of a price that is not an amount.
QString invalidPriceText();

// Connects the handlers above, the party choice, the party fields and the
// New Person buttons to the main window and gives it the person list
// loaders (once, when the window is built).
void installPartyRecordHandlers(PartyPage& receipt, PartyPage& disposition);

} // namespace arq

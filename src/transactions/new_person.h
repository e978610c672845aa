#pragma once
// The New Person buttons of the Receipt and Disposition tabs: the user enters
// a new person or business in frmNewName, which adds the Person row; the new
// person becomes the party of the tab's record (chosen by its key) and both
// tabs list it.

namespace arq {
class PartyPage;

void cmdRecNewPerson_Click();
void cmdDispNewPers_Click();

// Connects the two buttons (once, when the window is built).
void installNewPersonHandlers(PartyPage& receipt, PartyPage& disposition);

} // namespace arq

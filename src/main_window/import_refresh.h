#pragma once
// Bringing the main window up to date after rows were added to the
// collection from outside it (an import): the shared recordsets of the items,
// the persons and the lookup lists are read again, and the combo boxes, the
// person lists and the item selector refilled.
class frmCollection;

namespace arq {

// The current item of the window stays selected when it is still there;
// otherwise the first item is. Does nothing for recordsets that are not
// open.
void reloadListsAfterImport(frmCollection& w);

} // namespace arq

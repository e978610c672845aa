#pragma once
// The main window's history buttons: each opens its history window for the
// current item, or re-points the open one to it.
class frmCollection;

namespace arq {
void connectHistoryButtons(frmCollection& w);
// Gunsmithing, Wish List, Data Sheets and Accessories, the all-items views
// of the history windows, and the wish list's adding of an item.
void connectItemListButtons(frmCollection& w);
}

#pragma once
// The main window's history buttons: each opens its history window for the
// current item, or re-points the open one to it.
class frmCollection;

namespace arq {
void connectHistoryButtons(frmCollection& w);
}

#pragma once
// The Help menu and the plain menu commands of the main window that open
// the information windows, the firearms licence window and the help.
class frmCollection;

namespace arq {
// Connects the menu commands and F1 to the window; runs once per window.
void connectHelpMenu(frmCollection& w);
}

#pragma once
// Puts the Reports menu's entries into a newly built main window.
class frmCollection;

namespace arq {
void installReportsMenu(frmCollection* w);
}

#pragma once
// The tab control's Click: sets up the controls around the current tab and
// finishes the work of the tab that was left, in four stages (hide, leave,
// enter, focus). It runs whenever the current tab changes and after every
// item load (with 0 as the previous tab).
#include <QString>
#include <QStringList>

class frmCollection;

namespace arq {

enum TabIndex { TabPictures = 0, TabDescription = 1, TabReceipt = 2, TabDisposition = 3, TabListEdits = 4,
                TabStatistics = 5 };

void SSTab1_Click(frmCollection& w, int previousTab);

// Connects the handler to the window's tab control (once per window).
void connectTabSwitch(frmCollection& w);

} // namespace arq

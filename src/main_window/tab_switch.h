#pragma once
// The tab control's Click (frmCollection::switchTab, tab_switch.cpp): sets
// up the controls around the current tab and finishes the work of the tab
// that was left, in four stages (hide, leave, enter, focus). It runs
// whenever the current tab changes and after every item load (with 0 as the
// previous tab).

namespace arq {

enum TabIndex { TabPictures = 0, TabDescription = 1, TabReceipt = 2, TabDisposition = 3, TabListEdits = 4,
                TabStatistics = 5 };

} // namespace arq

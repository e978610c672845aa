#pragma once
// Choosing and loading the current item of the main window: the item load
// (the Click of comboItemSelect), the focus of the current tab, the go-to by
// bar-code number and the keyboard guard of the selector.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class frmCollection;

namespace arq {

// The item load of the selector's entry: showItem with the key and the
// caption of the entry selected (nothing when none is).
void comboItemSelect_Click(frmCollection& w);

// Shows the item with that key and selector caption: the current item
// reads its row, the Description tab shows its columns and remembers the
// shown values, the Pictures tab points at the item, its receipt and
// disposition are loaded, the current tab is refreshed and focused.
// Loading writes nothing to the database. When no item has the key,
// nothing changes and the current item's row returns to the item it stood
// on.
void showItem(frmCollection& w, qint64 key, const QString& caption);

// Puts the focus on the current tab's first control.
void focusCurrentTab(frmCollection& w);

// Go: shows the item whose key is typed in the go-to box, or tells the user
// "Invalid bar code entered.  Please try again.", keeps the current item and
// empties the box.
void goToItem(frmCollection& w, const QString& typed);

// The key typed in a go-to box: whole decimal numbers only (blanks around
// them allowed).
std::optional<qint64> parseItemKey(const QString& text);


// Connects the handlers of this module to the main window (once).
void installItemSelectionHandlers(frmCollection* f);

} // namespace arq

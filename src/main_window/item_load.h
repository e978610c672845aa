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

// The item load: reads the row of the item whose caption equals the
// selector's text, shows its columns on the Description tab, remembers the
// shown values, points the Pictures tab at the item, loads its receipt and
// disposition, refreshes the current tab and focuses it. Loading writes
// nothing to the database. When no row has the selector's caption, nothing
// changes and the current item's row returns to the item it stood on.
void comboItemSelect_Click(frmCollection& w);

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

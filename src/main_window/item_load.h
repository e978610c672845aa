#pragma once
// Choosing and loading the current item of the main window: the item load
// (the Click of comboItemSelect, item_load.cpp), the focus of the current
// tab, the go-to by bar-code number and the keyboard guard of the selector
// (item_goto.cpp) are members of the main window; this is the part that
// needs no window.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace arq {

// The key typed in a go-to box: whole decimal numbers only (blanks around
// them allowed).
std::optional<qint64> parseItemKey(const QString& text);

} // namespace arq

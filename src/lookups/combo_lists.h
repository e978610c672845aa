#pragma once
// Filling combo boxes from recordsets. A combo box keeps the text it shows
// through a refill; sorted combo boxes keep their entries in alphabetical
// order with letter case ignored, whatever the order in which they came.
#include "lookups/rules/item_caption_list.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QComboBox;

namespace arq::db {
class Recordset;
}

namespace arq {

// A single blank for Null, else the value as text (an empty text stays empty).
QString nullToSpace(const QVariant& value);

// Stable sort that ignores letter case, in the order of
// lessWithoutLetterCase (lookups/rules/item_caption_list.h).
void sortWithoutLetterCase(QStringList& entries);

// Entries of a combo box kept in the order of sortWithoutLetterCase: the
// position of the first entry equal to text (letter case counting), or -1;
// found by halving the list, so it must be in that order.
int findSortedEntry(const QComboBox* combo, const QString& text);
// Inserts text at its place in that order (after entries that compare
// equal) without raising change signals; returns its position.
int insertSortedEntry(QComboBox* combo, const QString& text);
// Removes the first entry equal to text; false when there is none.
bool removeSortedEntry(QComboBox* combo, const QString& text);

// The position of the first entry equal to text (letter case counting), or
// -1. Combo boxes filled by replaceComboEntries answer from a table of their
// entries, made on the first look-up after the entries changed.
int findComboEntry(const QComboBox* combo, const QString& text);

// An editable list of values: Enter inserts nothing into the list and typing
// completes nothing on its own.
void configureLookupCombo(QComboBox* combo);

// Replaces the entries of the combo box (sorted when asked) without raising
// its change signals and without selecting any entry.
void replaceComboEntries(QComboBox* combo, QStringList entries, bool sorted);

// The filler algorithm: keeps the combo's text, lists the column of every
// row of rs (Null as " "), leaves rs after its last row and puts the text
// back. onRow, when given, runs on each row after its entry is added.
// False when the recordset is missing or closed (nothing is changed then).
bool fillLookupCombo(QComboBox* combo, db::Recordset* rs, const QString& column, bool sorted,
                     const std::function<void(const db::Recordset&)>& onRow = {});

// The entries of a combo box, in their order.
QStringList comboEntries(const QComboBox* combo);

// The text a combo box shows (its edit text when editable).
QString comboText(const QComboBox* combo);
// Shows text in the combo box; selects the entry equal to it (letter case
// counting) or none. Raises no change signal.
void setComboText(QComboBox* combo, const QString& text);

} // namespace arq

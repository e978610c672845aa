#pragma once
// A value the program puts into a text box (a line edit or the text of an
// editable combo box) is shown as Qt shows text nobody has typed into: from
// its start, however long it is. The box holds the whole value; while the
// value does not fit the box, the box's tooltip shows it whole (the tooltip
// follows the box's width and text, and is empty while the value fits).
class QComboBox;
class QLineEdit;
class QString;
class QWidget;

namespace arq {

namespace db {
struct ColumnDef;
}

// A text box (a line edit, or an editable combo box's) whose value is stored
// in the column takes no more characters than the column holds; a column
// without a length (or none) leaves it as it is.
void limitToColumn(QWidget* field, const db::ColumnDef* column);

// Puts value into the box and shows it from its start. A box the user is at
// work in (it has the focus and shows this value already) keeps its cursor.
// Raises the box's change signals as setText does.
void showValue(QLineEdit* box, const QString& value);

// Selects the entry at index entry of the combo box (none for -1) and, when
// the combo box is editable, shows value as its text in the same way.
void showValue(QComboBox* combo, const QString& value, int entry);

// Shows the text the program has just given an editable combo box (by
// selecting an entry, say) from its start.
void showFromStart(QComboBox* combo);

// Whether the box shows its whole text at its present width.
bool showsWhole(const QLineEdit* box);

// The least width at which the box shows its whole text.
int widthShowingWhole(const QLineEdit* box);

} // namespace arq

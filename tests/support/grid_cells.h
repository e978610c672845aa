#pragma once
// Typing into a grid's cells as the user does, and the height a cell's
// editor needs.
#include <QString>

class QFont;
class QModelIndex;
class QTableView;

namespace arqtest {

// Types the text into a cell of the grid and accepts it with Enter; false
// when no editor opens or the editor is too low for its text in the row.
bool typeIntoCell(QTableView* grid, const QModelIndex& index, const QString& text);

// The height a grid's cell editor (a line edit without a frame) needs to
// show its text whole in the font.
int cellEditorHeight(const QFont& font);

// Whether the grid paints the cell's text cut with "…": its delegate paints
// the cell as the grid shows it (its size, font, word wrap) once eliding and
// once not, and the two differ only where the text does not show whole.
bool cellTextElided(QTableView* grid, const QModelIndex& index);

} // namespace arqtest

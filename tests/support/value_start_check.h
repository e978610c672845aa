#pragma once
// Whether the text boxes of a window show the values the program put into
// them from their start, as Qt shows text nobody has typed into.
#include <QString>
#include <QStringList>

class QModelIndex;
class QTableView;
class QWidget;

namespace arqtest {

// One line per text box of the window (a line edit or the text of an
// editable combo box; shown, with text) whose text is wider than the box
// and that does not show the text's start (its cursor is not at the start,
// or the start is scrolled out of view) or lacks a tooltip of its whole
// text, or whose text fits and still has a tooltip:
// "<object name> \"<text>\": <what is wrong>". The names of the boxes whose
// text is wider than the box are added to cut, when given. The window is
// painted first, as a user sees it.
QStringList boxesNotShownFromStart(QWidget* window, QStringList* cut = nullptr);

// The tooltip a grid shows when the pointer rests on the cell (empty for
// none).
QString cellTooltip(QTableView* grid, const QModelIndex& index);

} // namespace arqtest

#include "support/grid_cells.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace arqtest {

bool typeIntoCell(QTableView* grid, const QModelIndex& index, const QString& text)
{
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    if (!editor || editor->height() < editor->minimumSizeHint().height())
        return false;
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the grid takes the value after the key press
    return true;
}

int cellEditorHeight(const QFont& font)
{
    QLineEdit editor;
    editor.setFrame(false);
    editor.setFont(font);
    return editor.minimumSizeHint().height();
}

} // namespace arqtest

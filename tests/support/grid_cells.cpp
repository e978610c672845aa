/*
 * Types into a table view's cells through the editor the view opens, and finds cut text by letting
 * the cell's delegate paint it twice. The paint check compares pixels, so it needs no text
 * measuring that would have to agree with the delegate's.
 */
#include "support/grid_cells.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QtTest>

namespace arqtest {

bool typeIntoCell(QTableView* grid, const QModelIndex& index, const QString& text)
{
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    // An editor squeezed below its minimum hint would clip the text: a hint of 22 pixels in a row
    // giving 18 returns false before any key is sent.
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

bool cellTextElided(QTableView* grid, const QModelIndex& index)
{
    const QSize size = grid->visualRect(index).size();
    // Both passes share size, font and wrapping and differ in the elide mode alone, so any
    // differing pixel comes from eliding.
    auto painted = [&](Qt::TextElideMode mode) {
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.widget = grid;
        option.font = grid->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = QRect(QPoint(0, 0), size);
        option.features = grid->wordWrap() ? QStyleOptionViewItem::WrapText : QStyleOptionViewItem::None;
        option.textElideMode = mode;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.state = QStyle::State_Enabled;
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid->itemDelegateForIndex(index)->paint(&painter, option, index);
        return image;
    };
    return painted(Qt::ElideRight) != painted(Qt::ElideNone);
}

} // namespace arqtest

#include "support/value_start_check.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace arqtest {

QStringList boxesNotShownFromStart(QWidget* window, QStringList* cut)
{
    QStringList problems;
    if (!window)
        return problems;
    QApplication::processEvents();
    (void)window->grab();   // lays out and paints every box, which scrolls its text
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        const QString text = box->text();
        if (!box->isVisible() || text.isEmpty())
            continue;
        auto* combo = qobject_cast<QComboBox*>(box->parentWidget());
        const QString name = combo ? combo->objectName() : box->objectName();
        const QString line = name + QStringLiteral(" \"") + text + QStringLiteral("\": ");
        const int width = box->fontMetrics().horizontalAdvance(text);
        if (width + 12 < box->width()) {
            if (!box->toolTip().isEmpty())
                problems << line + QStringLiteral("fits, yet has the tooltip \"%1\"").arg(box->toolTip());
            continue;
        }
        if (width <= box->width())
            continue;   // too close to tell
        if (cut)
            *cut << name;
        if (box->cursorPosition() != 0)
            problems << line + QStringLiteral("cursor at %1, not at the start").arg(box->cursorPosition());
        // Where the cursor shows: at the box's left edge when the text's
        // start is in view.
        const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (cursor.left() > box->height())
            problems << line + QStringLiteral("the start is scrolled out of view (cursor drawn at x = %1)")
                                   .arg(cursor.left());
        if (box->toolTip() != text)
            problems << line + QStringLiteral("cut, with the tooltip \"%1\"").arg(box->toolTip());
    }
    return problems;
}

QString cellTooltip(QTableView* grid, const QModelIndex& index)
{
    QToolTip::hideText();
    // A tooltip still shown from an earlier cell may stay; the check below reads what shows.
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace arqtest

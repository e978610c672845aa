/*
 * Wraps items into rows the way words wrap in a paragraph. One routine, arrange, does both the
 * measuring and the placing, so the height promised by heightForWidth matches what setGeometry
 * later lays out. The items and their rest-of-row flags sit in two parallel lists that must be
 * changed together. Items that report themselves empty take no room and no spacing.
 */
#include "platform/widgets/flow_layout.h"

#include <QWidget>

namespace arq {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt answers nullptr once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setSpacings(int horizontal, int vertical)
{
    m_horizontal = horizontal;
    m_vertical = vertical;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    // Both lists grow here, so an index means the same item in each.
    m_items.append(item);
    m_takesRest.append(false);
}

void FlowLayout::addRestOfRow(QWidget* widget)
{
    // addWidget comes back through addItem, which appends a false flag; the last flag is therefore
    // this widget's.
    addWidget(widget);
    m_takesRest.last() = true;
}

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    m_takesRest.removeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// At its least the layout is as wide as its widest item, each on a row of
// its own.
QSize FlowLayout::minimumSize() const
{
    QSize least;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            least = least.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// What it would like: every item on one row.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_horizontal : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // The rows: each item with the width it takes, and each row's height.
    QList<QList<std::pair<QLayoutItem*, int>>> rows;
    QList<int> heights;
    int x = area.x();
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i];
        if (item->isEmpty())
            continue;
        const int least = item->minimumSize().width();
        const bool takesRest = m_takesRest[i];
        // The upper bound is raised to the minimum width, so an area narrower than the item still
        // gives qBound a valid range.
        int width = takesRest ? least : qBound(least, item->sizeHint().width(), qMax(least, area.width()));
        // x already includes the gap. With 200 pixels, a gap of 6 and widths 90, 90 and 50, the
        // second item ends at 186, and the third would end at 242 and so wraps.
        if (rows.isEmpty() || x + width > area.x() + area.width()) {
            rows.append(QList<std::pair<QLayoutItem*, int>>());
            heights.append(0);
            x = area.x();
        }
        // Widened only after the row is chosen, since the wrap test must use the minimum width.
        if (takesRest)
            width = qMax(least, area.x() + area.width() - x);
        rows.last().append({item, width});
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        heights.last() = qMax(heights.last(), height);
        x += width + m_horizontal;
    }
    int y = area.y();
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0)
            y += m_vertical;
        int left = area.x();
        for (const auto& [item, width] : rows[r]) {
            if (apply)
                item->setGeometry(QRect(left, y, width, heights[r]));
            left += width + m_horizontal;
        }
        y += heights[r];
    }
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}

} // namespace arq

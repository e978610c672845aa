// The main window's layout: the pages arrange their controls with Qt layouts
// that follow the tab control; the tab control follows the window while both
// of the window's outer dimensions exceed 7230 twips and keeps the size of
// the last full layout below that. What the window cannot show (below that
// size, or where larger fonts make a page need more room than the window
// gives) its scroll bars bring into view.
#include "main_window/frmCollection.h"

#include "platform/widgets/twips.h"

#include <QScrollArea>
#include <QTabWidget>

namespace {
constexpr int kTabLeftTwips = 120;     // the tab control's left edge in the window
constexpr int kFullLayoutLimit = 7230; // both outer dimensions must exceed it
// The margins around the tab control.
constexpr int kHorizontalMarginTwips = 2 * kTabLeftTwips;
constexpr int kVerticalMarginTwips = int(2.75 * kTabLeftTwips);
}

void frmCollection::layoutMainWindow()
{
    const QSize outer = frameGeometry().size();
    const int widthTwips = arq::pxToTwipsX(outer.width(), this);
    const int heightTwips = arq::pxToTwipsY(outer.height(), this);
    m_layoutWidthTwips = widthTwips - kHorizontalMarginTwips;
    m_layoutHeightTwips = heightTwips - kVerticalMarginTwips;

    auto* scroll = qobject_cast<QScrollArea*>(centralWidget());
    if (!scroll || !scroll->widget())
        return;
    QWidget* content = scroll->widget();
    if (heightTwips > kFullLayoutLimit && widthTwips > kFullLayoutLimit) {
        content->setMinimumSize(0, 0);
        // The size the contents take in this layout: the room the scroll
        // area has, or more where they need more. Not its viewport's size:
        // the scroll area lays its viewport out at its own resize event,
        // which comes after this one when the window is first shown, so the
        // viewport may still have an earlier size.
        m_lastFullContentSize = scroll->maximumViewportSize().expandedTo(content->minimumSizeHint());
    } else if (m_lastFullContentSize.isValid()) {
        content->setMinimumSize(m_lastFullContentSize);
    }
}

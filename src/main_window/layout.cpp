// The main window's layout: the pages arrange their controls with Qt layouts
// that follow the tab control, and the tab control follows the window at
// every size. Each page sits in a scroll area of its own, which gives it the
// whole room of the tab control or, where that is less than the page's own
// minimum (a small window, larger fonts), that minimum and the scroll bars to
// bring the rest into view. So a page's layout depends only on the window's
// present size, never on the sizes it had before. The window's own scroll
// area does the same for the selector row above the tabs.
#include "main_window/frmCollection.h"

#include "platform/widgets/twips.h"

#include <QScrollArea>

namespace {
constexpr int kTabLeftTwips = 120;     // the tab control's left edge in the window
// The margins around the tab control.
constexpr int kHorizontalMarginTwips = 2 * kTabLeftTwips;
constexpr int kVerticalMarginTwips = int(2.75 * kTabLeftTwips);
}

QScrollArea* frmCollection::scrolledPage(QWidget* page)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scroll") + page->objectName());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);   // the tab key goes from control to control as before
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

void frmCollection::layoutMainWindow()
{
    const QSize outer = frameGeometry().size();
    m_layoutWidthTwips = arq::pxToTwipsX(outer.width(), this) - kHorizontalMarginTwips;
    m_layoutHeightTwips = arq::pxToTwipsY(outer.height(), this) - kVerticalMarginTwips;
}

// The main window's layout: the pages arrange their controls with Qt layouts
// that follow the tab control, and the tab control follows the window at
// every size. Each page sits in a scroll area of its own, which gives it the
// whole room of the tab control or, where that is less than the page's own
// minimum (a small window, larger fonts), that minimum and the scroll bars to
// bring the rest into view. So a page's layout depends only on the window's
// present size, never on the sizes it had before. The window's own scroll
// area does the same for the selector row above the tabs.
#include "main_window/frmCollection.h"

#include "main_window/description_page.h"
#include "platform/widgets/on_screen.h"
#include "platform/widgets/twips.h"

#include <QLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int kTabLeftTwips = 120;     // the tab control's left edge in the window
// The margins around the tab control.
constexpr int kHorizontalMarginTwips = 2 * kTabLeftTwips;
constexpr int kVerticalMarginTwips = int(2.75 * kTabLeftTwips);

// What a page's scroll area holds: the page over the whole of its room. A
// scroll area gives a widget whose height depends on its width (a page with
// a wrapped text) the height that widget asks at the view's width; the
// holder asks only the least height the page's layout takes at that width.
// So the page takes the view's height, its grid the height that is left,
// and the page scrolls only where the view is lower than that least height.
// The holder paints nothing: the tab control's pane shows behind the page.
class PageHolder : public QWidget {
public:
    explicit PageHolder(QWidget* page) : m_page(page)
    {
        setObjectName(QStringLiteral("holder") + page->objectName());
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(page);
    }

    int heightForWidth(int width) const override
    {
        const QLayout* own = m_page->layout();
        return own && own->hasHeightForWidth() ? own->totalMinimumHeightForWidth(width) : QWidget::heightForWidth(width);
    }

private:
    QWidget* m_page;
};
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
    auto* holder = new PageHolder(page);
    scroll->setWidget(holder);
    // Neither the view nor the holder fills its background (the scroll area
    // sets the holder to fill it): the page lies on the tab control's pane.
    scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    return scroll;
}

void frmCollection::layoutMainWindow()
{
    const QSize outer = frameGeometry().size();
    m_layoutWidthTwips = arq::pxToTwipsX(outer.width(), this) - kHorizontalMarginTwips;
    m_layoutHeightTwips = arq::pxToTwipsY(outer.height(), this) - kVerticalMarginTwips;
}

void frmCollection::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_sizeToPages || e->spontaneous())
        return;
    m_sizeToPages = false;
    // Shown, the pages' room is laid out: every page's scroll area has the
    // room of the one on show. The Description page needs no scroll bar
    // where the room is at least its page's least size; the page gets the
    // height its layout would have at that width, so that Notes shows
    // several lines rather than its least one.
    const QWidget* room = SSTab1->currentWidget();
    const QWidget* holder = tabDescription->parentWidget();
    if (!room || !holder || !holder->layout())
        return;
    const QLayout* column = holder->layout();
    const QSize least = holder->minimumSizeHint().expandedTo(holder->minimumSize());
    const int width = qMax(room->width(), least.width());
    const int height = qMax(least.height(), column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                                        : column->totalSizeHint().height());
    const QSize grown = size() + QSize(width - room->width(), qMax(0, height - room->height()));
    const QSize fitted = grown.boundedTo(arq::roomForWindow(this)).expandedTo(size());
    if (fitted == size())
        return;
    resize(fitted);
    // Never placed yet: it opens in the middle of its screen at its new size.
    setAttribute(Qt::WA_Moved, false);
    arq::fitOnScreen(this);
}

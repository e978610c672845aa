#include "lookups/list_refills.h"

#include <QEvent>
#include <QWidget>

namespace arq {

ListRefills::ListRefills(QWidget& page, LookupLists& lists, Fill fill)
    : QObject(&page), m_page(page), m_fill(std::move(fill))
{
    connect(&lists, &LookupLists::changed, this, [this](LookupList list) {
        if (!onShow()) {
            m_waiting.insert(list);
            return;
        }
        m_waiting.remove(list);
        m_fill(list);
    });
    watchAncestors();
}

bool ListRefills::onShow() const
{
    return m_page.isVisibleTo(m_page.window());
}

// ShowToParent: the page, or the scroll area or tab that holds it, is shown
// within its window, whether or not the window itself is on the screen yet.
// The page may be put into its holder after it was made: a change of parent
// of the page or of a holder watches the new ancestors.
void ListRefills::watchAncestors()
{
    for (QWidget* w = &m_page; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool ListRefills::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        watchAncestors();
    else if (e->type() == QEvent::ShowToParent && !m_waiting.isEmpty() && onShow())
        fillWaiting();
    return QObject::eventFilter(watched, e);
}

void ListRefills::fillWaiting()
{
    // The lists in their closing order, as the window fills them.
    for (LookupList list : LookupLists::all()) {
        if (m_waiting.remove(list))
            m_fill(list);
    }
}

} // namespace arq

#include "lookups/list_refills.h"

#include <QEvent>
#include <QWidget>

namespace arq {

ListRefills::ListRefills(QWidget& page, LookupLists& lists, Fill fill)
    : QObject(&page), m_page(page), m_fill(std::move(fill))
{
    connect(&lists, &LookupLists::changed, this, [this](LookupList list) {
        if (m_page.isHidden()) {
            m_waiting.insert(list);
            return;
        }
        m_waiting.remove(list);
        m_fill(list);
    });
    // ShowToParent: the page is shown within its window, whether or not the
    // window itself is on the screen yet.
    page.installEventFilter(this);
}

bool ListRefills::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == &m_page && e->type() == QEvent::ShowToParent)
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

#pragma once
// How a page follows the look-up lists it shows. A ListRefills belongs to a
// page and listens to LookupLists::changed: a list read again is filled into
// the page's combo boxes at once while the page is on show (not hidden: the
// tab control's current page), else when the page is next shown. The page
// keeps its own table of which combo box shows which list; the fill function
// it hands in is that table's filler, and returns false for a list the page
// does not show.
#include "lookups/lookup_lists.h"

#include <QObject>
#include <QSet>

#include <functional>

class QWidget;

namespace arq {

class ListRefills : public QObject {
    Q_OBJECT
public:
    using Fill = std::function<bool(LookupList)>;
    ListRefills(QWidget& page, LookupLists& lists, Fill fill);

    // Whether a list read again waits for the page to be shown.
    bool waiting(LookupList list) const { return m_waiting.contains(list); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool onShow() const;
    void watchAncestors();
    void fillWaiting();

    QWidget& m_page;
    Fill m_fill;
    QSet<LookupList> m_waiting;
};

} // namespace arq

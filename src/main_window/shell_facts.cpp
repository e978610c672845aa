// What the main window tells its pages (arq::ItemShell) and the connection
// it hands to what it opens. These read the window's state and call nothing
// of the window's own code, so a page that asks the shell depends on them
// alone.
#include "main_window/frmCollection.h"

#include "core/current_item.h"

#include <QAction>

arq::CurrentItem& frmCollection::currentItem() { return *m_currentItem; }

bool frmCollection::securityLocked() const
{
    return mnuEnableSecurity && !mnuEnableSecurity->isEnabled();
}

QWidget* frmCollection::shellWindow() { return this; }

arq::Session& frmCollection::session() const { return m_session; }

arq::db::Connection* frmCollection::connection() const { return m_conn.get(); }

arq::LookupLists& frmCollection::lookupLists() const { return *m_lookupLists; }

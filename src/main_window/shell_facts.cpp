// What the main window tells its pages (arq::ItemShell) and the connection
// it hands to what it opens. These read the window's state and call nothing
// of the window's own code, so a page that asks the shell depends on them
// alone.
#include "main_window/frmCollection.h"

#include "main_window/description_page.h"

#include <QAction>
#include <QLineEdit>

QString frmCollection::shownItemKey() const
{
    return tabDescription->txtSeqKey->text();
}

QString frmCollection::currentItemKey() const { return strCurrentItemKey; }

bool frmCollection::securityLocked() const
{
    return mnuEnableSecurity && !mnuEnableSecurity->isEnabled();
}

bool frmCollection::listReloadPending(const QString& list) const { return blnComboReload.value(list); }

void frmCollection::markListForReload(const QString& list) { blnComboReload[list] = true; }

QWidget* frmCollection::shellWindow() { return this; }

arq::Session& frmCollection::session() const
{
    if (!m_session)
        qFatal("The main window was used before the program handed it its session.");
    return *m_session;
}

arq::db::Connection* frmCollection::connection() const { return m_conn.get(); }

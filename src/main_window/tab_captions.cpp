#include "main_window/tab_captions.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/refused_value.h"
#include "platform/update_log.h"

#include <QTabWidget>

namespace arq {

TabCaptions::TabCaptions(QTabWidget& tabs) : m_tabs(tabs) {}

TabCaptions::~TabCaptions() = default;

void TabCaptions::storeStartTab(db::Connection& conn)
{
    m_startTabRow = std::make_unique<db::Recordset>();
    if (!conn.isOpen())
        return;
    db::Recordset& rs = *m_startTabRow;
    // Refused (another program held the collection past the wait, its read
    // or the save, or the wait was cancelled): the start tab stays as it
    // was, and the update log says so in the program's words (the same
    // cause as a refused value), also when the program ends on a signal.
    const auto logRefused = [&] {
        RefusedValue refused;
        refused.cause = rs.lastError();
        writeUpdateLog(QStringLiteral("The start tab \"%1\" was not stored as the main window closed. %2")
                           .arg(currentTabCaption(), refusedValueCause(refused)));
    };
    if (rs.open(conn, QStringLiteral("Select defaultTab from System")).failed()) {
        logRefused();
        return;
    }
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        rs.setValue(QStringLiteral("defaultTab"), currentTabCaption());
        if (!rs.update()) {
            logRefused();
            rs.cancelUpdate();
        }
    }
}

void TabCaptions::closeStartTabRow()
{
    if (m_startTabRow && m_startTabRow->isOpen())
        m_startTabRow->close();
    m_startTabRow.reset();
}

QStringList TabCaptions::defaultTabCaptions()
{
    return {QStringLiteral("Pictures"), QStringLiteral("Description"), QStringLiteral("Receipt"),
            QStringLiteral("Disposition"), QStringLiteral("List Edits"), QStringLiteral("Statistics")};
}

QString TabCaptions::tabCaption(int i) const { return m_tabs.tabText(i); }

void TabCaptions::setTabCaption(int i, const QString& caption) { m_tabs.setTabText(i, caption); }

QString TabCaptions::currentTabCaption() const { return tabCaption(m_tabs.currentIndex()); }

void TabCaptions::restoreDefaultTabCaptions()
{
    const QStringList captions = defaultTabCaptions();
    for (int i = 0; i < m_tabs.count(); ++i)
        setTabCaption(i, captions.value(i));
}

} // namespace arq

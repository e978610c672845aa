#include "main_window/tab_captions.h"

#include <QTabWidget>

namespace arq {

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

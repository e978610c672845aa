#pragma once
// The captions of the main window's tabs: the six defaults and the captions
// as shown, which the Options menu changes, Startup.ini keeps and the
// System row's start tab names. It reads and writes the tab control it is
// given and keeps nothing of its own.
#include <QString>
#include <QStringList>

class QTabWidget;

namespace arq {

class TabCaptions {
public:
    explicit TabCaptions(QTabWidget& tabs) : m_tabs(tabs) {}

    // "Pictures", "Description", "Receipt", "Disposition", "List Edits", "Statistics".
    static QStringList defaultTabCaptions();

    // The caption of tab i (0 to 5) as shown, and its setter.
    QString tabCaption(int i) const;
    void setTabCaption(int i, const QString& caption);
    // The caption of the tab on view.
    QString currentTabCaption() const;
    // Every tab gets its default caption back.
    void restoreDefaultTabCaptions();

private:
    QTabWidget& m_tabs;
};

} // namespace arq

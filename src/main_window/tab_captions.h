#pragma once
// The captions of the main window's tabs: the six defaults and the captions
// as shown, which the Options menu changes, Startup.ini keeps and the
// System row's start tab names. It reads and writes the tab control it is
// given; of its own it keeps only the System row it stored the start tab in,
// until the collection closes.
#include <QString>
#include <QStringList>

#include <memory>

class QTabWidget;

namespace arq {

namespace db {
class Connection;
class Recordset;
}

class TabCaptions {
public:
    explicit TabCaptions(QTabWidget& tabs);
    ~TabCaptions();

    // "Pictures", "Description", "Receipt", "Disposition", "List Edits", "Statistics".
    static QStringList defaultTabCaptions();

    // The caption of tab i (0 to 5) as shown, and its setter.
    QString tabCaption(int i) const;
    void setTabCaption(int i, const QString& caption);
    // The caption of the tab on view.
    QString currentTabCaption() const;
    // Every tab gets its default caption back.
    void restoreDefaultTabCaptions();

    // Writes the caption of the tab on view into the System row's
    // defaultTab, the tab the next run starts on (a row that cannot be read
    // or written is left as it is; a write refused is logged). The row
    // stays open until closeStartTabRow, which the closing of the
    // collection calls.
    void storeStartTab(db::Connection& conn);
    void closeStartTabRow();

private:
    QTabWidget& m_tabs;
    std::unique_ptr<db::Recordset> m_startTabRow;
};

} // namespace arq

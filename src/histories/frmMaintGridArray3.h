#pragma once
// The ammunition and load usage window: the catalogue (every load or every
// ammunition) on top, the field trips the item was taken on in the middle,
// and below the item's usage rows for the catalogue row and field trip
// chosen above, which are added, edited and deleted there.
#include "histories/history_frame.h"
#include "histories/rules/history_links.h"

#include <QPointer>

class QPushButton;

namespace arq {

class frmMaintGridArray3 : public SingleHistoryWindow<frmMaintGridArray3> {
    Q_OBJECT
public:
    frmMaintGridArray3(const Session& session, db::Connection& conn, QWidget* parent = nullptr);


    // What narrows the usage grid now.
    const UsageFilter& usageFilter() const { return m_filter; }

    void addRow();           // cmdAddRowDG3
    bool applyLastChange();  // Command1: writes the pending usage row
    bool deleteUsageRow();   // the Delete key in the usage grid
    void printThis();        // cmdPrintHistoryThisItem
    void printAllUsage();    // cmdPrintHistoryAll
    void printAll();         // cmdPrintAll

    HistoryGrid* DataGrid1 = nullptr;   // catalogue
    HistoryGrid* DataGrid2 = nullptr;   // the item's field trips
    HistoryGrid* DataGrid3 = nullptr;   // usage rows
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPrintAll = nullptr;
    QPushButton* cmdAddRowDG3 = nullptr;
    QPushButton* cmdPrintHistoryThisItem = nullptr;
    QPushButton* cmdPrintHistoryAll = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    void applyKind() override;
    void openGrids() override;
    void onActivate() override;
    void applyAccessLevel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void catalogueRowChanged();
    void tripRowChanged();
    void narrowUsage();
    void enableAddRow();
    bool usagePending() const;

    UsageFilter m_filter;
    bool m_binding = false;
};

} // namespace arq

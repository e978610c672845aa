#pragma once
// The field-trip and maintenance window: the catalogue (every field trip or
// every maintenance operation) above, the item's links to it below. Add links
// the chosen catalogue row to the item, Remove deletes the chosen link; a
// maintenance entry's due date and rounds fired since are kept up to date.
#include "histories/history_frame.h"

#include <QPointer>

class QPushButton;

namespace arq {

class frmMaintGridArray : public SingleHistoryWindow<frmMaintGridArray> {
    Q_OBJECT
public:
    frmMaintGridArray(const Session& session, db::Connection& conn, QWidget* parent = nullptr);


    void add();      // cmdAdd
    void remove();   // cmdRemove
    void printPreview();
    void printAll();

    HistoryGrid* DataGrid1 = nullptr;   // catalogue
    HistoryGrid* DataGrid2 = nullptr;   // the item's links
    QPushButton* cmdPrintAll = nullptr;
    QPushButton* cmdPrintPreview = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdAdd = nullptr;
    QLabel* LblAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QLabel* lblRemove = nullptr;

protected:
    void applyKind() override;
    void openGrids() override;
    void onActivate() override;
    void applyAccessLevel() override;

private:
    void itemCellEdited(const QModelIndex& index);
    bool isMaintenance() const { return gridType() == QLatin1String("Maintenance"); }

    bool m_activationFailureShown = false;
};

} // namespace arq

#pragma once
// The one-grid history window with a print panel: an item's gunsmith work
// (and, by View All, all gunsmith work), the collection's wish list, whose
// rows can become items, and the modal all-items views in which the
// catalogues (field trips, maintenance operations, loads, ammunition,
// data-sheet templates) are added to, edited, deleted and printed.
#include "histories/grid_rows.h"

#include <QPointer>
#include <functional>

class QDialog;
class QPushButton;

namespace arq {

class GridPrintPanel;

// A wish-list row as it becomes an item.
struct WishListPick {
    QString manufacturer, model, type, calOrGauge, conditionCode;
    bool candR = false;
};

class frmMaintGridArrayPrint : public SingleHistoryWindow<frmMaintGridArrayPrint> {
    Q_OBJECT
public:
    frmMaintGridArrayPrint(const Session& session, db::Connection& conn, QWidget* parent = nullptr);
    ~frmMaintGridArrayPrint() override;

    // A modal all-items view of its own on the request's rows; returns when
    // the user closes it. The modeless window, if open, is left as it is.
    // It is the all-items window the opener of a history window hands it.
    static void showModalView(const AllItemsRequest& request);

    void addRow();            // cmdAddRowDG1
    void cancelAddRow();      // cmdCancelAddRowDG1
    void viewAllGunsmithing();
    void addSelectedRowToCollection();

signals:
    // Add Selected Row To Collection: the wish-list row the user chose,
    // for the main window to add as an item.
    void addToCollectionRequested(const WishListPick& pick);

public:
    HistoryGrid* DataGrid1 = nullptr;
    QPushButton* cmdViewAllGunsmithing = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdAddRowDG1 = nullptr;
    QPushButton* cmdCancelAddRowDG1 = nullptr;
    QPushButton* cmdAddSelRowToCol = nullptr;
    QLabel* Label1 = nullptr;
    GridPrintPanel* Picture1 = nullptr;

protected:
    void applyKind() override;
    void openGrids() override;
    void onActivate() override;
    void applyAccessLevel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointToView(const AllItemsRequest& request);
    void gridLostFocus();

    std::optional<AddedRow> m_added;
    QDialog* m_modal = nullptr;
};

} // namespace arq

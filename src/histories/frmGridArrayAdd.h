#pragma once
// The accessories window: every item flagged as an accessory above, the
// current item's accessories below; Add Accessory links the one chosen
// above to the item, Remove Accessory deletes the link chosen below (never
// the accessory item).
#include "histories/history_frame.h"

#include <QPointer>

class QPushButton;

namespace arq {

class frmGridArrayAdd : public SingleHistoryWindow<frmGridArrayAdd> {
    Q_OBJECT
public:
    frmGridArrayAdd(const Session& session, db::Connection& conn, QWidget* parent = nullptr);

    // previewGrid keeps the preview grid window its Print Preview shows in.
    static frmGridArrayAdd* launch(const Session& session, db::Connection& conn, qint64 itemID, const QString& itemCaption,
                                   PreviewGridKeeper* previewGrid = nullptr);

    bool add();        // cmdAdd
    bool remove();     // cmdRemove
    void printPreview();

    HistoryGrid* DataGrid1 = nullptr;   // candidates
    HistoryGrid* DataGrid2 = nullptr;   // the item's accessories
    QPushButton* cmdPrintPreview = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    void applyKind() override;
    void openGrids() override;
    void onActivate() override;
    void applyAccessLevel() override;

private:
    void showItemRows();
};

} // namespace arq

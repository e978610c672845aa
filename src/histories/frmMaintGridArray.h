#pragma once
// The field-trip and maintenance window: the catalogue (every field trip or
// every maintenance operation) above, the item's links to it below. Add links
// the chosen catalogue row to the item, Remove deletes the chosen link; a
// maintenance entry's due date and rounds fired since are kept up to date.
#include "histories/history_frame.h"

#include <QPointer>

class QPushButton;

namespace arq {

class frmMaintGridArray : public HistoryFrame {
    Q_OBJECT
public:
    explicit frmMaintGridArray(db::Connection& conn, QWidget* parent = nullptr);

    // Opens the one window of the program for the item and kind ("FieldTrip"
    // or "Maintenance"), or re-points the open one. A new window takes the
    // saved place; store is told the place when it closes.
    static frmMaintGridArray* launch(db::Connection& conn, const QString& kind, qint64 itemID,
                                     const QString& itemCaption, const WindowPlace& saved = {},
                                     std::function<void(const WindowPlace&)> store = {});
    static frmMaintGridArray* existing();
    // Where the window opens: the place it had when it was last closed, or
    // the one Startup.ini kept (see WindowPlace).
    static WindowPlace& rememberedPlace();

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

    int m_standardRowHeight = 0;
    bool m_activationFailureShown = false;
    static QPointer<frmMaintGridArray> s_instance;
};

} // namespace arq

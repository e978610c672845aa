#pragma once
// The data sheets window: the collection's data-sheet templates above
// (edited in place, added with Add Row, deleted with the Delete key), the
// current item's one data sheet below, started from a template and saved
// for the item.
#include "histories/grid_rows.h"

#include <QPointer>

class QPlainTextEdit;
class QPushButton;

namespace arq {

class frmGridForm : public SingleHistoryWindow<frmGridForm> {
    Q_OBJECT
public:
    frmGridForm(const Session& session, db::Connection& conn, QWidget* parent = nullptr);

    static frmGridForm* launch(const Session& session, db::Connection& conn, qint64 itemID, const QString& itemCaption,
                               const WindowPlace& saved = {}, std::function<void(const WindowPlace&)> store = {},
                               AllItemsOpener allItems = {});

    void loadTemplate();     // cmdLoadTemplate
    bool saveChanges();      // cmdUpdate: true when written (the window then closes)
    void addRow();           // cmdAddRowDG1
    void cancelAddRow();     // cmdCancelAddRowDG1
    void printAll();
    void printThisItem();

    QVariant templateKey() const { return m_templateID; }

    HistoryGrid* DataGrid1 = nullptr;
    QPushButton* cmdPrintAll = nullptr;
    QPushButton* cmdPrintThisItem = nullptr;
    QPushButton* cmdAddRowDG1 = nullptr;
    QPushButton* cmdCancelAddRowDG1 = nullptr;
    QPushButton* cmdLoadTemplate = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* txtDataSheet = nullptr;

protected:
    void applyKind() override;
    void openGrids() override;
    void onActivate() override;
    void applyAccessLevel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<AddedRow> m_added;
    QVariant m_templateID;   // the template the item's text was copied from
};

} // namespace arq

#pragma once
// The List Edits page of the main window: the list selector cmbSelectTable
// binds the grid DataGridTableEdits to the shared recordset of one of the
// seventeen editable lists. What the user changes, adds or deletes in the
// grid goes straight into the database; when the grid loses the focus each
// changed list is requeried and the page tells the shell with listSaved.
// The page keeps its handlers and its state (which lists were edited, the
// list shown) as members; the lists' rows are the window's LookupLists,
// handed to it, for the fields that show the lists read them too. A saved
// list is read again through them (LookupLists::changed).
#include "platform/pending_holder.h"
#include "platform/refused_value.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableView;

namespace arq {

class ItemShell;
class UnreadView;
class LookupLists;
struct EditableList;

namespace db {
class Recordset;
class RecordsetModel;
}

class ListEditsPage : public QWidget, public PendingHolder {
    Q_OBJECT
public:
    ListEditsPage(ItemShell& shell, LookupLists& lists, QWidget* parent = nullptr);
    ~ListEditsPage() override;

    // The entries of cmbSelectTable ("Appraiser", "Caliber Or Gauge", ..., "Zip").
    static QStringList listEditsLists();

    // ---- The page's handlers ------------------------------------------------
    // cmbSelectTable's Click: binds the grid to the chosen list (also run
    // when the page is entered).
    void selectTableClick();
    // A cell accepted, a row deleted: the shown list is marked edited.
    void afterColUpdate();
    void afterDelete();
    // Typing starts in the grid's new-row line.
    void beforeInsert();
    // A click on a column's header: sorts by it, ascending then descending.
    void headClick(int colIndex);
    // The grid lost the focus (or the page is left): saves each edited list
    // and says listSaved for it.
    void gridLostFocus();
    // The Delete key in the grid: deletes the rows the user selected.
    void deleteSelectedRows();
    // The cell being typed in (or holding a refused value), stored as Enter
    // does; a refused value stays in its cell.
    // ---- The values typed and not stored (PendingHolder) ----
    bool hasPending() const override;
    [[nodiscard]] PendingValues storePending() override;

    // ---- What the page keeps ---------------------------------------------------
    bool listEdited(const QString& entry) const;   // blnListEdited of a list
    QString listCaption() const;                    // "" before a list is chosen
    db::Recordset* shownRecordset() const;          // the recordset the grid shows, or nullptr
    db::RecordsetModel* gridModel() const;          // the grid's model
    // The read-only mode: no list can be chosen for editing.
    void setReadOnly();

    QLabel* Label33 = nullptr;                   // "Edit which list?"
    QComboBox* cmbSelectTable = nullptr;
    QLabel* lblHint1 = nullptr;
    QLabel* Label45 = nullptr;
    QLabel* Label46 = nullptr;
    QTableView* DataGridTableEdits = nullptr;

signals:
    // A list was saved: the fields that show it must refill before next use
    // (the persons' fields at once).
    void listSaved(const QString& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stores the cell being typed in: nothing when stored, else its refusal
    // (the list named), untold.
    StoreResult storeOpenCell();
    void connectHandlers();
    void applyKeyColumn() const;
    void markEdited();
    void focusChanged(QWidget* old, QWidget* now);
    bool personMayBeDeleted(int row);

    db::Recordset* listRecordset(const EditableList& list) const;
    // The list chosen read again by the page's retry, untold; true when read.
    bool readListAgain();

    ItemShell& m_shell;
    LookupLists& m_lists;
    db::RecordsetModel* m_model = nullptr;
    QMap<QString, bool> m_listEdited;
    QString m_caption;
    bool m_keyColumnHidden = false;
    // The list chosen could not be read: the grid says so and takes no
    // typing, and the retry reads it again by itself.
    UnreadView* m_unread = nullptr;
    bool m_listNotRead = false;
    bool m_retrying = false;
};

} // namespace arq

#pragma once
// A table model over a Recordset, for the program's data grids: edits write
// through the recordset to the database, an optional last line adds rows,
// and a refused write is reported instead of shown. A cell's editor holds
// what the owner typed until it is stored or taken back (Escape): another
// window, a message box or a refusal never puts the stored text back over
// it.
#include "platform/db/recordset.h"
#include "platform/refused_value.h"
#include "platform/rule_notice.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>

class QAbstractItemView;

#include "platform/request_runner.h"

namespace arq::db {

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);
    ~RecordsetModel() override;

    // The recordset is not owned; it must outlive the model or be detached with setRecordset(nullptr).
    void setRecordset(Recordset* rs);
    Recordset* recordset() const { return m_token.expired() ? nullptr : m_rs; }

    // Hands the rows to the view in batches of this many, the next batch when
    // the view scrolls to the end of the last (0, the default: all at once).
    // The line that adds a row follows the last batch.
    void setFetchBatch(int rows);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setAllowAddNew(bool on);          // the empty line at the end that adds a row
    bool allowAddNew() const { return m_allowAdd; }
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setCaption(int column, const QString& caption);
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const { return m_hidden.contains(column); }
    QList<int> hiddenColumns() const;
    bool isNewRowLine(int row) const;

    // Hides the hidden columns in the view, gives it the display delegate and
    // turns its header clicks into headerClicked().
    void applyTo(QTableView* view);
    // Re-reads everything from the recordset (after the owner changed it).
    void refresh();

    // Writes the value into the cell (in the line that adds a row: a new
    // row of it). Nothing when written; else what was refused: the value as
    // handed (a date the grid could not read is its text) and why. The
    // grid's window names itself and the item. Told to no one: setData
    // tells its refusals (writeFailed).
    virtual StoreResult store(const QModelIndex& index, const QVariant& value);
    // The runner of the owner's requests a cell's write runs under (a
    // request asked during its wait waits its turn); none: the grid only
    // shows, or is tried alone.
    void setRequests(arq::RequestRunner* requests) { m_requests = requests; }
    arq::RequestRunner* requests() const { return m_requests; }

    // Text of a value as the grid shows it: short date, "Yes"/"No",
    // currency as "$1,234.50" (negative in parentheses).
    static QString displayText(FieldType type, const QVariant& value);
    // What a grid cell of a field of the type holding the value gives for
    // the role: its text, the value, its alignment (numbers to the right).
    static QVariant cellData(FieldType type, const QVariant& value, int role);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // store, a refusal told by writeFailed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // A removal refused is told by writeFailed (a refusal of no typed value).
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // Sorts the recordset by the column (its Sort), keeping the order stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A write refused, for the grid's window to tell (naming itself and the
    // item): a value handed to setData, a cell's editor entered or left, a
    // row's removal.
    void writeFailed(const arq::RefusedValue& refused);
    void headerClicked(int column);

private:
    void onRecordsetReset(bool before);
    void takeRowCount(bool keepFetched);
    bool addLineShown() const { return m_allowAdd && !m_readOnly && m_rows == m_total; }

    Recordset* m_rs = nullptr;
    QPointer<arq::RequestRunner> m_requests;
    std::weak_ptr<const void> m_token;   // expires with the recordset
    int m_listener = 0;
    int m_rows = 0;                      // rows handed to the view
    int m_total = 0;                     // rows of the recordset
    int m_batch = 0;
    bool m_allowAdd = false;
    bool m_readOnly = false;
    bool m_ownChange = false;
    QHash<int, QString> m_captions;
    QSet<int> m_hidden;
};

// Editors and display forms of the grid cells by field type: dates, numbers
// and currency are typed as text (empty text is Null), Yes/No is chosen.
//
// An editor holds what the owner typed until it is stored or taken back.
// It is stored when the owner presses Enter or Tab in it, leaves it within
// its window, or the current cell moves off it while it has the focus; a
// value refused then stays in its open editor (told by the model's
// writeFailed), to be stored at the editor's next Enter or leaving or by
// its window's end. Escape, or the stored text typed again, takes it back.
// While another window, a message box or a popup has the focus nothing is
// written, and the model's rows read again never put the stored text over
// the typed one. Left while a request of the grid's runner runs (a close,
// a move or the end storing it, or its message), the editor keeps its
// value for that request or the next store, and the owner goes on in
// another cell: nothing is stored inside the request under way.
class RecordsetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The text the cell shows, as the grid paints it (its line breaks as
    // Qt's line separators).
    QString shownText(const QModelIndex& index) const;
    // A cell whose text does not show whole in it shows it whole in a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The cell the editor was opened on, wherever its row has moved since
    // (invalid for no editor of this delegate, or a row gone).
    QModelIndex placeOf(const QWidget* editor) const;
    // The editors the view shows, opened by this delegate.
    QList<QWidget*> openEditors(const QAbstractItemView* view) const;
    // Stores what the editor holds into its own cell: nothing when it holds
    // what the cell stores. The editor stays open.
    StoreResult storeEditor(QWidget* editor) const;
    // The owner leaves the editor (Enter, Tab, the focus gone within its
    // window): its value stored, it closes with the hint; refused, it stays
    // open with its value and the refusal is told (writeFailed). True when
    // it closed.
    bool leaveEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    mutable QHash<const QWidget*, QPersistentModelIndex> m_places;
};

// A table view whose cell editors keep what the owner typed: the current
// cell moving off an editor that the focus has already left (its value
// refused, kept for its next store) leaves it open where it is, and an
// editor with the focus is left as the focus leaving it would leave it
// (RecordsetDelegate::leaveEditor).
class RecordsetView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    using QTableView::edit;

signals:
    // A cell's editor closed: stored or taken back.
    void editorClosed();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The owner starts typing in (or opens) a cell while another cell's
    // value, refused as its editor was left, waits in its open editor: the
    // owner is told which cell waits, its column and value
    // (waitingCellNotice), and the focus goes back to it; the other cell
    // opens once it is stored or taken back. An editor that keeps its value
    // for a request (left while one ran, or named by its message) stays
    // open beside the cell the owner goes on in.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

// The notice of a cell that waits to be stored while the owner types in
// another: its column as the grid names it and the value it holds.
RuleNotice waitingCellNotice(const QString& column, const QString& value);

// Whether a cell editor is open in the view (being typed in, or holding a
// refused value).
bool hasOpenCellEditor(const QAbstractItemView* view);

// Stores what the cell editors open in the view hold, each on its own row,
// as Enter in the cell does, and closes each one stored, wherever the write
// moved its row (a value typed in the line that adds a row makes a row
// there, and the editor's line moves down to the next new line). Nothing
// when none was refused, else the first refusal (untold); a refused value
// stays in its open editor, to be stored at its next Enter or leaving or
// the next end. The view opens one editor at a time, and keeps one open
// while its value waits to be stored.
StoreResult commitOpenCellEditor(QAbstractItemView* view);

} // namespace arq::db

Q_DECLARE_METATYPE(arq::db::DbError)
Q_DECLARE_METATYPE(arq::RefusedValue)

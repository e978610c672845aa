#pragma once
// A table model over a Recordset, for the program's data grids: edits write
// through the recordset to the database, an optional last line adds rows,
// and a refused write is reported instead of shown.
#include "platform/db/recordset.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <memory>

class QAbstractItemView;
class QTableView;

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

    const DbError& lastError() const { return m_lastError; }
    // The value the last refused write was handed (as typed: a date the grid
    // could not read is its text); null when a row's removal was refused.
    const QVariant& refusedValue() const { return m_refusedValue; }
    // While on, a refused write is handed back (lastError, refusedValue)
    // without writeFailed: the cell is stored for its window's closing,
    // which collects the refusal.
    void holdRefusals(bool hold) { m_holdRefusals = hold; }
    void clearLastError() { m_lastError.clear(); }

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
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // Sorts the recordset by the column (its Sort), keeping the order stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void writeFailed(const arq::db::DbError& error);
    void headerClicked(int column);

private:
    void onRecordsetReset(bool before);
    void takeRowCount(bool keepFetched);
    bool addLineShown() const { return m_allowAdd && !m_readOnly && m_rows == m_total; }
    bool fail(const DbError& e, const QVariant& value = {});

    Recordset* m_rs = nullptr;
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
    DbError m_lastError;
    QVariant m_refusedValue;
    bool m_holdRefusals = false;
};

// Editors and display forms of the grid cells by field type: dates, numbers
// and currency are typed as text (empty text is Null), Yes/No is chosen.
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
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // The editor keeps what is typed while another window (a message box,
    // the help window) or a popup has the focus: nothing is written then.
    // It is stored when the user leaves the cell within the grid's window or
    // presses Enter, or by its window's closing.
    bool eventFilter(QObject* editor, QEvent* event) override;
};

// Stores what the cell editor open in the view holds, as Enter in the cell
// does, and closes the editor, wherever the write moved its row (a value
// typed in the line that adds a row makes a row there, and the editor's
// line moves down to the next new line). Nothing when no cell is being typed
// in. True when the model refused the value: the refusal is handed back
// untold (the model's lastError and refusedValue), and a value refused
// because another program holds the collection stays in its open editor.
bool commitOpenCellEditor(QAbstractItemView* view);

} // namespace arq::db

Q_DECLARE_METATYPE(arq::db::DbError)

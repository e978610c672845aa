#pragma once
// The rows of a SELECT in a read-only grid, read from SQLite a window at a
// time as the grid shows them, whatever the number of rows: the first
// window is handed in when the rows are set (read where the caller can
// stop it), the next one when the grid is scrolled to the end of the rows
// known so far, and only the windows read last stay in memory; a window
// shown again is read again on from a neighbour's row. The count is known
// once a window comes back short (or handed in, by a model built on this
// one). The grid shows the values as the data layer's grids show a
// recordset's: the same texts and alignment.
#include "platform/db/ordered_windows.h"
#include "platform/db/recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

namespace arq {

class WindowedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = db::OrderedWindows::Row;

    // Rows in one window, and windows kept at once (the oldest read goes first).
    static constexpr qint64 kWindow = 256;
    static constexpr qsizetype kWindowsKept = 64;

    explicit WindowedRowsModel(QObject* parent = nullptr);

    // Shows the rows of windows, typed as fields; first is their first
    // window (kWindow rows, fewer when there are no more).
    void setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields,
                 const QVector<Row>& first);
    // The same rows in another order (windows opened on them with another
    // sort): the columns stay as they are, the grid goes back to the top.
    void reorder(const db::OrderedWindows& windows, const QVector<Row>& first);
    void clear();
    bool isOpen() const { return m_windows.isOpen(); }
    const db::OrderedWindows& windows() const { return m_windows; }
    const QVector<db::FieldInfo>& fields() const { return m_fields; }

    // Rows known so far (read at least once), and whether they are all.
    qint64 rowsKnown() const { return m_known; }
    bool allRowsKnown() const { return m_complete; }
    // Rows held in memory now.
    qint64 rowsHeld() const;

    // A field of a known row, typed as the recordset gives it; Null for a
    // row that could not be read.
    QVariant value(qint64 row, int field) const;
    int fieldIndex(const QString& name) const;
    // The error of the first window that could not be read since the rows were set.
    const db::DbError& lastError() const { return m_error; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    // Takes the rows of windows, typed as fields, between a model reset's
    // begin and end: known rows, all of them when complete; first holds the
    // first window's rows read so far (none: read when shown).
    void takeRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields, qint64 known,
                  bool complete, const QVector<Row>& first);
    // The row read (an empty one for a row gone since it was counted), or
    // none when the rows cannot be read now.
    const Row* rowAt(qint64 row) const;
    // Whether rows can be read now.
    virtual bool readable() const { return m_windows.isOpen(); }
    // Reads count rows of a window when no neighbour of it is read: from
    // the start, or from the key of its first row. *unread is left at
    // count, or set to the first row (in the window) left to read later,
    // on from the row before it.
    virtual bool readAlone(qint64 window, qint64 count, QVector<Row>* rows, qint64* unread) const;
    db::OrderedWindows& windowsToRead() const { return m_windows; }

private:
    struct Block {
        QVector<Row> rows;
        qint64 unread = -1;   // the first row left to read, or -1 when all are read
    };
    // Reads count rows of a window (fewer at the end of the rows), on from
    // a neighbour read when there is one; *fromEnd when the rows read end at
    // the window's end.
    bool readWindow(qint64 window, qint64 count, QVector<Row>* rows, bool* fromEnd, qint64* unread) const;
    // Reads the rows of a window that were left to read.
    void readRest(qint64 window) const;
    void keep(qint64 window, const Block& block) const;
    void noteReadFailure() const;

    mutable db::OrderedWindows m_windows;
    QVector<db::FieldInfo> m_fields;
    qint64 m_known = 0;
    bool m_complete = true;
    mutable QHash<qint64, Block> m_read;   // window -> its rows
    mutable QList<qint64> m_readOrder;     // windows, oldest read first
    mutable db::DbError m_error;
};

} // namespace arq

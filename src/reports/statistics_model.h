#pragma once
// The Statistics grid's rows, read from SQLite as the grid shows them: the
// count is known at once, the rows a window at a time (each window read on
// from a window already read, or from the row of the current item), in the
// order SQLite sorts them. The grid shows them as the data layer's grids
// show a recordset's rows: the same values, texts and alignment.
#include "platform/db/ordered_windows.h"
#include "platform/db/recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <memory>

namespace arq {

class StatisticsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // connection: the slot holding the main connection; rows are read only
    // while it holds the connection the windows were opened on (it is
    // opened anew after a restore).
    explicit StatisticsGridModel(const std::unique_ptr<db::Connection>& connection, QObject* parent = nullptr);

    // Shows rows rows of windows, typed as the fields; the row at seedRow
    // is seed (none when seed is empty): the rows before it are read first.
    void setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields, qint64 rows,
                 qint64 seedRow = -1, const db::OrderedWindows::Row& seed = {});
    void clear();
    bool isEmpty() const { return m_fields.isEmpty(); }

    // A field of a row as the recordset gives it (typed); Null for a row
    // that could not be read.
    QVariant value(qint64 row, int field) const;
    // The key of a row (its sort values and rowids), to read it again.
    QVariantList keyOfRow(qint64 row) const;
    int fieldIndex(const QString& name) const;
    // Opens rs on the row, read again by its key.
    bool openRow(db::Recordset& rs, qint64 row) const;
    // The error of the last window that could not be read.
    const db::DbError& lastError() const { return m_error; }

    // Rows kept in one window.
    static constexpr qint64 kWindow = 256;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    const db::OrderedWindows::Row* rowAt(qint64 row) const;
    void readWindow(qint64 window) const;
    // Reads the rows of a window that were left unread after its seed.
    void readRest(qint64 window) const;
    void noteReadFailure() const;

    const std::unique_ptr<db::Connection>& m_connection;
    mutable db::OrderedWindows m_windows;
    QVector<db::FieldInfo> m_fields;
    qint64 m_rows = 0;
    qint64 m_seedRow = -1;
    db::OrderedWindows::Row m_seed;
    mutable QHash<qint64, QVector<db::OrderedWindows::Row>> m_read;   // window -> its rows
    mutable QList<qint64> m_readOrder;                                 // windows, oldest read first
    mutable QHash<qint64, qint64> m_unread;                            // window -> its first row not read
    mutable db::DbError m_error;   // the first read that failed since the rows were set
};

} // namespace arq

#pragma once
// The Statistics grid's rows, read from SQLite as the grid shows them: the
// windowed rows with the count known at once, the window of the current
// item's row read first up to that row (the rows after it when they are
// shown), and the key of a row to read it again.
#include "platform/widgets/windowed_rows_model.h"

#include <memory>

namespace arq {

class StatisticsGridModel : public WindowedRowsModel {
    Q_OBJECT
public:
    // connection: the slot holding the main connection; rows are read only
    // while it holds the connection the windows were opened on (it is
    // opened anew after a restore).
    explicit StatisticsGridModel(const std::unique_ptr<db::Connection>& connection, QObject* parent = nullptr);

    // Shows rows rows of windows, typed as the fields; the row at seedRow
    // is seed (none when seed is empty): the rows before it are read first.
    void setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields, qint64 rows,
                 qint64 seedRow = -1, const Row& seed = {});
    void clear();
    bool isEmpty() const { return fields().isEmpty(); }

    // The key of a row (its sort values and rowids), to read it again.
    QVariantList keyOfRow(qint64 row) const;
    // Opens rs on the row, read again by its key.
    bool openRow(db::Recordset& rs, qint64 row) const;

protected:
    bool readable() const override;
    bool readAlone(qint64 window, qint64 count, QVector<Row>* rows, qint64* unread) const override;

private:
    const std::unique_ptr<db::Connection>& m_connection;
    qint64 m_seedRow = -1;
    Row m_seed;
};

} // namespace arq

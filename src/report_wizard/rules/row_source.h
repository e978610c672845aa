#pragma once
// The rows an export writes: a forward pass over named, typed columns. The
// writers know nothing of reports or tables; a recordset, a query or a
// report's rows are handed to them through this interface.
#include "platform/db/db_error.h"
#include "platform/db/schema_registry.h"
#include <QString>
#include <QVariant>

#include <QList>
#include <QStringList>

struct sqlite3_stmt;
namespace arq::db { class Recordset; class Connection; }

namespace arq::wizard {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual db::FieldType columnType(int column) const = 0;
    // The number of rows, or -1 when it is not known ahead.
    virtual qint64 rowCount() const = 0;
    // Moves to the next row (the first on the first call). False at the end,
    // or when reading failed (error() then tells why).
    virtual bool next() = 0;
    // A value of the current row, in the data layer's typed form.
    virtual QVariant value(int column) const = 0;
    // The value as an export writes it (exportValueText below).
    virtual QString text(int column) const;
    virtual db::DbError error() const { return {}; }
};

// The rows of an open recordset, in its current order and filter. The
// recordset's current row is left where it was.
class RecordsetRowSource : public RowSource {
public:
    explicit RecordsetRowSource(const db::Recordset& rs);
    int columnCount() const override;
    QString columnName(int column) const override;
    db::FieldType columnType(int column) const override;
    qint64 rowCount() const override;
    bool next() override;
    QVariant value(int column) const override;

private:
    const db::Recordset& m_rs;
    qint64 m_row = -1;
};

// The rows of a SELECT on a connection, read forward straight from the
// database: the export of a large table without a snapshot of it. Column
// types come from the connection's schema registry by each column's origin.
class QueryRowSource : public RowSource {
public:
    // countSql gives the row count ahead (a COUNT over the query by default).
    // A statement that cannot be prepared or counted leaves the source
    // invalid, with the reason in error().
    QueryRowSource(db::Connection& conn, const QString& sql, const QString& countSql = {});
    ~QueryRowSource() override;
    QueryRowSource(const QueryRowSource&) = delete;
    QueryRowSource& operator=(const QueryRowSource&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    int columnCount() const override;
    QString columnName(int column) const override;
    db::FieldType columnType(int column) const override;
    qint64 rowCount() const override { return m_rows; }
    bool next() override;
    QVariant value(int column) const override;
    QString text(int column) const override;
    db::DbError error() const override { return m_error; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    QStringList m_names;
    QList<db::FieldType> m_types;
    qint64 m_rows = -1;
    db::DbError m_error;
};

// The text a value is written as in an export file: nothing for Null; dates
// as M/d/yyyy, followed by h:mm:ss AM/PM when the time is not midnight;
// numbers in plain decimal notation with a point, without grouping or
// currency sign; Yes/No values as True or False; texts as they are.
QString exportValueText(const QVariant& value, db::FieldType type);

} // namespace arq::wizard

#pragma once
// The rows of a SELECT read from SQLite a window at a time, in an order
// SQLite gives: ORDER BY the sort fields (text without letter case, Null
// first), ties broken by the rowids of the FROM clause's tables in their
// order, which is the order a plain read of the SELECT gives its rows, or
// (Ties::ReadOrder, any one SELECT) by each row's place in the SELECT's own
// order, read as SQLite yields it. A
// window is read after, or before, a row already read (by its key: the
// sort values and the rowids), so that reading on from a window costs no
// more than reading the first one. Also one-row aggregates over the same
// rows. Values come as the SELECT gives them (storage form, as a
// Recordset holds them); nothing is kept but the statement texts.
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace arq::db {

class OrderedWindows {
public:
    using Row = QVector<QVariant>;   // the SELECT's fields, then the rowids

    // Prepares reading sql (with its bound values) ordered by the named
    // fields (descending where set). False, with lastError(), when the SELECT
    // cannot be read so: it cannot be prepared, a name is no field of it, or
    // a table of its FROM clause gives no rowid (a view, a sub-query, a
    // SELECT that is no plain one) so that its ties could not be ordered.
    // The order is a Recordset's Sort text ("col [ASC|DESC], ..."; "" for
    // the order a plain read gives). A SELECT with an ORDER BY of its own is
    // refused: its ties could not be kept as it orders them.
    //
    // Ties::ReadOrder takes any one SELECT (views, sub-queries, an ORDER BY
    // of its own): rows are told apart by their place in its order, so that
    // with no sort the windows are the SELECT's rows as it yields them, read
    // without sorting anything (the first window of an endless join comes
    // at once).
    enum class Ties { Rowids, ReadOrder };
    bool open(Connection& conn, const QString& sql, const QVariantList& params, const QString& sort,
              Ties ties = Ties::Rowids);
    // Each read runs with the connection's query_only switch on (put back
    // off after): for a SELECT that came from outside.
    void setQueryOnly(bool on) { m_queryOnly = on; }
    bool isOpen() const { return m_conn != nullptr; }
    Connection* connection() const { return m_conn; }
    int fieldCount() const { return m_fields; }
    const QStringList& fieldNames() const { return m_names; }
    const DbError& lastError() const { return m_error; }

    // Where a window starts.
    enum class From { Start, After, AtOrAfter, Before };
    // Up to count rows in order, from the start or from the row with the
    // key (After / AtOrAfter); Before reads the count rows before the key,
    // handed back in order too. False, with lastError(), when SQLite fails.
    bool read(From from, const QVariantList& key, qint64 count, QVector<Row>* rows);
    // The key of the row at a 0-based position (empty when there is none).
    bool keyAt(qint64 position, QVariantList* key);
    // The last row, in order, whose field holds the value (empty when none does).
    bool lastRowWhere(const QString& field, const QVariant& value, Row* row);
    QVariantList keyOf(const Row& row) const;
    // Opens rs on the one row with the key (its fields, then the rowids).
    bool openRow(Recordset& rs, const QVariantList& key) const;

    // One row of aggregates over all the rows: selectList may use
    // beforeKey() (the rows that sort before a key) and name the fields;
    // params bind the select list's "?" in order.
    bool aggregate(const QString& selectList, const QVariantList& params, QVariantList* values);
    // A condition that holds for the rows sorting before the key; its
    // values are appended to params.
    QString beforeKey(const QVariantList& key, QVariantList* params) const;

private:
    struct Term {
        QString expr;   // as ordered and compared: "field" COLLATE NOCASE
        int column;     // in a Row
        bool descending;
    };
    QString orderBy(bool reversed) const;
    // Whether the rows come in order unsorted: read order, no sort.
    bool inReadOrder() const { return m_readOrder && m_terms.size() == 1; }
    // Rows strictly after (or, reversed, before) the key; with inclusive, the key's row too.
    QString beyond(const QVariantList& key, bool reversed, bool inclusive, QVariantList* params) const;
    bool run(const QString& sql, const QVariantList& params, QVector<Row>* rows);

    Connection* m_conn = nullptr;
    QString m_inner;            // the SELECT with its rowids
    QVariantList m_params;
    int m_fields = 0;
    QVector<Term> m_terms;
    QStringList m_names;        // the fields as the SELECT names them
    QStringList m_columns;      // the fields as m_inner names them
    bool m_readOrder = false;
    bool m_queryOnly = false;
    DbError m_error;
};

} // namespace arq::db

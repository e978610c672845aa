#pragma once
// The report query comes from the user's choices or from a definition file,
// which is input from outside. Before it runs it must be one SELECT that
// only reads the collection's tables and views; it then runs with the
// connection switched to read-only, so nothing it holds can write.
#include <QString>
#include <QStringList>

#include <functional>

namespace arq::db {
class Connection;
class Recordset;
}

namespace arq::wizard {

class RowSource;

// Empty when the query may run on the connection; otherwise why not.
// Checks: one statement, beginning with SELECT; compiled by the database
// with an authorizer that admits reading the database's own tables and
// views and calling ordinary functions only (no ATTACH, PRAGMA, writes,
// system tables, or functions that reach files); and the compiled
// statement must be read-only.
QString checkReportQuery(db::Connection& conn, const QString& sql);

// Checks the query, then opens it into the recordset while the connection
// is read-only (its query_only switch on); the switch is put back after.
// False with the reason in *error.
bool openReportQuery(db::Connection& conn, const QString& sql, db::Recordset& rs, QString* error);

// Checks the query, then hands use() its rows read straight from the
// database as use() asks for them, while the connection is read-only: an
// export of any size holds one row at a time. The rows are counted first
// (rowCount()). False with the reason in *error when the query is refused,
// cannot be prepared or its count fails.
bool readReportQuery(db::Connection& conn, const QString& sql, const std::function<void(RowSource&)>& use,
                     QString* error);

} // namespace arq::wizard

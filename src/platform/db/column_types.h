#pragma once
// The field type of each result column of a SELECT. A column read from a
// table has the type the schema registry gives it (else its declared type).
// A computed column has the type of what it computes, from the types of the
// columns it reads: money less money is money, money times a number is
// money, a count is a whole number, texts joined are a text, IFNULL, CASE
// and the aggregates keep the type of their values. A column whose type
// cannot be told so (a value alone, a sub-query, a parameter) is Text, which
// hands every value on as SQLite returns it. The type never comes from the
// values read.
#include "platform/db/schema_registry.h"

#include <QString>
#include <QVector>

struct sqlite3_stmt;

namespace arq::db {

struct ColumnType {
    FieldType type = FieldType::Text;
    int size = 0;    // Text(n) length, 0 when none
};

// The types of the first `columns` result columns of st, a statement
// prepared from sql.
QVector<ColumnType> resultColumnTypes(sqlite3_stmt* st, const QString& sql, const SchemaRegistry* registry,
                                      int columns);

// The type of one expression of a select list; columnType gives the type of
// a column it reads (qualifier "" when none), or nullopt when unknown.
// nullopt when the expression's type cannot be told.
std::optional<FieldType> expressionType(
    const QString& expression,
    const std::function<std::optional<FieldType>(const QString& qualifier, const QString& column)>& columnType);

} // namespace arq::db

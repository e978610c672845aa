#pragma once
// The order of field values in sorts, finds and filters: Null before
// everything, numbers by value, dates by date, text without letter case.
#include <QString>
#include <QVariant>

namespace arq::db {

// <0, 0, >0. Null sorts first.
int compareValues(const QVariant& a, const QVariant& b);
// a op b for op "=", "<>", "<", ">", "<=", ">=", "LIKE" (wildcards * ? % _,
// without letter case). A comparison with Null holds only for "=" Null.
bool matchesOp(const QVariant& a, const QString& op, const QVariant& b);

} // namespace arq::db

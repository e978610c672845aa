#pragma once
// Writing a typed text into a column of the collection: the value stored for
// it, the column's definition, and the message of a failed write.
#include "platform/rule_notice.h"
#include <QString>
#include <QVariant>

namespace arq::db {
struct ColumnDef;
struct DbError;
}

namespace arq {

// The value stored for a typed text in a column: the text itself, or Null
// for an empty text in a column that takes no zero-length text (or is no
// text column); a text that is no value of the column's kind is returned
// as it is, for the update to refuse.
QVariant storedTextValue(const db::ColumnDef* column, const QString& text);
// A column of the collection's schema (nullptr when unknown).
const db::ColumnDef* collectionColumn(const QString& table, const QString& column);
// The message that the named field's value could not be stored (that it
// was not saved, when another program held the collection).
RuleNotice writeErrorNotice(const QString& what, const db::DbError& error);

// An amount as its text box shows it ("1500", "1500.5"); empty for Null.
QString moneyText(const QVariant& value);

} // namespace arq

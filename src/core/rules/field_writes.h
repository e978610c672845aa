#pragma once
// Writing a typed text into a column of the collection: the value stored for
// it, the column's definition, and the message of a failed write.
#include "platform/refused_value.h"
#include "platform/rule_notice.h"
#include <QString>
#include <QStringList>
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
// was not saved, when another program held the collection); kept says
// what stays as it was, told when the disk is full (db::diskFullText).
RuleNotice writeErrorNotice(const QString& what, const db::DbError& error, const QString& kept);
// The message of the values File Exit (or the close box) could not save,
// whatever refused them: the first eight named, each with its item and
// cause, then how many more; the program stays open, each value shown, and
// the owner corrects it or takes it back with Escape (a value another
// program's hold refused: waits for that program; a full disk: frees space).
RuleNotice exitRefusedNotice(const QList<RefusedValue>& refused);
// The message of such values before Clear, Compact or Restore closes the
// main window: the utility was not run.
RuleNotice utilityRefusedNotice(const QList<RefusedValue>& refused);
// The message of such values before a move off their record (another item,
// picture, list or history item): the record shown, named by shown ("item",
// "picture", "list"), stays shown with them.
RuleNotice moveRefusedNotice(const QList<RefusedValue>& refused, const QString& shown);
// The message of such values before an import's refresh (the item
// selector and the lists read again): the import is saved, and the lists
// show it once each value is saved or taken back.
RuleNotice importRefreshRefusedNotice(const QList<RefusedValue>& refused);
// The message of an item load whose read of the item failed (another
// program's hold, say): the item, named by its caption (by its bar code,
// key, when the caption is unknown), could not be read, why, and that the
// item shown, named by shown, stays shown (nothing said of it when none is).
RuleNotice itemNotReadNotice(const QString& caption, qint64 key, const db::DbError& error, const QString& shown);
// The message of an item load that read the item but not some of its
// pages (pages: "Pictures", "Receipt", "Disposition"): those pages of the
// item could not be read, why, and that they show nothing and take no
// entry until the item is loaded again.
RuleNotice itemPagesNotReadNotice(const QStringList& pages, const QString& caption, const db::DbError& error);
// The message of a read a window or page opens with that failed (another
// program's hold, say): what could not be read, why, and what now (then:
// a whole sentence, "They are read again when ..."). Nothing was changed.
RuleNotice notReadNotice(const QString& what, const db::DbError& error, const QString& then);
// What a list keeps when a value typed into a field could not be added to
// it: the value is in the item or person, the list as it was.
inline const QString kListKept =
    QStringLiteral("The value is saved where you entered it; the list is kept as it was, without it.");

// An amount as its text box shows it ("1500", "1500.5"); empty for Null.
QString moneyText(const QVariant& value);

} // namespace arq

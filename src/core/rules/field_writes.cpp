#include "core/rules/field_writes.h"

#include "platform/db/db_error.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "schema/schema.h"

namespace arq {

const db::ColumnDef* collectionColumn(const QString& table, const QString& column)
{
    registerSchemas();
    return db::SchemaRegistry::collection().column(table, column);
}

QVariant storedTextValue(const db::ColumnDef* column, const QString& text)
{
    if (!text.isEmpty() || !column)
        return text;
    const bool textColumn = column->type == db::FieldType::Text || column->type == db::FieldType::Memo;
    if (textColumn && column->allowZeroLength)
        return text;
    return QVariant();
}

RuleNotice writeErrorNotice(const QString& what, const db::DbError& error, const QString& kept)
{
    return {db::writeFailureText(QStringLiteral("%1 was not saved.").arg(what), error, kept), Icon::Warning,
            QStringLiteral("ARQB Save Error")};
}

namespace {

// The most values the end's message names one by one; the rest are counted.
constexpr int kValuesNamed = 8;
// Characters of a typed value the message shows at most (a longer one is
// shortened in its middle), and of a value's line: the value, where it was
// typed and why, so that it keeps to one line of the message box.
constexpr int kTypedChars = 24;
constexpr int kValueLineChars = 88;
// Characters of a typed value and of the collection's own words for a cause
// a value's line keeps at least: a line that cannot hold them wraps (the
// collection's words whole).
constexpr int kTypedCharsInLine = 12;
constexpr int kCauseCharsInLine = 28;

// The text's first sentences that keep to chars characters ("Refused by the
// rule. Not stored." of "Refused by the rule. Not stored. (SQLite error
// 19)"). When even the first is longer the text is shortened in its middle
// if a few words still say something there (at least kCauseCharsInLine
// and a dozen more), else kept whole: its line wraps.
QString shortenedToSentences(const QString& text, int chars)
{
    if (text.size() <= chars)
        return text;
    const qsizetype end = text.lastIndexOf(QLatin1String(". "), chars - 1);
    if (end > 0)
        return text.left(end + 1);
    return chars >= kCauseCharsInLine + 12 ? shortenedInMiddle(text, chars) : text;
}

// A value not saved as the end's message names it under its item: the
// value typed, where, and why: "SN-7" in Serial No.: held by another program.
// The value typed, and then the collection's own words for the cause, are
// shortened in their middle as far as the line needs.
QString valueAndCause(const RefusedValue& r)
{
    QString place = r.what;
    QString cause = refusedValueCause(r, true);
    const bool ownWords = refusedValueCauseIsOwn(r);
    if (!r.typed.isNull() && !r.typed.toString().isEmpty()) {
        if (place.startsWith(QLatin1String("The ")))
            place[0] = QLatin1Char('t');
        const int causeRoom = ownWords ? int(cause.size()) : kCauseCharsInLine;
        const int typedRoom = qBound(kTypedCharsInLine, kValueLineChars - int(place.size()) - 8 - causeRoom,
                                     kTypedChars);
        place = QLatin1Char('"') + shortenedInMiddle(r.typed.toString(), typedRoom) + QStringLiteral("\" in ") + place;
    }
    place += QStringLiteral(": ");
    if (!ownWords)
        cause = shortenedToSentences(cause, qMax(kCauseCharsInLine, kValueLineChars - int(place.size())));
    return place + cause;
}

// What a message of values not saved says beside the values: its first
// line, of one value and of several ("This value was not saved; Arquebel
// stays open with it:"), what to do again ("Choose Exit again") and, when
// the values wait for another program, how to go on in its place.
struct NotSavedWords {
    QString headOne;
    QString headMany;
    QString again;
    QString heldOne = {};
    QString heldMany = {};
};

// The values not saved, each under its item with its cause (at most
// kValuesNamed, then how many more), then how to go on. One value keeps to
// four lines at the standard font: the first line, its item, the value,
// how to go on.
RuleNotice valuesNotSavedNotice(const QList<RefusedValue>& refused, const NotSavedWords& words)
{
    const bool one = refused.size() == 1;
    const QString& again = words.again;
    QString text = (one ? words.headOne : words.headMany) + QLatin1Char('\n');
    // What the owner can do about them: wait for the other program, free
    // space on a full disk, or correct a value the collection refused.
    bool toCorrect = false;
    bool diskFull = false;
    for (const RefusedValue& r : refused) {
        diskFull = diskFull || r.cause.diskFull();
        toCorrect = toCorrect || (!r.storableLater() && !r.cause.diskFull());
    }
    // The values named, in the order asked, each item's together under it;
    // those of no item first, under none.
    const QList<RefusedValue> named = refused.mid(0, kValuesNamed);
    QStringList items{QString()};
    for (const RefusedValue& r : named)
        if (!items.contains(r.item))
            items << r.item;
    for (const QString& item : items) {
        if (!item.isEmpty())
            text += QStringLiteral("Item \"%1\":\n").arg(shortenedCaption(item));
        for (const RefusedValue& r : named)
            if (r.item == item)
                text += valueAndCause(r) + QLatin1Char('\n');
    }
    if (refused.size() > kValuesNamed)
        text += QStringLiteral("and %1 more.\n").arg(refused.size() - kValuesNamed);
    QString then = again;
    then[0] = then[0].toLower();
    const QString fix = toCorrect && diskFull ? QStringLiteral("Correct each value or free space on the full disk")
        : diskFull                            ? QStringLiteral("Free space on the full disk")
        : one                                 ? QStringLiteral("Correct it")
                                              : QStringLiteral("Correct each value");
    const QString held = one ? words.heldOne : words.heldMany;
    const QString how = !toCorrect && !diskFull
        ? (!held.isEmpty() ? held
                           : QStringLiteral("%1 when that program has finished, or press Escape in %2 to take it back.")
                                 .arg(again, one ? QStringLiteral("it") : QStringLiteral("a value")))
        : QStringLiteral("%1, or press Escape in %2 to take it back; then %3.")
              .arg(fix, toCorrect || one ? QStringLiteral("it") : QStringLiteral("a value"), then);
    return {text + how, Icon::Warning, QStringLiteral("ARQB Save Error")};
}

} // namespace

RuleNotice exitRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(refused, {QStringLiteral("This value was not saved; Arquebel stays open with it:"),
                                          QStringLiteral("These values were not saved; Arquebel stays open with them:"),
                                          QStringLiteral("Choose Exit again")});
}

RuleNotice utilityRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(
        refused, {QStringLiteral("This value was not saved; nothing was done, and it stays shown:"),
                  QStringLiteral("These values were not saved; nothing was done, and each stays shown:"),
                  QStringLiteral("Try the utility again")});
}

RuleNotice moveRefusedNotice(const QList<RefusedValue>& refused, const QString& shown)
{
    return valuesNotSavedNotice(
        refused, {QStringLiteral("This value was not saved; the %1 stays shown with it:").arg(shown),
                  QStringLiteral("These values were not saved; the %1 stays shown with them:").arg(shown),
                  QStringLiteral("Try again")});
}

RuleNotice importRefreshRefusedNotice(const QList<RefusedValue>& refused)
{
    // The import is told first: its rows are saved whatever became of the
    // values; the lists show them once no value waits.
    return valuesNotSavedNotice(
        refused, {QStringLiteral("The imported rows are saved; this value was not, and the item stays shown:"),
                  QStringLiteral("The imported rows are saved; these values were not, and the item stays shown:"),
                  QStringLiteral("Leave its field again, and the lists show them"),
                  QStringLiteral("Leave its field again when that program is done, or press Escape in it: the "
                                 "lists then show them."),
                  QStringLiteral("Leave each field again when that program is done, or press Escape in a value: "
                                 "the lists then show them.")});
}

namespace {

// Why a read failed, as the messages of a refused value say a cause.
QString readCause(const db::DbError& error)
{
    RefusedValue failed;
    failed.cause = error;
    return refusedValueCause(failed);
}

} // namespace

RuleNotice itemNotReadNotice(const QString& caption, qint64 key, const db::DbError& error, const QString& shown)
{
    const QString item = caption.trimmed().isEmpty()
        ? QStringLiteral("The item with bar code %1").arg(key)
        : QStringLiteral("The item \"%1\"").arg(shortenedCaption(caption.trimmed()));
    QString text = item + QStringLiteral(" could not be read.\n") + readCause(error);
    if (!shown.trimmed().isEmpty())
        text += QStringLiteral("\n\"%1\" stays shown.").arg(shortenedCaption(shown.trimmed()));
    return {text, Icon::Warning, QStringLiteral("ARQB Read Error")};
}

RuleNotice itemPagesNotReadNotice(const QStringList& pages, const QString& caption, const db::DbError& error)
{
    QString named = pages.value(0);
    for (qsizetype i = 1; i < pages.size(); ++i)
        named += (i + 1 == pages.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + pages.at(i);
    const bool one = pages.size() == 1;
    const QString lead = QStringLiteral("The %1 %2 of \"%3\" could not be read.")
                             .arg(named, one ? QStringLiteral("page") : QStringLiteral("pages"),
                                  shortenedCaption(caption.trimmed()));
    const QString then = one ? QStringLiteral("It shows nothing and takes no entry; it reads again by itself.")
                             : QStringLiteral("They show nothing and take no entry; they read again by themselves.");
    return {lead + QLatin1Char('\n') + readCause(error) + QLatin1Char('\n') + then, Icon::Warning,
            QStringLiteral("ARQB Read Error")};
}

RuleNotice notReadNotice(const QString& what, const db::DbError& error, const QString& then)
{
    return {what + QStringLiteral(" could not be read.\n") + readCause(error) + QLatin1Char('\n') + then,
            Icon::Warning, QStringLiteral("ARQB Read Error")};
}

QString moneyText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    bool ok = false;
    const double amount = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    QString text = QString::number(amount, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace arq

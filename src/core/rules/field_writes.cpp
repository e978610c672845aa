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
    // Nothing is wrong with the value: the write waited for another
    // program's lock in vain.
    if (error.number == db::ErrInUse)
        return {QStringLiteral("%1 was not saved.").arg(what) + QLatin1Char('\n') + error.description, Icon::Warning,
                QStringLiteral("ARQB Save Error")};
    return {db::writeFailureText(QStringLiteral("%1 could not be saved.").arg(what), error, kept,
                                 QString::number(error.number) + QLatin1Char(' ') + error.description),
            Icon::Warning, QStringLiteral("ARQB Save Error")};
}

namespace {

// The most values the end's message names one by one; the rest are counted.
constexpr int kValuesNamed = 8;
// Characters of a typed value the message shows (a longer one is shortened
// in its middle), so that each value keeps to a line or two.
constexpr int kTypedChars = 24;

// A value not saved as the end's message names it under its item: the
// value typed, where, and why: "SN-7" in Serial No.: held by another program.
QString valueAndCause(const RefusedValue& r)
{
    QString place = r.what;
    if (!r.typed.isNull() && !r.typed.toString().isEmpty()) {
        if (place.startsWith(QLatin1String("The ")))
            place[0] = QLatin1Char('t');
        place = QLatin1Char('"') + shortenedInMiddle(r.typed.toString(), kTypedChars) + QStringLiteral("\" in ")
            + place;
    }
    return place + QStringLiteral(": ") + refusedValueCause(r, true);
}

// The values not saved, each under its item with its cause (at most
// kValuesNamed, then how many more), then what now.
RuleNotice valuesNotSavedNotice(const QList<RefusedValue>& refused, const QString& stays, const QString& again)
{
    QString text = refused.size() == 1 ? QStringLiteral("This value was not saved:\n")
                                       : QStringLiteral("These values were not saved:\n");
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
                                              : QStringLiteral("Correct each value");
    const QString how = !toCorrect && !diskFull
        ? QStringLiteral("%1 when that program has finished, or press Escape in a value to take it back.").arg(again)
        : QStringLiteral("%1, or press Escape in %2 to take it back; then %3.")
              .arg(fix, toCorrect ? QStringLiteral("it") : QStringLiteral("a value"), then);
    return {text + stays + QStringLiteral(", each value still shown. ") + how, Icon::Warning,
            QStringLiteral("ARQB Save Error")};
}

} // namespace

RuleNotice exitRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(refused, QStringLiteral("Arquebel stays open"), QStringLiteral("Choose Exit again"));
}

RuleNotice utilityRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(refused, QStringLiteral("Nothing was done"), QStringLiteral("Try the utility again"));
}

RuleNotice moveRefusedNotice(const QList<RefusedValue>& refused, const QString& shown)
{
    return valuesNotSavedNotice(refused, QStringLiteral("The %1 stays shown").arg(shown), QStringLiteral("Try again"));
}

RuleNotice importRefreshRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(refused,
                                QStringLiteral("The imported rows are saved; the lists show them once each value is "
                                               "saved or taken back. The item stays shown"),
                                refused.size() == 1 ? QStringLiteral("Leave its field again")
                                                    : QStringLiteral("Leave each field again"));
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
    const QString then = one ? QStringLiteral("It shows nothing and takes no entry until the item is chosen again.")
                             : QStringLiteral("They show nothing and take no entry until the item is chosen again.");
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

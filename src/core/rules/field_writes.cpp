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

// A value not saved as the end's message names it: the value typed, where,
// the item and why: "SN-7" in Serial No. (item "Colt (Bar Code = 3)"): the
// collection is in use by another program.
QString valueAndPlace(const RefusedValue& r)
{
    QString place = refusedValuePlace(r);
    if (!r.typed.isNull() && !r.typed.toString().isEmpty()) {
        if (place.startsWith(QLatin1String("The ")))
            place[0] = QLatin1Char('t');
        place = QLatin1Char('"') + shortenedInMiddle(r.typed.toString(), kTypedChars) + QStringLiteral("\" in ")
            + place;
    }
    QString cause = refusedValueCause(r);
    if (cause.size() > 1 && cause[1].isLower())
        cause[0] = cause[0].toLower();
    return place + QStringLiteral(": ") + cause;
}

// The values not saved, each with its item and cause (at most
// kValuesNamed, then how many more), then what now.
RuleNotice valuesNotSavedNotice(const QList<RefusedValue>& refused, const QString& stays, const QString& again)
{
    QString text = refused.size() == 1 ? QStringLiteral("This value was not saved:\n")
                                       : QStringLiteral("These values were not saved:\n");
    bool allLater = true;
    for (qsizetype i = 0; i < refused.size(); ++i) {
        allLater = allLater && refused[i].storableLater();
        if (i < kValuesNamed)
            text += valueAndPlace(refused[i]) + QLatin1Char('\n');
    }
    if (refused.size() > kValuesNamed)
        text += QStringLiteral("and %1 more.\n").arg(refused.size() - kValuesNamed);
    QString then = again;
    then[0] = then[0].toLower();
    const QString how = allLater
        ? QStringLiteral("%1 when that program has finished with the collection, or press Escape in a value to "
                         "take it back.").arg(again)
        : QStringLiteral("Correct each value, or press Escape in it to take it back; then %1.").arg(then);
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

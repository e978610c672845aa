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

// A value not saved as the end's message names it: the value typed, where,
// and the item: "SN-7" in Serial No. (item "Colt (Bar Code = 3)").
QString valueAndPlace(const RefusedValue& r)
{
    if (r.typed.isNull() || r.typed.toString().isEmpty())
        return refusedValuePlace(r);
    QString place = refusedValuePlace(r);
    if (place.startsWith(QLatin1String("The ")))
        place[0] = QLatin1Char('t');
    return QLatin1Char('"') + r.typed.toString() + QStringLiteral("\" in ") + place;
}

// The values not saved, each with its item, then why and what now.
RuleNotice valuesNotSavedNotice(const QList<RefusedValue>& refused, const QString& now)
{
    QString text;
    if (refused.size() == 1) {
        text = valueAndPlace(refused.first()) + QStringLiteral(" was not saved.\n");
        text[0] = text[0].toUpper();
    } else {
        text = QStringLiteral("These values were not saved:\n");
        for (const RefusedValue& r : refused)
            text += valueAndPlace(r) + QLatin1Char('\n');
    }
    return {text + QStringLiteral("The collection is in use by another program.  ") + now, Icon::Warning,
            QStringLiteral("ARQB Save Error")};
}

} // namespace

RuleNotice exitRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(
        refused, QStringLiteral("Arquebel stays open: try Exit again when that program has finished with it."));
}

RuleNotice utilityRefusedNotice(const QList<RefusedValue>& refused)
{
    return valuesNotSavedNotice(
        refused, QStringLiteral("Nothing was done: try the utility again when that program has finished with it."));
}

RuleNotice moveRefusedNotice(const QList<RefusedValue>& refused, const QString& shown)
{
    return valuesNotSavedNotice(
        refused, QStringLiteral("The %1 stays shown: try again when that program has finished with it.").arg(shown));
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

#include "platform/refused_value.h"

#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QRegularExpression>

namespace arq {

namespace {

// A text on one line.
QString oneLine(const QString& text)
{
    QString said = text;
    said.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" "));
    return said.trimmed();
}

// The field or window begun in lower case ("the change in Field Trips"),
// for the middle of a sentence.
QString whatInSentence(const QString& what)
{
    QString where = what;
    if (where.startsWith(QLatin1String("The ")))
        where[0] = QLatin1Char('t');
    return where;
}

QString itemPart(const RefusedValue& r)
{
    return r.item.isEmpty() ? QString() : QStringLiteral("item \"%1\"").arg(r.item);
}

// Why the value was not stored, one short line.
QString causeLine(const RefusedValue& r)
{
    if (r.cause.number == db::ErrInUse)
        return QStringLiteral("The collection is in use by another program.");
    if (r.cause.number == kErrStoreUnderWay)
        return QStringLiteral("Its save was still under way.");
    if (r.cause.diskFull())
        return QStringLiteral("The disk that holds the collection's folder, %1, is full.").arg(r.cause.fullDiskFolder);
    const QString description = oneLine(r.cause.description);
    return r.cause.number ? QStringLiteral("Error %1: %2").arg(r.cause.number).arg(description) : description;
}

// What the owner does now: the value stays where it was typed.
QString keptLine(const RefusedValue& r)
{
    if (r.cause.diskFull())
        return QStringLiteral("Your entry is still shown: free some space on that disk, then press Enter or leave "
                              "it again.");
    if (r.storableLater())
        return QStringLiteral("Your entry is still shown: it is saved when you press Enter or leave it again, or at "
                              "Exit.");
    return QStringLiteral("Your entry is still shown; the collection keeps what it had.");
}

} // namespace

bool RefusedValue::storableLater() const
{
    return cause.number == db::ErrInUse || cause.number == kErrStoreUnderWay;
}

StoreResult StoreResult::underWay(const QString& what, const QVariant& typed)
{
    return RefusedValue{what, QString(), typed, {kErrStoreUnderWay, QStringLiteral("Its save was still under way.")}};
}

QString refusedValuePlace(const RefusedValue& r)
{
    const QString item = itemPart(r);
    return item.isEmpty() ? r.what : r.what + QStringLiteral(" (") + item + QLatin1Char(')');
}

RuleNotice refusedValueNotice(const RefusedValue& r)
{
    QStringList lines;
    lines << refusedValuePlace(r) + QStringLiteral(" was not saved.");
    lines << causeLine(r);
    lines << keptLine(r);
    return {lines.join(QLatin1Char('\n')), Icon::Warning, QStringLiteral("ARQB Save Error")};
}

QString refusedValueLogLine(const RefusedValue& refused)
{
    QString where = whatInSentence(refused.what);
    const QString item = itemPart(refused);
    if (!item.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + item;
    const QString place = where.isEmpty() ? QString() : QStringLiteral(" (") + where + QLatin1Char(')');
    const QString lead = refused.typed.isNull()
        ? QStringLiteral("Arquebel closes: a change was not stored") + place + QStringLiteral(". ")
        : QStringLiteral("Arquebel closes: the value typed, \"") + refused.typed.toString()
            + QStringLiteral("\", was not stored") + place + QStringLiteral(". ");
    return lead + causeLine(refused);
}

void tellOrLogAtEnd(const RuleNotice& notice)
{
    if (endSignalPending()) {
        writeUpdateLog(QStringLiteral("Arquebel closes: ") + oneLine(notice.text));
        return;
    }
    showNotice(notice);
}

void tellRefusedValue(const RefusedValue& refused)
{
    if (endSignalPending()) {
        writeUpdateLog(refusedValueLogLine(refused));
        return;
    }
    showNotice(refusedValueNotice(refused));
}

void tellRefusedValue(const StoreResult& result)
{
    if (result)
        tellRefusedValue(*result);
}

QList<RefusedValue> PendingValues::settle(bool endMayStop) const
{
    QList<RefusedValue> stops;
    for (const RefusedValue& r : m_refused) {
        if (endMayStop && r.storableLater()) {
            stops.append(r);
            continue;
        }
        tellRefusedValue(r);
    }
    return stops;
}

} // namespace arq

#include "platform/refused_value.h"

#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QRegularExpression>

namespace arq {

namespace {

// The notice's text on one line.
QString oneLine(const QString& text)
{
    QString said = text;
    said.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" "));
    return said.trimmed();
}

// Where the value was typed: "Serial No., item "Colt (Bar Code = 3)"", the
// window's words begun in lower case ("the change in Field Trips").
QString typedWhere(const RefusedValue& r)
{
    QString where = r.what;
    if (where.startsWith(QLatin1String("The ")))
        where[0] = QLatin1Char('t');
    if (!r.item.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("item \"%1\"").arg(r.item);
    return where;
}

} // namespace

QString refusedValueLogLine(const RefusedValue& refused)
{
    const QString where = typedWhere(refused);
    const QString place = where.isEmpty() ? QString() : QStringLiteral(" (") + where + QLatin1Char(')');
    const QString lead = refused.typed.isNull()
        ? QStringLiteral("Arquebel closes: a change was not stored") + place + QStringLiteral(". ")
        : QStringLiteral("Arquebel closes: the value typed, \"") + refused.typed.toString()
            + QStringLiteral("\", was not stored") + place + QStringLiteral(". ");
    return lead + oneLine(refused.notice.text);
}

void tellOrLogAtEnd(const RuleNotice& notice)
{
    if (endSignalPending()) {
        writeUpdateLog(QStringLiteral("Arquebel closes: ") + oneLine(notice.text));
        return;
    }
    showNotice(notice);
}

void tellRefusedValue(const StoreResult& refused)
{
    if (!refused)
        return;
    if (endSignalPending()) {
        writeUpdateLog(refusedValueLogLine(*refused));
        return;
    }
    showNotice(refused->notice);
}

std::optional<RefusedValue> PendingValues::settle(bool endMayStop) const
{
    std::optional<RefusedValue> stops;
    for (const RefusedValue& r : m_refused) {
        if (endMayStop && r.heldByAnotherProgram()) {
            if (!stops)
                stops = r;
            continue;
        }
        tellRefusedValue(r);
    }
    return stops;
}

} // namespace arq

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

} // namespace

QString refusedValueLogLine(const QString& text, const QVariant& typed)
{
    const QString said = oneLine(text);
    const QString lead = typed.isNull()
        ? QStringLiteral("Arquebel closes: a change was not stored. ")
        : QStringLiteral("Arquebel closes: the value typed, \"") + typed.toString() + QStringLiteral("\", was not stored. ");
    return lead + said;
}

void tellOrLogAtEnd(const RuleNotice& notice)
{
    if (endSignalPending()) {
        writeUpdateLog(QStringLiteral("Arquebel closes: ") + oneLine(notice.text));
        return;
    }
    showNotice(notice);
}

void tellRefusedValue(const RuleNotice& notice, const QVariant& typed)
{
    if (endSignalPending()) {
        writeUpdateLog(refusedValueLogLine(notice.text, typed));
        return;
    }
    showNotice(notice);
}

} // namespace arq

#include "platform/refused_value.h"

#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QRegularExpression>

namespace arq {

QString refusedValueLogLine(const QString& text, const QVariant& typed)
{
    QString said = text;
    said.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" "));
    const QString lead = typed.isNull()
        ? QStringLiteral("Arquebel closes: a change was not stored. ")
        : QStringLiteral("Arquebel closes: the value typed, \"") + typed.toString() + QStringLiteral("\", was not stored. ");
    return lead + said.trimmed();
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

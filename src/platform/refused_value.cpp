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

// The owner's end under way, and the first value it found refused.
bool g_ownerExit = false;
QString g_ownerExitRefused;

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

OwnerExitStores::OwnerExitStores()
{
    g_ownerExit = true;
    g_ownerExitRefused.clear();
}

OwnerExitStores::~OwnerExitStores()
{
    g_ownerExit = false;
    g_ownerExitRefused.clear();
}

QString OwnerExitStores::refused() const { return g_ownerExitRefused; }

bool ownerExitUnderWay() { return g_ownerExit; }

bool tellRefusedValue(const RuleNotice& notice, const QVariant& typed, const QString& what, const db::DbError& error)
{
    if (g_ownerExit && !endSignalPending() && error.number == db::ErrInUse) {
        if (g_ownerExitRefused.isEmpty())
            g_ownerExitRefused = what;
        return true;
    }
    tellRefusedValue(notice, typed);
    return false;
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

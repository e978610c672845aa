/*
 * Reads the support address from the user's settings, with a built-in address as the fallback.
 */
#include "core/rules/support_email.h"

#include <QSettings>

namespace arq {

QString defaultSupportEmail()
{
    return QStringLiteral("support@arquebelsoftware.com");
}

QString supportEmail()
{
    const QString value = QSettings(QStringLiteral("Arquebel"), QStringLiteral("Arquebel"))
                              .value(QStringLiteral("support/email"))
                              .toString()
                              .trimmed();
    // The value was trimmed, so a setting of only blanks also gives the default.
    return value.isEmpty() ? defaultSupportEmail() : value;
}

} // namespace arq

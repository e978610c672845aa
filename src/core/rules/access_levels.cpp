#include "core/rules/access_levels.h"

#include "platform/app_state.h"
#include "platform/prompt.h"

namespace arq {

AccessEffect accessEffectFor(const QString& level)
{
    if (level == QLatin1String("3"))
        return AccessEffect::None;
    if (level == QLatin1String("2"))
        return AccessEffect::NoSecurityMenu;
    return AccessEffect::ReadOnlyAndNoSecurity;
}

QString readOnlyRefusalText()
{
    return QStringLiteral("You have Read Only access.  Changes are not saved.");
}

bool requireWriteAccess()
{
    if (!userIsReadOnly())
        return true;
    msgBox(readOnlyRefusalText(), Buttons::Ok, Icon::Information, QStringLiteral("ARQB Notice"));
    return false;
}

} // namespace arq

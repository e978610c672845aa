/*
 * Parses a level's text in one place and derives both the main window's restrictions and the write
 * refusal from the result, so the two cannot disagree.
 */
#include "core/rules/access_levels.h"


namespace arq {

AccessLevel accessLevelOf(const QString& level)
{
    bool ok = false;
    // " 3 " is trimmed and gives 3; "2.5" or an empty text leaves ok false and falls through to
    // ReadOnly, the least access.
    const int n = level.trimmed().toInt(&ok, 10);
    if (ok && n == 3)
        return AccessLevel::Administrator;
    if (ok && n == 2)
        return AccessLevel::ReadWrite;
    return AccessLevel::ReadOnly;
}

AccessEffect accessEffectFor(const QString& level)
{
    switch (accessLevelOf(level)) {
    case AccessLevel::Administrator:
        return AccessEffect::None;
    case AccessLevel::ReadWrite:
        return AccessEffect::NoSecurityMenu;
    case AccessLevel::ReadOnly:
        break;
    }
    return AccessEffect::ReadOnlyAndNoSecurity;
}

QString readOnlyRefusalText()
{
    return QStringLiteral("You have Read Only access.  Changes are not saved.");
}

std::optional<RuleNotice> writeRefusal(const QString& level)
{
    if (!isReadOnlyLevel(level))
        return std::nullopt;
    return RuleNotice{readOnlyRefusalText(), Icon::Information, QStringLiteral("ARQB Notice")};
}

} // namespace arq

#pragma once
// Access levels: "1" Read Only, "2" Read/Write, "3" Administrator. One rule
// reads the level's text, for every window: a whole number, blanks around it
// allowed; 2 is Read/Write, 3 Administrator, and everything else (1, the 0
// that the Users window stores for an account saved without a level, a number
// outside 0-3, an empty text, text that is not a whole number) is Read Only.
// The level of a run never changes. The main window's procedures
// enableItemButtons, setReadOnly and disableSecurityMenu carry it into the
// controls; every writer of data checks it again (core/write_access.h),
// whatever state its control is in.
#include "platform/rule_notice.h"
#include <QString>
#include <optional>

namespace arq {

enum class AccessLevel { ReadOnly = 1, ReadWrite = 2, Administrator = 3 };

// The level a stored text stands for.
AccessLevel accessLevelOf(const QString& level);

// True when the level's user may not change data.
inline bool isReadOnlyLevel(const QString& level) { return accessLevelOf(level) == AccessLevel::ReadOnly; }
// True when the level is an administrator's.
inline bool isAdministratorLevel(const QString& level)
{
    return accessLevelOf(level) == AccessLevel::Administrator;
}

enum class AccessEffect { ReadOnlyAndNoSecurity, NoSecurityMenu, None };

// What the main window applies for a level when it opens its recordsets.
AccessEffect accessEffectFor(const QString& level);

// The refusal of a write by a user of this level; nothing when the level
// may change data.
std::optional<RuleNotice> writeRefusal(const QString& level);

// The text of the refusal.
QString readOnlyRefusalText();

} // namespace arq

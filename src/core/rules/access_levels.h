#pragma once
// Access levels on the main window: "1" Read Only, "2" Read/Write,
// "3" Administrator; any other text counts as "1". The level of a run never
// changes. The main window's procedures enableItemButtons, setReadOnly and
// disableSecurityMenu carry it into the controls; every writer of data checks
// it again with requireWriteAccess, whatever state its control is in.
#include <QString>

namespace arq {

enum class AccessEffect { ReadOnlyAndNoSecurity, NoSecurityMenu, None };

// What the main window applies for a level when it opens its recordsets.
AccessEffect accessEffectFor(const QString& level);

// True when the run's user may change data. Otherwise tells the user (once
// per attempt) and returns false: the caller writes nothing and keeps the
// remembered value.
bool requireWriteAccess();

// The text of the refusal.
QString readOnlyRefusalText();

} // namespace arq

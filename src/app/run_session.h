#pragma once
// The run's one session: the program's state with the Session over it, which
// the start-up hands to the main window (and which the tests that play the
// program use as the program does).
#include "platform/session.h"

namespace arq {

// The run's state: one instance for the whole run, reached only here, in
// the program's composition; everything below is handed it (or the session).
AppState& app();

// The run's session over the run's state; built at its first use.
Session& runSession();

} // namespace arq
